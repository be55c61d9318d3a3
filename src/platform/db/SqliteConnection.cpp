#include "platform/db/SqliteConnection.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/LocalFile.h"
#include "platform/db/NameCollation.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlErrors.h"

#include <QSqlQuery>

namespace rolvek {

namespace {

DbError onlyReadable(const QString& file)
{
    return DbError(Err::CannotUpdateReadOnly,
                   QString("The database file '%1' can only be read: you need permission to change it "
                           "(and the files beside it whose names end in -wal and -shm).")
                       .arg(file));
}

} // namespace

namespace detail {

void execPragma(QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery q(db);
    // A full or read-only disk refuses the log files the pragmas make: told as what it is.
    if (!q.exec(pragma))
        throw withSystemCause(mapSqlError(q.lastError(), true, {}), db);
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
    // A malformed file (a copy taken while another program wrote it, say) opens and takes writes
    // as if sound; nothing is read from or saved into it.
    checkPagesSound(s.db);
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
using detail::execPragma;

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

} // namespace rolvek
