#pragma once

// The contact editor on a private MariaDB server, the steps every such test shares: the server
// loaded with the contacts tables, the program folder's control database opened as the start opens
// it, the editor opened over the main window and closed again, and what must hold after each test.
// Only for tests that link the windows and the server fixture (the end-to-end tests).

#include "ServerFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "common/InstallSettings.h"
#include "data/DataConnection.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "phonebook/frmPersonal.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "shell/MainMenu.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtTest>

namespace rolvek::test {

// The contacts tables of the installation in the server's own database, as the login sees them;
// false where the server did not start or the tables could not be made.
inline bool loadContactsTables(const PrivateMariaDbServer& fixture)
{
    const MariaDbServer& server = fixture.server();
    return fixture.isStarted() && runMariaDbClient({"--socket=" + server.socket, "--user=" + server.user,
                                                    "--password=" + server.password, server.database},
                                                   {}, ROLVEK_SERVER_SCRIPT);
}

// The program's identity in the folder and its control database open, as at start; false where it
// did not open.
inline bool openControlDatabaseIn(const TempProgramFolder& folder)
{
    setProgramIdentity(folder.path());
    settings().DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
    return OpenControlDatabase() == 0;
}

// Each test begins with no box or dialog of the one before.
inline void forgetBoxesAndDialogs()
{
    QCoreApplication::processEvents();
    MsgBoxScript::clear();
    CommonDialogScript::enable();
    CommonDialogScript::clear();
}

// The contact editor over the main window, shown.
inline frmPersonal* openEditorOverMainWindow(QPointer<frmPersonal>& editor)
{
    editor = frmPersonal::open(MainMenu::instance());
    if (editor && !QTest::qWaitForWindowExposed(editor))
        qWarning("the contact editor was not shown");
    return editor;
}

inline void closeEditor(QPointer<frmPersonal>& editor)
{
    if (editor)
        closeByProgram(editor);
    delete editor;
}

// After each test: no fatal report, and nothing ended the program.
inline void verifyNothingEnded(const Seams& seams)
{
    QVERIFY2(WindowDriver::fatalReports().isEmpty(), qPrintable(WindowDriver::fatalReports().join("\n")));
    QCOMPARE(seams.endCount(), 0);
}

// After the last test: the databases closed.
inline void closeProgramDatabases()
{
    CloseDataDatabase();
    ControlDb.Close();
}

} // namespace rolvek::test
