#pragma once

#include "platform/db/ConnectionString.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rolvek::detail {

struct ConnectionState;

// A MySQL or MariaDB server through the MySQL client library: it exchanges text with the server
// as utf8mb4, so every letter a user can type is stored and read back as typed.
void setUpMySql(QSqlDatabase& db, const QString& name, const ConnectionTarget& target, int loginTimeout,
                int commandTimeout);

// A text the column cannot hold is refused rather than stored changed ("?" for a letter a latin1
// column lacks, cut at the column's length), whatever mode the server runs in. Run on each opening.
bool refuseTextsNotHeld(const QSqlDatabase& db);

// Opens a server's connection; a MySQL or MariaDB one in strict mode, with its session's id.
bool openServerHandle(QSqlDatabase& db, bool mysql, qint64* sessionId);

// The tables of the connection's database.
QStringList mySqlTables(const ConnectionState& s);

} // namespace rolvek::detail
