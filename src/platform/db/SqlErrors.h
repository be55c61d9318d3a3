#pragma once

#include "platform/db/DbError.h"

#include <QSqlError>
#include <QStringList>

namespace rolvek::detail {

// The Jet/ADO error for a failure reported by SQLite or an ODBC driver. Known secrets are
// blanked out of the database's own text.
DbError mapSqlError(const QSqlError& error, bool sqlite, const QStringList& secrets);

} // namespace rolvek::detail
