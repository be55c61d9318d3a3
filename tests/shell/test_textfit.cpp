// Every window the program opens, made as the program makes it and shown offscreen in the fonts it
// starts with: each must hold its own texts. A new window joins by one row of windows().
#include "common/CommonRoutines.h"
#include "common/InstallSettings.h"
#include "data/frmDatabase.h"
#include "envelopes/frmAddress.h"
#include "envelopes/frmEnvelope.h"
#include "envelopes/frmLookup.h"
#include "labels/frmLabels.h"
#include "phonebook/SearchScreen.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "postage/frmPostage.h"
#include "reports/frmReports.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/modFormControls.h"
#include "platform/Help.h"
#include "shell/MainMenu.h"
#include "shell/SplashScreen.h"
#include "shell/frmAbout.h"
#include "shell/frmLogoff.h"
#include "shell/frmSystemInfo.h"

#include "TestSupport.h"
#include "TextFit.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QPointer>
#include <QtTest>

#include <functional>

using namespace rolvek;

namespace {

struct WindowRow
{
    const char* name;
    std::function<QWidget*()> open; // the window, loaded as the program loads it
};

template <class W> QWidget* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w))
            return found;
    return nullptr;
}

// clang-format off
const std::vector<WindowRow>& windows()
{
    static const std::vector<WindowRow> rows = {
        {"SplashScreen",  [] { return new SplashScreen; }},
        {"MainMenu",      [] { return MainMenu::instance(); }},
        {"frmAbout",      [] { frmAbout::showFor(nullptr); return topLevel<frmAbout>(); }},
        {"frmSystemInfo", [] { return new frmSystemInfo; }},
        {"frmDatabase",   [] { return new frmDatabase; }},
        {"frmLogoff",     [] { MsgText = "The program is being updated.  "; return new frmLogoff; }},
        {"HelpWindow",    [] { Help::showContents(); return HelpWindow::openWindow(); }},
        {"frmPersonal",   [] { return frmPersonal::open(MainMenu::instance()); }},
        {"SearchScreen",  [] { return SearchScreen::load(); }},
        {"frmDial",       [] { return new frmDial; }},
        {"frmAddress",    [] { return frmAddress::load(); }},
        {"frmLookup",     [] { return new frmLookup; }},
        {"frmEnvelope",   [] { return frmEnvelope::showModeless(MainMenu::instance()); }},
        {"frmLabels",     [] { return frmLabels::showModeless(); }},
        {"frmPostage",    [] { return frmPostage::instance(); }},
        {"frmReports",    [] { return new frmReports; }},
    };
    return rows;
}
// clang-format on

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::Seams> m_seams;

    // The databases open as start-up leaves them (a window's load may have closed them).
    void openDatabases()
    {
        QCOMPARE(OpenControlDatabase(), 0);
        setDatabaseStatusGate([] {});
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        setDatabaseStatusGate({});
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_seams = std::make_unique<test::Seams>();
        AppFolder = m_folder->path();
        ExeName = "rolvek";
        VersionText = "4.03.0009";
        ExeFileDate = "12/31/2026";
        ProgramTitle = InstallSetting("Program", "Title");
        UseDefaultDb = true;
        DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
        SetHelpFile();
    }

    void cleanupTestCase()
    {
        CloseAllDAO();
        CloseDataDatabase();
        ControlDb.Close();
        ControlConn.Close();
        m_seams.reset();
    }

    // The designed fonts are drawn in their metric-compatible stand-ins.
    void designedFontsHaveTheirStandIns_data()
    {
        QTest::addColumn<QString>("designed");
        QTest::addColumn<QString>("drawn");
        // clang-format off
        QTest::newRow("MS Sans Serif")   << "MS Sans Serif"   << "Liberation Sans";
        QTest::newRow("Arial")           << "Arial"           << "Liberation Sans";
        QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
        QTest::newRow("Courier New")     << "Courier New"     << "Liberation Mono";
        // clang-format on
    }
    void designedFontsHaveTheirStandIns()
    {
        QFETCH(QString, designed);
        QFETCH(QString, drawn);
        QCOMPARE(QFontInfo(QFont(designed)).family(), drawn);
        QCOMPARE(QFontInfo(QApplication::font()).family(), QString("Liberation Sans"));
    }

    void windowHoldsItsTexts_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(windows().size()); ++i)
            QTest::newRow(windows()[i].name) << i;
    }
    void windowHoldsItsTexts()
    {
        QFETCH(int, row);
        openDatabases();
        QPointer<QWidget> window = windows()[row].open();
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList faults = test::textFitFaults(window);
        window->hide();
        if (window != MainMenu::instance())
            window->deleteLater();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TestTextFit)
#include "test_textfit.moc"
