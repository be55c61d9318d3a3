#pragma once

#include "platform/db/ConnectionString.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace rolvek {

class Recordset;

// ADO object states.
constexpr int adStateClosed = 0;
constexpr int adStateOpen = 1;

// How a recordset moves and whether it may write (ADO CursorTypeEnum / LockTypeEnum; the DAO
// snapshot is Static + ReadOnly, the dynaset Keyset + Optimistic).
enum class CursorType {
    ForwardOnly = 0,
    Keyset = 1,
    Dynamic = 2,
    Static = 3,
};
enum class LockType {
    ReadOnly = 1,
    Pessimistic = 2,
    Optimistic = 3,
    BatchOptimistic = 4,
};

class Connection;

namespace detail {
struct ConnectionState;
// What a connection shares with the recordsets opened on it, for the database layer's own parts
// and their tests.
std::shared_ptr<ConnectionState> stateOf(const Connection& connection);
} // namespace detail

// A connection to a database, opened from an ADO connection string: Jet providers open a local
// SQLite file (the Jet SQL of the program is translated), SQL Server and named ODBC drivers go
// through unixODBC. Copies share one connection, as VB object references do; closing it closes the
// recordsets opened on it. Statements take their values as bound parameters ("?", in order).
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&);
    Connection& operator=(const Connection&);
    // The same connection (VB's Is): copies share one.
    bool operator==(const Connection& other) const { return m_state == other.m_state; }

    // Opens the connection; throws DbError (3024 missing file, 3343 not a database, 3049 damaged
    // file, 3031 wrong password, 3044 server unreachable, 3706 no driver, …). An open connection is
    // closed first. A local file must hold one of `expectedTables` (when given), checked before
    // anything is written to it; a file without any is 3343 and stays as it was.
    void Open(const QString& connectionString, const QStringList& expectedTables = {});
    // A local file with its database password (the DAO form of the control database).
    void OpenLocal(const QString& file, const QString& password, bool readOnly = false,
                   const QStringList& expectedTables = {});
    // Ends the connection; closing a closed connection is no error.
    void Close();
    // A server connection takes the login of another to the same server, its password changed:
    // it is opened again with it before its next statement, and its recordsets go on with their rows.
    void adoptLogin(const Connection& other);
    int State() const; // adStateClosed or adStateOpen
    bool isOpen() const { return State() == adStateOpen; }

    // Seconds to wait for a server to answer the log-in; 15 by default, as ADO.
    int ConnectionTimeout() const;
    void setConnectionTimeout(int seconds);
    // Seconds a server has to answer a statement before the connection counts as gone (3044, the
    // outage every window tells): a server that stops answering must not hold the program up for
    // long. Taken by the connections opened after it is set; 15 unless set, and the connection
    // string's READ_TIMEOUT and WRITE_TIMEOUT win over it.
    static int defaultCommandTimeout();
    static void setDefaultCommandTimeout(int seconds);
    // Milliseconds a statement on a local file waits for another user's lock before it fails
    // with 3051; 5000 by default. Kept for the next open.
    int lockWait() const;
    void setLockWait(int milliseconds);
    // The string the connection was opened with. Holds secrets: never log or show it.
    QString ConnectionString() const;
    ProviderKind provider() const;
    // True for a local file: the statements are Jet SQL and are translated before they run.
    bool isLocal() const;
    // The local file (empty for a server).
    QString databaseFile() const;

    // Runs a statement that returns no rows; returns the number of rows it changed.
    int Execute(const QString& sql, const QVariantList& params = {});
    // A recordset on this connection (DAO's OpenRecordset; snapshot = Static + ReadOnly).
    Recordset OpenRecordset(const QString& sql, CursorType cursor = CursorType::Keyset,
                            LockType lock = LockType::Optimistic, const QVariantList& params = {});
    // The rows of a statement read once, front to back, as they are fetched: for a reader that
    // holds no more than the row it is on. Errors come as DbError.
    QSqlQuery Query(const QString& sql, const QVariantList& params = {});

    // Transactions nest as counters: only the outermost commit writes; a rollback at any level
    // undoes the whole transaction. Commit or roll back without Begin throws 3034. A transaction
    // holds the write lock from its beginning: Begin waits lockWait() for another user's and
    // throws 3051 when it is still held, so saves of several users queue.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int transactionLevel() const;

    // The tables and a table's columns as the database reports them (not case-folded).
    QStringList tableNames() const;
    QStringList columnNames(const QString& table) const;
    bool tableExists(const QString& table) const; // without regard to case

    // The underlying Qt connection, for the data layer's own checks. Throws 3704 when closed.
    QSqlDatabase database() const;

    // Makes a new local database file with a database password (empty: none), readable and
    // writable by its owner only. Fails with 58 (file already exists) rather than replace a file.
    static void CreateLocalDatabase(const QString& file, const QString& password);
    // Sets or changes the database password of an open local file; the old one must be given.
    void setLocalPassword(const QString& oldPassword, const QString& newPassword);
    // Starts checking a local file's database password on a worker thread, so that opening the
    // file later in this run does not wait for the whole check. Never fails: the open reports.
    static void checkLocalPasswordAhead(const QString& file, const QString& password);

private:
    friend class Recordset;
    friend class PreparedStatement;
    friend std::shared_ptr<detail::ConnectionState> detail::stateOf(const Connection&);
    std::shared_ptr<detail::ConnectionState> m_state;
};

// Rolls back on leaving the scope unless committed: every multi-row change in one transaction.
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection m_connection;
    bool m_done = false;
};

} // namespace rolvek
