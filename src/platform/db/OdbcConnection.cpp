/*
 * Sets up, but does not open, a named QODBC connection with both timeouts as connect options, and
 * lists a connection's tables.
 */
#include "platform/db/OdbcConnection.h"

#include "platform/db/ConnectionState.h"

namespace rolvek::detail {

void setUpOdbc(QSqlDatabase& db, const QString& name, const QString& odbc, int loginTimeout, int commandTimeout)
{
    db = QSqlDatabase::addDatabase("QODBC", name);
    db.setDatabaseName(odbc);
    db.setConnectOptions(
        QString("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2").arg(loginTimeout).arg(commandTimeout));
}

QStringList odbcTables(const ConnectionState& s)
{
    QStringList tables;
    // The list comes out through the captured reference; the lambda's own result is true whatever
    // was found.
    s.beside([&s, &tables] {
        tables = s.db.tables(QSql::Tables);
        return true;
    });
    return tables;
}

} // namespace rolvek::detail
