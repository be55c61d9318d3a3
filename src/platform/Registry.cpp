#include "platform/Registry.h"

#include "platform/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace rolvek {

namespace {

// A save holds the lock for milliseconds: one older than this was left by a copy that was killed
// before it could write its process number into it. A save waits a little longer than that for
// another copy's save of the same file.
constexpr int LockStaleMs = 10000;
constexpr int LockWaitMs = 15000;

// QSettings keeps a parsed copy of a file while its size and time stay: a rewrite of the same size
// within the same millisecond gets a later time, so the next reader sees the new values.
void keepApartFromCachedCopy(const QString& path, const QDateTime& before, qint64 sizeBefore)
{
    const QFileInfo now(path);
    if (now.size() != sizeBefore || now.lastModified() != before)
        return;
    const qint64 ms = before.toMSecsSinceEpoch() + 1;
    const struct timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

QString settingsKey(const QString& section, const QString& key)
{
    return section + "/" + key;
}

QString machineKey(const QString& keyPath, const QString& valueName)
{
    QString path = keyPath;
    path.replace('\\', '/');
    // QSettings treats "/" as its own separator; keep the whole path as one group name.
    path.replace('/', '%');
    return path + "/" + valueName;
}

QSettings programSettings(const QString& appName)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "rolvek", appName.isEmpty() ? "rolvek" : appName);
}

// The lock between processes saving the same settings file: hidden, beside the file.
QString lockFileOf(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + "/." + info.fileName() + ".lock";
}

// The scratch folders an earlier save left beside the file when it was killed.
QStringList scratchLeftovers(const QString& path)
{
    return QFileInfo(path).absoluteDir().entryList({".settings-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Only called with the file's lock held, so no save is using one.
void removeScratchLeftovers(const QString& path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    for (const QString& name : scratchLeftovers(path))
        QDir(folder.filePath(name)).removeRecursively();
}

// QSettings writes through QSaveFile, which can leave a cut file after a full disk and still say
// all went well. So the change is made on a scratch copy, read back under another name (QSettings
// keeps what it wrote in memory), and only a copy that holds every value replaces the file,
// through SafeFile. The scratch lies in the temporary folder, where a save that is killed leaves
// nothing in the user's settings folder. The whole change, from reading the file to replacing
// it, holds the file's lock: two copies of the program saving at once each build on the other's
// save. The settings hold the user's folders and connection: the file is readable by the user alone.
bool changeSettingsFile(const QString& path, const std::function<void(QSettings&)>& change)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QLockFile lock(lockFileOf(path));
    lock.setStaleLockTime(LockStaleMs);
    if (!lock.tryLock(LockWaitMs))
        return false;
    removeScratchLeftovers(path);
    QFile old(path);
    if (old.exists() && !old.open(QIODevice::ReadOnly))
        return false;
    const QTemporaryDir scratch(QDir::tempPath() + "/rolvek-settings-XXXXXX");
    const QString copy = scratch.filePath("changed.ini");
    const QString readBack = scratch.filePath("read.ini");
    if (!scratch.isValid() || !writeFileSafely(copy, old.isOpen() ? old.readAll() : QByteArray()))
        return false;
    QVariantMap expected;
    {
        QSettings s(copy, QSettings::IniFormat);
        change(s);
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
        for (const QString& key : s.allKeys())
            expected.insert(key, s.value(key));
    }
    if (!QFile::rename(copy, readBack))
        return false;
    const QSettings written(readBack, QSettings::IniFormat);
    QVariantMap found;
    for (const QString& key : written.allKeys())
        found.insert(key, written.value(key));
    if (written.status() != QSettings::NoError || found != expected)
        return false;
    QFile bytes(readBack);
    if (!bytes.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo current(path);
    const QDateTime before = current.lastModified();
    const qint64 sizeBefore = current.exists() ? current.size() : -1;
    if (!writeFileSafely(path, bytes.readAll(), nullptr, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    keepApartFromCachedCopy(path, before, sizeBefore);
    return true;
}

} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    return programSettings(appName).value(settingsKey(section, key), defaultValue).toString();
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    return changeSettingsFile(programSettings(appName).fileName(),
                              [&](QSettings& s) { s.setValue(settingsKey(section, key), value); });
}

bool DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    return changeSettingsFile(programSettings(appName).fileName(),
                              [&](QSettings& s) { s.remove(settingsKey(section, key)); });
}

QString SettingsFileName(const QString& appName)
{
    return programSettings(appName).fileName();
}

void ClearSettingsLeftovers(const QString& appName)
{
    const QString path = SettingsFileName(appName);
    // Taking the lock writes and syncs a file: a start that finds nothing to clear leaves it be.
    if (scratchLeftovers(path).isEmpty())
        return;
    // The start does not wait: a copy saving now, or the next save, clears them.
    QLockFile lock(lockFileOf(path));
    lock.setStaleLockTime(LockStaleMs);
    if (lock.tryLock(0))
        removeScratchLeftovers(path);
}

namespace MachineRegistry {

bool read(const QString& keyPath, const QString& valueName, QString* value)
{
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, "rolvek", "machine");
    const QVariant v = s.value(machineKey(keyPath, valueName));
    if (!v.isValid())
        return false;
    *value = v.toString();
    return true;
}

bool write(const QString& keyPath, const QString& valueName, const QString& value)
{
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, "rolvek", "machine");
    return changeSettingsFile(s.fileName(), [&](QSettings& m) { m.setValue(machineKey(keyPath, valueName), value); });
}

} // namespace MachineRegistry

} // namespace rolvek
