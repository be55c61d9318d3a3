#pragma once

// Small fixtures shared by the database tests: real SQLite files in a temporary folder.

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace rolvek::test {

// The connection string of the MariaDB test server that scripts/run-tests starts; empty without one.
inline QString mariaDbTestServer()
{
    const QString socket = qEnvironmentVariable("ROLVEK_MARIADB_SOCKET");
    if (socket.isEmpty())
        return {};
    return buildOdbcConnectionString({{"DRIVER", qEnvironmentVariable("ROLVEK_MARIADB_DRIVER", "MySQL ODBC Driver")},
                                      {"SERVER", "localhost"},
                                      {"SOCKET", socket},
                                      {"DATABASE", qEnvironmentVariable("ROLVEK_MARIADB_DATABASE")},
                                      {"UID", qEnvironmentVariable("ROLVEK_MARIADB_USER")},
                                      {"PWD", qEnvironmentVariable("ROLVEK_MARIADB_PASSWORD")}});
}

// Opens the connection on the MariaDB test server; false without one.
inline bool openMariaDbTestServer(Connection& server)
{
    const QString target = mariaDbTestServer();
    if (target.isEmpty())
        return false;
    server.setConnectionTimeout(30);
    server.Open(target);
    return true;
}

inline QString jetConnectionString(const QString& file, const QString& password = {})
{
    QString s = "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=" + file;
    if (!password.isEmpty())
        s += ";JET OLEDB:Database Password=" + password;
    return s + ";Mode=ReadWrite";
}

// A new local database holding the statements given, in one transaction.
inline void makeDatabase(const QString& file, const QString& password, const QStringList& statements)
{
    Connection::CreateLocalDatabase(file, password);
    Connection c;
    c.OpenLocal(file, password);
    Transaction t(c);
    for (const QString& s : statements)
        c.Execute(s);
    t.commit();
    c.Close();
}

// The files beside a database file (journal, -wal, -shm): what an open may have left.
inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The error a call throws; fails the test when it throws none.
template <typename F> DbError errorOf(F&& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e;
    }
    return DbError(0, "no error was raised");
}

// The first user's write after the second user's change: a delete of the current row, or a change
// of its FirstName; the error it raised. A failed edit must stay pending; it is dropped afterwards.
inline DbError writeAfterTheirs(Recordset& rs, bool deleteMine)
{
    if (deleteMine)
        return errorOf([&] { rs.Delete(); });
    rs.setField("FirstName", "Mine");
    const DbError e = errorOf([&] { rs.Update(); });
    const bool pending = rs.EditMode() == adEditInProgress;
    rs.CancelUpdate();
    return pending ? e : DbError(0, "the failed edit was not kept pending");
}

} // namespace rolvek::test
