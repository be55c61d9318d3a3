#include "platform/db/ConnectionState.h"

#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/JetSql.h"
#include "platform/db/LocalFile.h"
#include "platform/db/MySqlConnection.h"
#include "platform/db/NameCollation.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlErrors.h"
#include "platform/system/UserStep.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>

#include <algorithm>
#include <atomic>
#include <utility>

namespace rolvek::detail {

namespace {

// A statement that only reads; anything else may write.
bool isReading(const QString& statement)
{
    const QStringView s = QStringView(statement).trimmed();
    return s.startsWith(u"SELECT", Qt::CaseInsensitive);
}

} // namespace

QString newConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QString("rolvek_db_%1").arg(++counter);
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
        const int emptied = emptyLog(handle, lockWait);
        fileStamp = detail::fileStamp(file);
        // What SQLite found malformed while it copied the change into the file is not a save; the
        // next step opens the file again, and its check tells it until a sound one is there.
        if (detail::isDamageCode(emptied)) {
            lost = true;
            throw withSource(DbError(Err::DatabaseCorrupt, {}, emptied), file);
        }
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

} // namespace rolvek::detail
