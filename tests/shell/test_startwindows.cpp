// Start-up from the splash window to the main window, with the boxes and status texts the user meets.
#include "StartedProgram.h"

#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "shell/MainMenu.h"
#include "shell/Module1.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace rolvek;

class TestStartWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Once the main window has loaded, the start's boxes bear its title, whatever the window system
    // activates meanwhile; shown, it names itself and invites a choice from its menu.
    void boxesAfterTheMainWindowLoadBearItsTitle()
    {
        test::StartedProgram started;
        started.openDatabases();
        DataConn.Execute("DELETE FROM Dialer");
        CloseAllDAO();
        CloseDataDatabase();
        ControlDb.Close();
        MsgBoxScript::clear();

        StartProgram();
        QVERIFY(MainMenu::loaded());
        QVERIFY(MainMenu::loaded()->isVisible());
        QStringList boxes;
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            boxes << box.title + "|" + box.text;
        QCOMPARE(boxes,
                 QStringList{"Main Menu|Please select 'setup' from the main menu to enter Modem Setup information"});
        QTRY_COMPARE(statusPanel(MainMenu::loaded(), 1)->text(), QString("Please select an item from the menu bar"));
        CloseAllDAO();
        const QStringList log = test::logEntries(program().AppFolder + program().ExeName + ".log");
        QVERIFY2(log.contains("Loading Main Menu Screen"), qPrintable(log.join("\n")));
        QCOMPARE(log.filter(QRegularExpression("^Loading .* Screen$")), QStringList{"Loading Main Menu Screen"});
        QCOMPARE(log.last(), QString("Please select an item from the menu bar"));
    }
};

QTEST_MAIN(TestStartWindows)
#include "test_startwindows.moc"
