#pragma once

#include "platform/db/DbError.h"

#include <QSqlError>
#include <QStringList>

namespace rolvek::detail {

// The Jet/ADO error for a failure reported by SQLite or an ODBC driver (`mysql`: MariaDB's or
// MySQL's, whose numbers are known). Known secrets are blanked out of the database's own text. A
// server that cannot be reached, or a connection to it that is gone, is 3044; what a MariaDB or
// MySQL server refuses (no right for the `login`, its password, a statement cut short at its time
// limit, a text a column cannot hold) is the failure kind's number, with what its words add.
DbError mapSqlError(const QSqlError& error, bool sqlite, const QStringList& secrets, bool mysql = false,
                    const QString& login = {});

} // namespace rolvek::detail
