#pragma once

// The program run from a folder of the test's own (a disk that fills up, turns read-only, or a file
// another program replaces): the installation copied there, its two databases opened as the start
// opens them, and the record windows' icons; afterwards the window under test closed as the program
// closes it, and the databases. Only for tests that link the windows (the end-to-end tests).

#include "FrameworkFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "common/InstallSettings.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/frmEnvelope.h"
#include "framework/ModalWindow.h"
#include "phonebook/frmPersonal.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace rolvek::test {

// Copies the installation into the folder and opens its control and contacts databases there; the
// seams and the record windows' icons begin. A copy or an open that fails fails the test.
inline void openProgramIn(const QString& folder, const TempProgramFolder& source, std::unique_ptr<Seams>& seams,
                          std::unique_ptr<QWidget>& icons)
{
    for (const QString name : {"Installation.ini", "rolvek.CFG", "RolvekDB.mdb"})
        QVERIFY(QFile::copy(source.file(name), folder + "/" + name));
    seams = std::make_unique<Seams>();
    setProgramIdentity(folder);
    settings().SqlType = 0;
    settings().WildcardAny = "%";
    settings().DbLocation = folder + "/RolvekDB.mdb";
    ControlDb.OpenLocal(folder + "/rolvek.CFG", InstallSetting("Database", "ControlDbPassword"));
    settings().DataConnString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + settings().DbLocation +
                                ";Jet OLEDB:Database Password=" + InstallSetting("Database", "DefaultDbPassword");
    DataConn = Connection();
    DataConn.Open(settings().DataConnString);
    sharedRecordsets() = SharedRecordsets();
    frmPersonal::runState() = {};
    icons = makeIconSource();
    setIconStore(icons.get());
    MsgBoxScript::clear();
}

// Closes the window under test as the program closes it, then the databases; the icons and the seams
// end.
inline void closeProgramIn(QPointer<QWidget>& window, std::unique_ptr<QWidget>& icons, std::unique_ptr<Seams>& seams)
{
    if (window)
        closeByProgram(window);
    delete window;
    if (frmEnvelope::loaded())
        delete frmEnvelope::loaded();
    setIconStore(nullptr);
    icons.reset();
    sharedRecordsets() = SharedRecordsets();
    DataConn.Close();
    DataConn = Connection();
    ControlDb.Close();
    settings().DataConnString.clear();
    seams.reset();
}

// Shows the window for the user to drive; the boxes its opening showed are forgotten.
inline void showWindowUnderTest(QWidget* shown, QPointer<QWidget>& window, WindowDriver& user)
{
    window = shown;
    QVERIFY(window);
    user.setWindow(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    MsgBoxScript::clear();
}

} // namespace rolvek::test
