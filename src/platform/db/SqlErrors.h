#pragma once

#include "platform/db/DbError.h"

#include <QSqlError>
#include <QStringList>

namespace rolvek::detail {

// The server and login as a refusal names them to the user ("localhost, database rolvek").
struct ServerNames
{
    QString server;
    QString login;
};

// The Jet/ADO error for a failure reported by SQLite or an ODBC driver (`mysql`: MariaDB's or
// MySQL's, whose numbers are known). Known secrets are blanked out of the database's own text. A
// server that cannot be reached, or a connection to it that is gone, is 3044; what a MariaDB or
// MySQL server refuses (isServerRefusal) is told naming the server.
DbError mapSqlError(const QSqlError& error, bool sqlite, const QStringList& secrets, bool mysql = false,
                    const ServerNames& names = {});

} // namespace rolvek::detail
