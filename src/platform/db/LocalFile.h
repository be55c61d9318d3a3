#pragma once

#include "platform/db/DbError.h"

#include <QSqlDatabase>
#include <QString>

namespace rolvek::detail {

// Throws 3024 when the file is missing, 3343 when it is not a whole SQLite database (empty,
// truncated, another kind of file). Reads only, through SQLite, so a connection of this process
// on the file keeps its locks; the file is never changed.
void checkLocalDatabaseFile(const QString& file);

// The database password of a local file: a salted PBKDF2 hash in a table of our own. A file
// without one opens with any password, as Jet's files do.
bool passwordMatches(const QSqlDatabase& db, const QString& password);
// Starts the slow part of checking a file's password on a worker thread; passwordMatches on the
// same file waits for it rather than deriving again. A file that is missing or not a whole
// database is left alone, for the open to report.
void checkPasswordAhead(const QString& file, const QString& password);
void storePassword(QSqlDatabase& db, const QString& password);
bool isPasswordTable(const QString& table);
// True when the file holds a table of one of the names (without regard to case).
bool holdsAnyTable(const QSqlDatabase& db, const QStringList& tables);

// 3049 when SQLite's own check of the file's pages (every b-tree, without matching the indexes to
// their tables) finds damage that a read of the schema alone would not: a file can open, and take
// writes, with pages that are no part of a sound database.
void checkPagesSound(const QSqlDatabase& db);

// False when the connection on the file can only read it: the file, or a log file beside it,
// may not be written by this user (or lies on a disk mounted read-only).
bool isWritableDatabase(const QSqlDatabase& db, const QString& file);

// False when this user may not write the file (or it lies on a disk mounted read-only).
bool mayWriteFile(const QString& file);

// 3027 naming the file and its folder when the folder may not be written: a change makes files
// beside the database (its journal, -wal and -shm), which such a folder refuses.
void checkFolderWritable(const QString& file);

// Whether the file at the connection's path is no longer the one it holds open: moved away,
// deleted, or another file moved over it (SQLite's own check, by the file's identity).
bool fileHasMoved(const QSqlDatabase& db);
// Copies what the connection's log (-wal) holds into the file it has open and empties the log,
// without waiting for another user's reader. A log left beside a path is played into whatever
// file lies there at its next opening, which damages a different database moved there.
// Gives SQLite's result of the checkpoint (SQLITE_OK, SQLITE_BUSY while a reader holds it, ...).
int emptyLog(const QSqlDatabase& db, int lockWait);
// Whether SQLite's result code says the file is malformed or no database (SQLITE_CORRUPT, SQLITE_NOTADB).
bool isDamageCode(int sqliteCode);
// A write failure of the file as the system gave it: a disk turned read-only (EROFS) is 3027, a
// file or folder the user may not write 70, no room 61; any other error as it is.
DbError withSystemCause(DbError error, const QSqlDatabase& db);
// What the file at the path is as the system sees it (its identity, size and times), to tell
// whether anyone wrote it since; empty when there is no file.
QByteArray fileStamp(const QString& file);

// The name a connection opens a local file by: mode=rw never creates a missing file, unlike a plain open.
QString localFileUri(const QString& file, bool readOnly);

// Creates an empty file readable and writable by its owner only; fails when it exists.
void createPrivateFile(const QString& file);

} // namespace rolvek::detail
