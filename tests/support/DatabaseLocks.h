#pragma once

// Whether this process still holds SQLite's lock on a database file, as another program sees it.
// An open connection in WAL mode keeps a shared lock on the database file's shared-lock bytes (510
// bytes from 2^30 + 2) and one on the dead-man byte of its "-shm"; a program closing its last
// connection takes an exclusive lock on those bytes of the database file before it checkpoints
// and deletes the log, so while ours is there the log stays. A process never sees its own locks
// through F_GETLK: a child process asks.

#include <QString>

#include <sys/types.h>

namespace rolvek::test {

// The process whose lock on the bytes a write lock would meet, 0 when none; -1 when the file
// cannot be asked.
pid_t lockHolder(const QString& file, off_t start, off_t length);

// The process holding the shared lock of an SQLite connection on the database file, 0 when none.
pid_t sqliteSharedLockHolder(const QString& databaseFile);
// The same for the dead-man byte of its "-shm".
pid_t sqliteShmLockHolder(const QString& databaseFile);

// Empty when this process holds both locks on the file, else what another program finds.
QString missingSqliteLocks(const QString& databaseFile);

} // namespace rolvek::test
