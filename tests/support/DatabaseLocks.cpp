#include "DatabaseLocks.h"

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rolvek::test {

namespace {

// SQLite's lock bytes (os_unix.c): the shared range after the pending and reserved bytes, and the
// dead-man byte after the eight lock slots of the "-shm".
constexpr off_t PendingByte = 0x40000000;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;
constexpr off_t ShmDeadMan = 120 + 8;

} // namespace

pid_t lockHolder(const QString& file, off_t start, off_t length)
{
    const QByteArray path = QFile::encodeName(file);
    int answer[2];
    if (::pipe(answer) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe after a fork of a program with threads.
        struct flock query
        {
        };
        query.l_type = F_WRLCK;
        query.l_whence = SEEK_SET;
        query.l_start = start;
        query.l_len = length;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        pid_t holder = -1;
        if (fd >= 0 && ::fcntl(fd, F_GETLK, &query) == 0)
            holder = query.l_type == F_UNLCK ? 0 : query.l_pid;
        [[maybe_unused]] const ssize_t written = ::write(answer[1], &holder, sizeof holder);
        ::_exit(0);
    }
    ::close(answer[1]);
    pid_t holder = -1;
    if (child < 0 || ::read(answer[0], &holder, sizeof holder) != ssize_t(sizeof holder))
        holder = -1;
    ::close(answer[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return holder;
}

pid_t sqliteSharedLockHolder(const QString& databaseFile)
{
    return lockHolder(databaseFile, SharedFirst, SharedSize);
}

pid_t sqliteShmLockHolder(const QString& databaseFile)
{
    return lockHolder(databaseFile + "-shm", ShmDeadMan, 1);
}

QString missingSqliteLocks(const QString& databaseFile)
{
    const pid_t us = ::getpid();
    QStringList missing;
    if (const pid_t holder = sqliteSharedLockHolder(databaseFile); holder != us)
        missing << QString("the database file's shared lock is held by %1, not %2").arg(holder).arg(us);
    if (const pid_t holder = sqliteShmLockHolder(databaseFile); holder != us)
        missing << QString("the -shm lock is held by %1, not %2").arg(holder).arg(us);
    return missing.join("; ");
}

} // namespace rolvek::test
