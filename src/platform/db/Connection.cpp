#include "platform/db/Connection.h"

#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/LocalFile.h"
#include "platform/db/MySqlConnection.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqliteConnection.h"

#include <QSqlRecord>

#include <algorithm>
#include <atomic>

namespace rolvek {

using detail::ConnectionState;

namespace {

std::atomic<int> commandTimeoutDefault{15};

// MariaDB's ODBC driver lists the tables of every database the login may see; its own catalogue,
// asked for the connection's database, lists those of that database alone.
QStringList catalogueTables(const ConnectionState& s)
{
    return s.mysql ? detail::mySqlTables(s) : detail::odbcTables(s);
}

} // namespace

std::shared_ptr<detail::ConnectionState> detail::stateOf(const Connection& connection)
{
    return connection.m_state;
}

Connection::Connection() : m_state(std::make_shared<ConnectionState>()) {}
Connection::~Connection() = default;
Connection::Connection(const Connection&) = default;
Connection& Connection::operator=(const Connection&) = default;

void Connection::Open(const QString& connectionString, const QStringList& expectedTables)
{
    Close();
    const ConnectionTarget target = resolveConnectionString(connectionString);
    switch (target.kind) {
    case ProviderKind::Jet:
        OpenLocal(target.file, target.password, target.readOnly, expectedTables);
        break;
    case ProviderKind::SqlServer:
    case ProviderKind::OdbcDriver: {
        auto& s = *m_state;
        // The string's own time-outs bound a statement, and a step of the user's in all.
        s.commandTimeout = std::max(target.readTimeout, target.writeTimeout);
        if (s.commandTimeout <= 0)
            s.commandTimeout = defaultCommandTimeout();
        const int login = s.secondsLeftToOpen(s.timeout);
        s.connectionName = detail::newConnectionName();
        if (target.mysql)
            detail::setUpMySql(s.db, s.connectionName, target, login, s.commandTimeout);
        else
            detail::setUpOdbc(s.db, s.connectionName, target.odbc, login, s.commandTimeout);
        s.kind = target.kind;
        s.mysql = target.mysql;
        s.server = !target.socket.isEmpty() ? target.socket
                   : target.port > 0        ? target.host + ":" + QString::number(target.port)
                                            : target.host;
        for (const auto& p : parseConnectionString(connectionString))
            if (p.first.compare("PWD", Qt::CaseInsensitive) == 0 ||
                p.first.compare("Password", Qt::CaseInsensitive) == 0)
                s.secrets << p.second;
        QSqlDatabase handle = s.db;
        const bool strict = s.mysql;
        qint64 id = 0;
        if (!s.beside([&handle, strict, &id] { return detail::openServerHandle(handle, strict, &id); })) {
            const DbError e = s.error(s.db.lastError());
            s.reset();
            throw e;
        }
        s.serverSessionId = id;
        s.connectionString = connectionString;
        s.open = true;
        break;
    }
    case ProviderKind::Oracle:
        throw DbError(Err::ProviderNotFound, "The Oracle provider is not available on this system.");
    case ProviderKind::None:
        if (connectionString.trimmed().isEmpty())
            throw DbError(Err::ProviderError, "Data source name not found and no default driver specified");
        throw DbError(Err::ProviderNotFound);
    }
    m_state->connectionString = connectionString;
}

void Connection::Close()
{
    m_state->refuseWhileExchanging();
    m_state->reset();
}

void Connection::adoptLogin(const Connection& other)
{
    auto& s = *m_state;
    if (!s.open || s.isLocal() || !other.isOpen() || other.m_state == m_state)
        return;
    s.db.setPassword(other.m_state->db.password());
    s.secrets = other.m_state->secrets;
    s.connectionString = other.m_state->connectionString;
    s.lost = true;
}

int Connection::State() const
{
    return m_state->open ? adStateOpen : adStateClosed;
}

int Connection::ConnectionTimeout() const
{
    return m_state->timeout;
}

void Connection::setConnectionTimeout(int seconds)
{
    m_state->timeout = seconds;
}

int Connection::defaultCommandTimeout()
{
    return commandTimeoutDefault;
}

void Connection::setDefaultCommandTimeout(int seconds)
{
    commandTimeoutDefault = std::max(1, seconds);
}

int Connection::lockWait() const
{
    return m_state->lockWait;
}

void Connection::setLockWait(int milliseconds)
{
    auto& s = *m_state;
    s.lockWait = milliseconds;
    if (s.open && s.isLocal())
        detail::execPragma(s.db, QString("PRAGMA busy_timeout=%1").arg(milliseconds));
}

QString Connection::ConnectionString() const
{
    return m_state->connectionString;
}

ProviderKind Connection::provider() const
{
    return m_state->kind;
}

bool Connection::isLocal() const
{
    return m_state->isLocal();
}

QString Connection::databaseFile() const
{
    return m_state->file;
}

int Connection::Execute(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = m_state->run(sql, params);
    return q.numRowsAffected();
}

Recordset Connection::OpenRecordset(const QString& sql, CursorType cursor, LockType lock, const QVariantList& params)
{
    Recordset rs;
    rs.Open(sql, *this, cursor, lock, params);
    return rs;
}

QSqlQuery Connection::Query(const QString& sql, const QVariantList& params)
{
    return m_state->run(sql, params);
}

void Connection::BeginTrans()
{
    auto& s = *m_state;
    s.ensureOpen();
    if (s.transactionLevel == 0)
        s.beginWrite();
    ++s.transactionLevel;
}

void Connection::CommitTrans()
{
    auto& s = *m_state;
    s.ensureOpen();
    if (s.transactionLevel == 0)
        throw DbError(Err::NoTransaction);
    if (s.transactionLevel == 1)
        s.endWrite(true);
    --s.transactionLevel;
}

void Connection::RollbackTrans()
{
    auto& s = *m_state;
    s.ensureOpen();
    if (s.transactionLevel == 0)
        throw DbError(Err::NoTransaction);
    s.transactionLevel = 0;
    s.endWrite(false);
}

int Connection::transactionLevel() const
{
    return m_state->transactionLevel;
}

QStringList Connection::tableNames() const
{
    m_state->ensureOpen();
    m_state->reopenIfLost();
    // The driver's catalogue answers a gone server with no tables; a statement finds it gone,
    // opens the connection again when the server is back, and tells the outage when it is not.
    if (!m_state->isLocal() && !m_state->mysql)
        m_state->run("SELECT 1", {}, false);
    QStringList names;
    for (const QString& t : catalogueTables(*m_state))
        if (!detail::isPasswordTable(t))
            names << t;
    return names;
}

QStringList Connection::columnNames(const QString& table) const
{
    m_state->ensureOpen();
    // A file found moved or replaced is opened again first: its tables are the ones asked about.
    m_state->reopenIfLost();
    QString actual;
    for (const QString& t : tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            actual = t;
    if (actual.isEmpty())
        throw m_state->missingTable(tableNotFoundError(table));
    // ODBC drivers' catalogues may know no columns (MariaDB's gives none); a statement's own
    // record always names them.
    const QSqlRecord rec =
        m_state->isLocal()
            ? m_state->db.record(actual)
            : m_state->run(QString("SELECT * FROM %1 WHERE 1 = 0").arg(m_state->quoteName(actual)), {}, false).record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

bool Connection::tableExists(const QString& table) const
{
    return tableNames().contains(table, Qt::CaseInsensitive);
}

QSqlDatabase Connection::database() const
{
    m_state->ensureOpen();
    return m_state->db;
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.BeginTrans();
}

Transaction::~Transaction()
{
    if (m_done || !m_connection.isOpen())
        return;
    try {
        m_connection.RollbackTrans();
    } catch (const DbError&) {
        // Leaving the scope must not throw; the connection reports its state to the next caller.
    }
}

void Transaction::commit()
{
    m_connection.CommitTrans();
    m_done = true;
}

} // namespace rolvek
