#pragma once

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace rolvek::detail {

class StatementThread;

// A recordset that has read only the first rows of its statement and reads the rest when asked.
struct PartialRead
{
    virtual ~PartialRead() = default;
    virtual void readRest() = 0;
};

// A row sent to a server for insertion whose answer was lost: the next insert of the same row on
// the connection looks whether it was stored, rather than storing it twice.
struct UnansweredInsert
{
    QString table; // quoted, as the statement names it
    QStringList columns;
    QVariantList values;
};

// What a Connection and the recordsets opened on it share.
struct ConnectionState
{
    QString connectionName; // of QSqlDatabase
    QSqlDatabase db;
    bool open = false;
    ProviderKind kind = ProviderKind::None;
    QString connectionString;
    QString file;
    bool readOnly = false;
    bool mysql = false; // a MySQL or MariaDB driver
    int timeout = 15;
    int commandTimeout = 15; // seconds a server has to answer a statement, and a user's step in all
    int lockWait = 5000;     // ms a local file's statement waits for another user's lock
    int transactionLevel = 0;
    mutable bool writing = false; // a transaction begun by beginWrite is open
    // A server connection found gone: it is opened again before the next statement, and the
    // recordsets on it go on with their rows.
    mutable bool lost = false;
    mutable quint64 session = 0; // bumped by every reopening of a lost connection
    // A MySQL or MariaDB server's id of the connection's session, and that of a lost session that was
    // sent a write it never answered: the next opening ends that one and waits for its end, so its
    // write is stored or dropped for good before anything looks for it.
    mutable qint64 serverSessionId = 0;
    mutable qint64 unsettledSessionId = 0;
    mutable std::vector<UnansweredInsert> unansweredInserts;
    quint64 generation = 0;       // bumped by every close: recordsets of an older generation are closed
    QStringList secrets;          // passwords of the connection, kept out of every error text
    QString server;               // the server as the user knows it (host and port, or socket), for the messages
    QStringList expectedTables;   // a local file: one of them must be in the file, at every opening
    mutable QByteArray fileStamp; // a local file as this connection last left it (fileStamp)
    // Held while a statement runs on a server: a statement of an event handled during another's
    // wait for its answer goes after it, never into the middle of it.
    std::shared_ptr<std::mutex> statementLock = std::make_shared<std::mutex>();
    // Recordsets of this connection that have not read all their rows yet.
    mutable std::vector<std::weak_ptr<PartialRead>> partialReads;
    // Where a server connection's exchanges run, beside the windows; made at the first.
    mutable std::unique_ptr<StatementThread> worker;
    mutable std::chrono::milliseconds lastWait{0}; // the last exchange's, charged to the step when it failed
    // Set while this thread waits for the server's answer to one of the connection's exchanges: a
    // use of the connection from inside that wait is refused, as one step running into another's.
    mutable bool exchanging = false;
    void refuseWhileExchanging() const;

    ~ConnectionState();

    bool isLocal() const { return kind == ProviderKind::Jet; }
    void ensureOpen() const;
    void close();
    // Begins a transaction that will write: on a local file it takes the write lock at once,
    // waiting up to lockWait for another user's; 3051 when it is still held.
    void beginWrite() const;
    // Commits or rolls back what beginWrite began. A rollback of a lost connection's transaction
    // is done: the server dropped it with the connection.
    void endWrite(bool commit) const;
    // Opens a lost server connection again; 3044 while the server still cannot be reached, or
    // while a transaction of the lost connection has not been ended.
    void reopenIfLost() const;
    // Ends the lost session that was sent a write it did not answer, and waits until the server
    // has let it go; 3743 when it is still there after the wait.
    void settleUnansweredSession() const;
    // The write's error when its answer was lost: it may have been stored (3743).
    DbError unanswered(const DbError& lostAnswer) const;
    // A partly read recordset reads its rest before this connection writes, so it holds the rows
    // as they stood when it was opened, as one read whole does.
    void addPartialRead(std::weak_ptr<PartialRead> read) const;
    void readPartialRests() const;
    // Before a write of a local file: when the file at the path is no longer the one open (moved,
    // replaced, deleted), nothing is written into the old one; the file now at the path is opened,
    // and the write refused with 3740 (save again) or, where the path holds no usable database,
    // 3740 again at every statement until one is there. A local connection found so is `lost`.
    void checkFileInPlace() const;
    void reopenMovedFile() const;
    // Closes and forgets what the last open was given, as after a failed open.
    void reset();
    // The statement as the backend runs it: Jet SQL is translated for local files.
    QString prepare(const QString& sql) const;
    // Prepares, binds and runs; throws the mapped DbError on failure. `translate` false runs a
    // statement that is already in the backend's dialect.
    QSqlQuery run(const QString& sql, const QVariantList& params, bool translate = true) const;
    // Prepares, binds and runs a statement in the backend's form, once.
    // `sent` tells, on a failure, whether the statement itself went to the server.
    QSqlQuery execute(const QString& statement, const QVariantList& values, bool* sent = nullptr) const;
    // Runs a prepared query: on a server, on a worker while this thread waits for the answer.
    bool exec(QSqlQuery& q) const;
    // Prepares the statement; on a server, beside the windows as exec does (preparing is a round trip).
    bool prepareOn(QSqlQuery& q, const QString& statement) const;
    // Runs one exchange with the server on the connection's thread under the statement lock while
    // the windows go on; on a local file, here.
    bool beside(const std::function<bool()>& exchange) const;
    // The time the user's step has left for opening the connection; 3044 when it is spent.
    int secondsLeftToOpen(int loginTimeout) const;
    DbError error(const QSqlError& e) const;
    // A table the file lacks (3078), as the error to raise: a local file that holds none of the
    // expected tables is another program's database, no fault of the statement.
    DbError missingTable(const DbError& notFound) const;
    QVariant bindable(const QVariant& v) const;
    QString quoteName(const QString& name) const;
};

// A name of its own for each connection the toolkit keeps.
QString newConnectionName();

} // namespace rolvek::detail
