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
#include "platform/db/Recordset.h"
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

// Statements run by the server's administrator through the server's own client.
inline bool runAsRoot(const PrivateMariaDbServer& fixture, const QString& statements)
{
    return runMariaDbClient({"--socket=" + fixture.server().socket, "--user=root"}, statements);
}

// The login's password changed by the server's administrator, and the program's connections
// dropped, as a restart of the server or its idle time-out drops them.
inline bool changePasswordOnServer(const PrivateMariaDbServer& fixture, const QString& login, const QString& password)
{
    if (!runAsRoot(fixture, QString("ALTER USER %1@localhost IDENTIFIED BY '%2';").arg(login, password)))
        return false;
    Connection admin;
    admin.Open(fixture.server().rootConnection());
    Recordset rs = admin.OpenRecordset("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ?",
                                       CursorType::Static, LockType::ReadOnly, {login});
    QStringList ids;
    for (; !rs.atEOF(); rs.MoveNext())
        ids << rs.fieldTextOr("ID");
    for (const QString& id : ids)
        admin.Execute("KILL CONNECTION " + QString::number(id.toLongLong()));
    return true;
}

// The rows a statement reads in one of the server's databases, as its administrator reads them.
inline int storedRowsOnServer(const PrivateMariaDbServer& fixture, const QString& database, const QString& statement)
{
    Connection c;
    c.Open(fixture.server().rootConnection(database));
    return c.OpenRecordset(statement, CursorType::Static, LockType::ReadOnly).RecordCount();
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
