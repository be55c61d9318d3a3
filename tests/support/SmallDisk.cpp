#include "SmallDisk.h"

#include <QByteArray>
#include <QtTest>

#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace rolvek::test {

namespace {

using SetFn = void (*)(const char*, long long, int);

SetFn injection()
{
    return reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, "rolvek_diskfull_set"));
}

constexpr qint64 TmpfsSize = 8 * 1024 * 1024;
constexpr qint64 PageSize = 4096;

bool mountTmpfs(const QString& path, qint64 size)
{
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
    return ::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
}

qint64 usedBytes(const QString& path)
{
    struct statvfs s
    {
    };
    if (::statvfs(path.toLocal8Bit().constData(), &s) != 0)
        return 0;
    return qint64(s.f_blocks - s.f_bfree) * qint64(s.f_frsize);
}

} // namespace

SmallDisk::SmallDisk(Kind wanted)
{
    if (wanted == Tmpfs && ::geteuid() == 0 && mountTmpfs(path(), TmpfsSize))
        m_kind = Tmpfs;
}

SmallDisk::~SmallDisk()
{
    lift();
    if (m_kind == Tmpfs)
        ::umount2(path().toLocal8Bit().constData(), MNT_DETACH);
}

bool SmallDisk::isValid() const
{
    return m_dir.isValid() && (m_kind == Tmpfs || injectionLoaded());
}

void SmallDisk::leaveFree(qint64 bytes, bool failSync)
{
    m_free = bytes;
    m_failSync = failSync;
    if (m_kind == Tmpfs) {
        const QByteArray options = "size=" + QByteArray::number(usedBytes(path()) + bytes);
        ::mount("tmpfs", path().toLocal8Bit().constData(), "tmpfs", MS_REMOUNT, options.constData());
    } else if (SetFn set = injection()) {
        set(path().toLocal8Bit().constData(), bytes, failSync ? 1 : 0);
    }
}

void SmallDisk::lift()
{
    m_free = -1;
    m_failSync = false;
    if (m_kind == Tmpfs) {
        const QByteArray options = "size=" + QByteArray::number(TmpfsSize);
        ::mount("tmpfs", path().toLocal8Bit().constData(), "tmpfs", MS_REMOUNT, options.constData());
    } else if (SetFn set = injection()) {
        set(nullptr, -1, 0);
    }
}

QProcessEnvironment SmallDisk::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (m_kind == Injected && m_free >= 0) {
        env.insert("ROLVEK_DISKFULL_DIR", path());
        env.insert("ROLVEK_DISKFULL_FREE", QString::number(m_free));
        env.insert("ROLVEK_DISKFULL_SYNC", m_failSync ? "1" : "0");
    }
    return env;
}

qint64 SmallDisk::roomFor(qint64 needed, double share) const
{
    const qint64 unit = m_kind == Tmpfs ? PageSize : 1;
    const qint64 whole = (needed + unit - 1) / unit * unit;
    if (share < 0)
        return whole - unit;
    return qint64(share * double(whole)) / unit * unit;
}

void SmallDisk::addRoomRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("share");
    for (const Kind kind : {Injected, Tmpfs}) {
        const char* name = kind == Tmpfs ? "tmpfs" : "injected";
        for (const double share : {0.0, 0.25, 0.5, 0.9, -1.0, 1.5})
            QTest::addRow("%s, %s", name, share < 0 ? "just short" : qPrintable(QString("%1 %").arg(int(share * 100))))
                << int(kind) << share;
    }
}

SmallDisk::Kind SmallDisk::rowKind()
{
    return Kind(*static_cast<int*>(QTest::qData("kind", qMetaTypeId<int>())));
}

qint64 SmallDisk::rowRoomFor(qint64 needed) const
{
    return roomFor(needed, *static_cast<double*>(QTest::qData("share", qMetaTypeId<double>())));
}

bool SmallDisk::injectionLoaded()
{
    return injection() != nullptr;
}

} // namespace rolvek::test
