#include "platform/db/Connection.h"

#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/JetSql.h"
#include "platform/db/LocalFile.h"
#include "platform/db/NameCollation.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlErrors.h"
#include "platform/db/SqlLexer.h"
#include "platform/system/UserStep.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <utility>

namespace rolvek {

namespace detail {

namespace {

QString newConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QString("rolvek_db_%1").arg(++counter);
}

// A statement that only reads; anything else may write.
bool isReading(const QString& statement)
{
    const QStringView s = QStringView(statement).trimmed();
    return s.startsWith(u"SELECT", Qt::CaseInsensitive);
}

// A text the column cannot hold is refused rather than stored changed ("?" for a letter a latin1
// column lacks, cut at the column's length), whatever mode the server runs in.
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

DbError onlyReadable(const QString& file)
{
    return DbError(Err::CannotUpdateReadOnly,
                   QString("The database file '%1' can only be read: you need permission to change it "
                           "(and the files beside it whose names end in -wal and -shm).")
                       .arg(file));
}

} // namespace

void execPragma(QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery q(db);
    // A full or read-only disk refuses the log files the pragmas make: told as what it is.
    if (!q.exec(pragma))
        throw withSystemCause(mapSqlError(q.lastError(), true, {}), db);
}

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

ConnectionState::~ConnectionState()
{
    close();
}

void ConnectionState::ensureOpen() const
{
    if (!open)
        throw DbError(Err::ObjectClosed);
}

void ConnectionState::close()
{
    if (connectionName.isEmpty())
        return;
    // A MySQL or MariaDB server rolls back what a connection leaves open as it ends, and one whose
    // connection is lost has done so already.
    const bool rollBack = db.isOpen() && transactionLevel > 0 && (isLocal() || !(mysql || lost));
    const bool writableFile = isLocal() && !readOnly;
    const int wait = lockWait;
    QSqlDatabase handle = db;
    const auto closing = [&handle, rollBack, writableFile, wait] {
        if (rollBack)
            handle.rollback();
        // SQLite leaves the log of a moved file beside the path, where the file there now would take it.
        if (writableFile && fileHasMoved(handle))
            emptyLog(handle, wait);
        handle.close();
        return true;
    };
    // After whatever statement is still on the connection's thread, without letting events run:
    // a window's close, or the program's end, may close it.
    if (worker)
        worker->run(closing).wait();
    else
        closing();
    worker.reset();
    handle = QSqlDatabase();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    connectionName.clear();
    open = false;
    transactionLevel = 0;
    writing = false;
    lost = false;
    serverSessionId = 0;
    unsettledSessionId = 0;
    unansweredInserts.clear();
    ++generation;
}

void ConnectionState::addPartialRead(std::weak_ptr<PartialRead> read) const
{
    std::erase_if(partialReads, [](const std::weak_ptr<PartialRead>& r) { return r.expired(); });
    partialReads.push_back(std::move(read));
}

void ConnectionState::readPartialRests() const
{
    // Reading a rest runs statements of its own: take the list first.
    const std::vector<std::weak_ptr<PartialRead>> reads = std::exchange(partialReads, {});
    for (const std::weak_ptr<PartialRead>& r : reads)
        if (const std::shared_ptr<PartialRead> read = r.lock())
            read->readRest();
}

void ConnectionState::beginWrite() const
{
    ensureOpen();
    reopenIfLost();
    readPartialRests();
    QSqlDatabase handle = db;
    // A deferred transaction that has read is refused at once, without waiting, when another user
    // has written meanwhile; one that holds the lock from its start is never refused afterwards.
    if (isLocal() && !readOnly) {
        checkFileInPlace();
        QSqlQuery q(handle);
        if (!q.exec("BEGIN IMMEDIATE"))
            throw error(q.lastError());
        writing = true;
        return;
    }
    const auto begin = [&handle] { return handle.transaction(); };
    if (!beside(begin)) {
        const DbError e = error(handle.lastError());
        // Nothing was begun yet: a connection found gone (the server restarted meanwhile) is
        // opened again and asked once more, in what is left of the step's bound.
        if (!lost)
            throw e;
        reopenIfLost();
        if (!beside(begin))
            throw error(handle.lastError());
    }
    writing = true;
}

void ConnectionState::endWrite(bool commit) const
{
    writing = false;
    // A local file's transaction is still there to end, whatever made the file one to open again.
    if (lost && !isLocal()) {
        if (commit)
            throw DbError(Err::InvalidPath);
        return;
    }
    QSqlDatabase handle = db;
    if (!beside([&handle, commit] { return commit ? handle.commit() : handle.rollback(); })) {
        const DbError e = error(handle.lastError());
        // A commit sent without an answer may have been done.
        if (commit && lost && mysql)
            throw unanswered(e);
        throw e;
    }
    if (commit && isLocal()) {
        emptyLog(handle, lockWait);
        fileStamp = detail::fileStamp(file);
    }
}

void ConnectionState::reopenIfLost() const
{
    if (!lost)
        return;
    // The statements of the open transaction went with the connection: it is ended first.
    if (transactionLevel > 0 || writing)
        throw DbError(isLocal() ? Err::DatabaseFileReplaced : Err::InvalidPath);
    if (isLocal())
        return reopenMovedFile();
    // Opened again in the middle of the user's work: within what is left of the step's bound, not
    // the log-in's.
    const int login = secondsLeftToOpen(commandTimeout);
    QSqlDatabase handle = db;
    if (mysql) {
        QString options = handle.connectOptions();
        options.replace(QRegularExpression("MYSQL_OPT_CONNECT_TIMEOUT=\\d+"),
                        QString("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(login));
        handle.setConnectOptions(options);
    }
    const bool strict = mysql;
    qint64 id = 0;
    if (!beside([&handle, strict, &id] {
            handle.close();
            return openServerHandle(handle, strict, &id);
        }))
        throw error(handle.lastError());
    lost = false;
    ++session;
    serverSessionId = id;
    settleUnansweredSession();
}

void ConnectionState::settleUnansweredSession() const
{
    const qint64 old = std::exchange(unsettledSessionId, 0);
    if (old == 0 || !mysql)
        return;
    QSqlDatabase handle = db;
    // The id is the server's own number, never outside input.
    const QString end = QString("KILL CONNECTION %1").arg(old);
    const QString ask = QString("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(old);
    bool gone = false;
    QSqlError failed;
    // A session ended meanwhile is unknown to the server: its KILL is refused, and nothing is left to end.
    const bool answered = beside([&handle, &end, &ask, &gone, &failed] {
        QSqlQuery q(handle);
        q.exec(end);
        for (int i = 0; i < 300 && !gone; ++i) {
            if (!q.exec(ask) || !q.next()) {
                failed = q.lastError();
                return false;
            }
            gone = q.value(0).toLongLong() == 0;
            // A killed session lets go of what it waits for at once; it may take a moment to end.
            if (!gone && !q.exec("DO SLEEP(0.05)")) {
                failed = q.lastError();
                return false;
            }
        }
        return true;
    });
    if (!answered || !gone) {
        unsettledSessionId = old;
        if (!answered)
            throw error(failed);
        throw withSource(DbError(Err::WriteUnanswered), server, true);
    }
}

DbError ConnectionState::unanswered(const DbError& lostAnswer) const
{
    unsettledSessionId = serverSessionId;
    DbError e(Err::WriteUnanswered, {}, lostAnswer.nativeCode);
    e.source = lostAnswer.source;
    e.sourceIsServer = lostAnswer.sourceIsServer;
    return e;
}

void ConnectionState::reset()
{
    close();
    kind = ProviderKind::None;
    server.clear();
    file.clear();
    secrets.clear();
    expectedTables.clear();
    connectionString.clear();
    readOnly = false;
    mysql = false;
}

QString ConnectionState::prepare(const QString& sql) const
{
    return isLocal() ? withNameCollation(jetToSqlite(sql)) : sql;
}

QVariant ConnectionState::bindable(const QVariant& v) const
{
    if (v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0; // Yes/No holds -1 and 0 on every backend
    case QMetaType::QDate:
        return isLocal() ? QVariant(v.toDate().toString("yyyy-MM-dd")) : v;
    case QMetaType::QDateTime:
        return isLocal() ? QVariant(v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")) : v;
    default:
        return v;
    }
}

QSqlQuery ConnectionState::run(const QString& sql, const QVariantList& params, bool translate) const
{
    ensureOpen();
    reopenIfLost();
    QVariantList values;
    for (const QVariant& p : params)
        values << bindable(p);
    QString statement = translate ? prepare(sql) : sql;
    if (!partialReads.empty() && !isReading(statement))
        readPartialRests();
    const bool reading = isReading(statement);
    // A write outside a transaction is never sent twice, so a connection that is gone without our
    // knowing (the server restarted while it was idle) is found by a read before it.
    if (!isLocal() && !reading && transactionLevel == 0 && !writing)
        run("SELECT 1", {}, false);
    const bool ownWrite = isLocal() && !reading && transactionLevel == 0 && !writing;
    if (ownWrite)
        checkFileInPlace();
    bool sent = false;
    try {
        QSqlQuery q = execute(statement, values, &sent);
        if (ownWrite) {
            emptyLog(db, lockWait);
            fileStamp = detail::fileStamp(file);
        }
        return q;
    } catch (const DbError& e) {
        // A write on its own that went without an answer may have been done: told so, never as
        // not done, and never repeated.
        if (lost && sent && mysql && !reading && transactionLevel == 0 && !writing)
            throw unanswered(e);
        // A read outside a transaction that found the connection gone (the server restarted
        // meanwhile) runs once more on a new one; a write may have been done, and is not repeated.
        if (!lost || transactionLevel > 0 || writing || !reading)
            throw;
        reopenIfLost();
        return execute(statement, values);
    }
}

QSqlQuery ConnectionState::execute(const QString& statement, const QVariantList& values, bool* sent) const
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!prepareOn(q, statement))
        throw error(q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (sent)
        *sent = true;
    if (!exec(q))
        throw error(q.lastError());
    return q;
}

bool ConnectionState::prepareOn(QSqlQuery& q, const QString& statement) const
{
    return beside([&q, &statement] { return q.prepare(statement); });
}

bool ConnectionState::exec(QSqlQuery& q) const
{
    return beside([&q] { return q.exec(); });
}

bool ConnectionState::beside(const std::function<bool()>& exchange) const
{
    if (isLocal())
        return exchange();
    if (!worker)
        worker = std::make_unique<StatementThread>();
    refuseWhileExchanging();
    const std::shared_ptr<std::mutex> lock = statementLock;
    const auto started = std::chrono::steady_clock::now();
    exchanging = waitsWithEvents();
    const auto over = qScopeGuard([this] { exchanging = false; });
    const bool done = answerWhilePainting(*worker, [&exchange, lock] {
        const std::lock_guard held(*lock);
        return exchange();
    });
    lastWait = done ? std::chrono::milliseconds(0)
                    : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return done;
}

void ConnectionState::refuseWhileExchanging() const
{
    if (exchanging)
        throw DbError(Err::StillExecuting);
}

int ConnectionState::secondsLeftToOpen(int loginTimeout) const
{
    using namespace std::chrono;
    const milliseconds left = stepWaitLeft(seconds(commandTimeout));
    // Too little for a log-in that could answer: the step has waited its bound on this outage.
    if (left < milliseconds(500))
        throw DbError(Err::InvalidPath);
    return std::min(loginTimeout, int(ceil<seconds>(left).count()));
}

DbError ConnectionState::error(const QSqlError& e) const
{
    DbError mapped = mapSqlError(e, isLocal(), secrets, mysql, db.userName());
    if (mapped.number == Err::TableNotFound)
        mapped = missingTable(mapped);
    // A statement whose connection was closed while it waited has no words of the server's (E_FAIL):
    // the connection is gone.
    if (!isLocal() && mapped.number == Err::ProviderError && e.databaseText().trimmed().isEmpty() && !db.isOpen())
        mapped = DbError(Err::InvalidPath, {}, mapped.nativeCode);
    mapped = withSource(isLocal() ? withSystemCause(mapped, db) : mapped, isLocal() ? file : server, !isLocal());
    if (!isLocal() && isServerUnreachable(mapped)) {
        lost = true;
        chargeStepWait(std::exchange(lastWait, std::chrono::milliseconds(0)));
    }
    // A disk that turned read-only or failed is mounted again, if at all, as a new one: the file at
    // the path is opened again before the next statement.
    const FailureKind kind = failureKind(mapped);
    if (isLocal() && !readOnly && (kind == FailureKind::ReadOnly || kind == FailureKind::WriteFailed))
        lost = true;
    return mapped;
}

DbError ConnectionState::missingTable(const DbError& notFound) const
{
    if (!isLocal() || expectedTables.isEmpty() || holdsAnyTable(db, expectedTables))
        return notFound;
    return withSource(DbError(Err::UnrecognizedDatabaseFormat,
                              "It holds none of the tables of this program: it is another program's database.",
                              notFound.nativeCode),
                      file);
}

QString ConnectionState::quoteName(const QString& name) const
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

void openLocalHandle(ConnectionState& s, const QString& password, const QStringList& expectedTables)
{
    try {
        openLocalFile(s, password, expectedTables);
    } catch (const DbError& e) {
        // SQLite tells a folder it may not write as a file it cannot open, or one it may only read.
        const bool refused = e.number == Err::CannotUpdateReadOnly || e.number == Err::DatabaseInUse ||
                             e.number == Err::PermissionDenied || e.number == Err::DiskWriteFailed;
        if (refused && !s.readOnly)
            checkFolderWritable(s.file);
        throw;
    }
}

void openLocalFile(ConnectionState& s, const QString& password, const QStringList& expectedTables)
{
    // Opened while it may only be read, SQLite would make the log files beside it with the file's
    // own mode, which would leave it one to read only after it is made writable again.
    if (!s.readOnly && !mayWriteFile(s.file))
        throw onlyReadable(s.file);
    if (!s.db.open())
        throw s.error(s.db.lastError());
    registerNameCollation(s.db);
    // Reading the schema proves the file is a database before anything is written to it.
    QSqlQuery probe(s.db);
    if (!probe.exec("SELECT count(*) FROM sqlite_master"))
        throw s.error(probe.lastError());
    probe.finish();
    if (!passwordMatches(s.db, password))
        throw DbError(Err::NotValidPassword);
    // Another program's database is recognised by its tables before WAL mode changes its header.
    if (!expectedTables.isEmpty() && !holdsAnyTable(s.db, expectedTables))
        throw DbError(Err::UnrecognizedDatabaseFormat);
    // Refused now rather than at the first save, which could only fail.
    if (!s.readOnly && !isWritableDatabase(s.db, s.file))
        throw onlyReadable(s.file);
    if (!s.readOnly) {
        execPragma(s.db, "PRAGMA journal_mode=WAL");
        execPragma(s.db, "PRAGMA synchronous=FULL");
    }
    s.fileStamp = fileStamp(s.file);
}

void ConnectionState::checkFileInPlace() const
{
    if (!isLocal() || readOnly || lost)
        return;
    if (!fileHasMoved(db)) {
        // The same file; written by someone else since (another user's save, or another program
        // copying a different database into it), it is opened again, so that nothing this
        // connection keeps of it (pages, tables) is written back into what is there now.
        if (detail::fileStamp(file) != fileStamp) {
            lost = true;
            reopenIfLost();
        }
        return;
    }
    // What this connection wrote stays in the file it has open, wherever that went; nothing of it
    // is left beside the path for the file there now.
    emptyLog(db, lockWait);
    lost = true;
    reopenIfLost();
    throw withSource(DbError(Err::DatabaseFileReplaced,
                             "The program has now opened the database file found there. Try again to make your "
                             "change in it."),
                     file);
}

void ConnectionState::reopenMovedFile() const
{
    QSqlDatabase handle = db;
    if (handle.isOpen() && fileHasMoved(handle))
        emptyLog(handle, lockWait);
    handle.close();
    try {
        checkLocalDatabaseFile(file);
        openLocalHandle(const_cast<ConnectionState&>(*this), secrets.value(0), expectedTables);
        execPragma(handle, QString("PRAGMA busy_timeout=%1").arg(lockWait));
    } catch (const DbError& e) {
        handle.close();
        // A disk turned read-only and the like are told as what they are.
        if (failureKind(e) != FailureKind::FileUnusable)
            throw withSource(e, file);
        throw withSource(DbError(Err::DatabaseFileReplaced, "No database this program can use is there now (" +
                                                                e.description +
                                                                "). Put the database file back there, then try again."),
                         file);
    }
    lost = false;
    ++session;
}

} // namespace detail

using detail::ConnectionState;

namespace {

// ODBC's own bound on a statement; the driver decides whether it keeps it.
void setUpOdbc(QSqlDatabase& db, const QString& name, const QString& odbc, int loginTimeout, int commandTimeout)
{
    db = QSqlDatabase::addDatabase("QODBC", name);
    db.setDatabaseName(odbc);
    db.setConnectOptions(
        QString("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2").arg(loginTimeout).arg(commandTimeout));
}

std::atomic<int> commandTimeoutDefault{15};

using detail::execPragma;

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
            setUpOdbc(s.db, s.connectionName, target.odbc, login, s.commandTimeout);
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

void Connection::OpenLocal(const QString& file, const QString& password, bool readOnly,
                           const QStringList& expectedTables)
{
    Close();
    detail::checkLocalDatabaseFile(file);
    auto& s = *m_state;
    s.connectionName = detail::newConnectionName();
    s.db = QSqlDatabase::addDatabase("QSQLITE", s.connectionName);
    s.db.setDatabaseName(detail::localFileUri(file, readOnly));
    s.db.setConnectOptions(QString("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(s.lockWait) +
                           (readOnly ? ";QSQLITE_OPEN_READONLY" : ""));
    s.kind = ProviderKind::Jet;
    s.file = file;
    s.readOnly = readOnly;
    s.secrets = QStringList{password};
    s.expectedTables = expectedTables;
    try {
        detail::openLocalHandle(s, password, expectedTables);
    } catch (const DbError& e) {
        s.reset();
        if (e.number == Err::UnrecognizedDatabaseFormat)
            throw DbError(e.number, QString("Unrecognized database format '%1'.").arg(file), e.nativeCode);
        if (e.number == Err::DatabaseCorrupt)
            throw DbError(e.number, QString("The database file '%1' is damaged: part of it cannot be read.").arg(file),
                          e.nativeCode);
        throw withSource(e, file);
    }
    s.open = true;
    s.connectionString.clear();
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
        execPragma(s.db, QString("PRAGMA busy_timeout=%1").arg(milliseconds));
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

namespace {

// MariaDB's ODBC driver lists the tables of every database the login may see; its own catalogue,
// asked for the connection's database, lists those of that database alone.
QStringList catalogueTables(const ConnectionState& s)
{
    if (!s.mysql) {
        QStringList tables;
        s.beside([&s, &tables] {
            tables = s.db.tables(QSql::Tables);
            return true;
        });
        return tables;
    }
    QSqlQuery q = s.run("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                        "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME",
                        {}, false);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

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

void Connection::CreateLocalDatabase(const QString& file, const QString& password)
{
    detail::createPrivateFile(file);
    ConnectionState s;
    s.connectionName = detail::newConnectionName();
    s.db = QSqlDatabase::addDatabase("QSQLITE", s.connectionName);
    s.db.setDatabaseName(file);
    if (!s.db.open())
        throw s.error(s.db.lastError());
    execPragma(s.db, "PRAGMA journal_mode=WAL");
    execPragma(s.db, "PRAGMA synchronous=FULL");
    detail::storePassword(s.db, password);
}

void Connection::setLocalPassword(const QString& oldPassword, const QString& newPassword)
{
    auto& s = *m_state;
    s.ensureOpen();
    if (!s.isLocal())
        throw DbError(Err::OperationNotSupported, "Only a local database file has a database password.");
    if (!detail::passwordMatches(s.db, oldPassword))
        throw DbError(Err::NotValidPassword);
    detail::storePassword(s.db, newPassword);
    s.secrets = QStringList{newPassword};
}

void Connection::checkLocalPasswordAhead(const QString& file, const QString& password)
{
    detail::checkPasswordAhead(file, password);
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
