#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace rolvek::test {

// A folder with little room left, to see how a writer meets a full disk. A tmpfs the test mounts
// where mounting is allowed (as root), else the preloaded fault-injecting library (see
// rolvek_preload_diskfull), which cuts writes under the folder short and then fails them with
// ENOSPC. The limit counts from leaveFree() on, so the old files are put there first.
class SmallDisk
{
public:
    enum Kind { Injected, Tmpfs };
    explicit SmallDisk(Kind wanted = Injected);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // What the folder really is: a tmpfs that cannot be mounted falls back to the injected one.
    Kind kind() const { return m_kind; }
    QString kindName() const { return m_kind == Tmpfs ? "tmpfs" : "injected"; }
    bool isValid() const;
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return path() + "/" + name; }

    // From now on only about `bytes` more fit (tmpfs counts whole pages); with `failSync` every
    // fsync of a file there fails (injected only).
    void leaveFree(qint64 bytes, bool failSync = false);
    // Room again, as on an empty disk.
    void lift();
    // For a child process that must meet the same limit (it inherits the preloaded library).
    QProcessEnvironment environment() const;

    // The room to leave for a file of `needed` bytes: that share of it (on a tmpfs in whole pages,
    // rounded down); a share below 0 is just too little, a byte (a tmpfs page) short.
    qint64 roomFor(qint64 needed, double share) const;

    // The fault-injecting library is loaded into this process.
    static bool injectionLoaded();
    // The columns "kind" (int) and "share" (double) and a row for each kind of disk at several
    // shares of what a write needs: none, a quarter, a half, 90 %, just short, and room to spare.
    static void addRoomRows();
    // The kind of disk of the current row of addRoomRows(), and the room that row leaves.
    static Kind rowKind();
    qint64 rowRoomFor(qint64 needed) const;
    // Why isValid() fails, for the check of a test that needs the disk.
    static constexpr const char* NotReady = "the fault-injecting library is not preloaded: run the test through ctest";

private:
    QTemporaryDir m_dir;
    Kind m_kind = Injected;
    qint64 m_free = -1;
    bool m_failSync = false;
};

} // namespace rolvek::test
