#include "platform/db/MySqlConnection.h"

#include "platform/db/ConnectionState.h"

#include <QSqlQuery>

namespace rolvek::detail {

void setUpMySql(QSqlDatabase& db, const QString& name, const ConnectionTarget& target, int loginTimeout,
                int commandTimeout)
{
    db = QSqlDatabase::addDatabase("QMYSQL", name);
    db.setDatabaseName(target.database);
    db.setUserName(target.user);
    db.setPassword(target.serverPassword);
    QStringList options{
        QString("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(loginTimeout),
        QString("MYSQL_OPT_READ_TIMEOUT=%1").arg(target.readTimeout > 0 ? target.readTimeout : commandTimeout),
        QString("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(target.writeTimeout > 0 ? target.writeTimeout : commandTimeout)};
    // "localhost" is this machine's socket to the client library, as to the ODBC driver.
    if (!target.socket.isEmpty()) {
        db.setHostName("localhost");
        options << "UNIX_SOCKET=" + target.socket;
    } else {
        db.setHostName(target.host);
    }
    if (target.port > 0)
        db.setPort(target.port);
    if (target.compress)
        options << "CLIENT_COMPRESS";
    db.setConnectOptions(options.join(';'));
}

bool refuseTextsNotHeld(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')");
}

// Opens a server's connection; a MySQL or MariaDB one in strict mode, with its session's id.
bool openServerHandle(QSqlDatabase& db, bool mysql, qint64* sessionId)
{
    if (!db.open())
        return false;
    if (!mysql)
        return true;
    if (!refuseTextsNotHeld(db))
        return false;
    QSqlQuery q(db);
    if (!q.exec("SELECT CONNECTION_ID()") || !q.next())
        return false;
    *sessionId = q.value(0).toLongLong();
    return true;
}

// Its own catalogue, asked for the connection's database: MariaDB's ODBC driver lists the tables of
// every database the login may see.
QStringList mySqlTables(const ConnectionState& s)
{
    QSqlQuery q = s.run("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                        "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME",
                        {}, false);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace rolvek::detail
