#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rolvek::detail {

struct ConnectionState;

// A server through an ODBC driver, with ODBC's own bound on a statement; the driver decides whether
// it keeps it.
void setUpOdbc(QSqlDatabase& db, const QString& name, const QString& odbc, int loginTimeout, int commandTimeout);

// The tables the driver's catalogue lists, asked beside the windows.
QStringList odbcTables(const ConnectionState& s);

} // namespace rolvek::detail
