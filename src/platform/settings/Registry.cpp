#include "platform/settings/Registry.h"

#include "platform/files/SafeFile.h"
#include "platform/settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSettings>
#include <QStringDecoder>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <time.h>

namespace rolvek {

namespace {

// A save holds the lock for milliseconds: one older than this was left by a copy that was killed
// before it could write its process number into it. A save waits a little longer than that for
// another copy's save of the same file.
constexpr int LockStaleMs = 10000;
constexpr int LockWaitMs = 15000;

// A registry key path as one section name; "/" would part it in QSettings' reading of the file.
QString machineSection(const QString& keyPath)
{
    QString path = keyPath;
    path.replace('\\', '/');
    path.replace('/', '%');
    return path;
}

// Where QSettings keeps a program's settings (the folder a test may have set), found without
// reading that file.
QString settingsFileOf(const QString& appName)
{
    const QString probe = QSettings(QSettings::IniFormat, QSettings::UserScope, "rolvek", ".where").fileName();
    return QFileInfo(probe).absolutePath() + "/" + (appName.isEmpty() ? QStringLiteral("rolvek") : appName) + ".ini";
}

QString machineFile()
{
    return settingsFileOf("machine");
}

// What tells one state of a settings file from the next: a save puts a new file in its place, a
// person's editor changes its time and mostly its size.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// Each settings file as last read or written, so a start that asks for many keys of a large file
// reads and parses it once: again only once it has changed.
struct ReadFile
{
    FileStamp stamp;
    SettingsFile file;
};

QMutex readFilesLock;
QHash<QString, ReadFile>& readFiles()
{
    static QHash<QString, ReadFile> files;
    return files;
}

// A file written within the clock's last tick may be written again without a new time or size: a
// file read is remembered only once it was last written a second or more before.
bool isSettled(const FileStamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - stamp.modified.tv_sec >= 2;
}

std::optional<SettingsFile> lastRead(const QString& path, const std::optional<FileStamp>& stamp)
{
    const QMutexLocker locker(&readFilesLock);
    const auto at = readFiles().constFind(path);
    if (!stamp || at == readFiles().cend() || !(at->stamp == *stamp))
        return std::nullopt;
    return at->file;
}

void rememberRead(const QString& path, const std::optional<FileStamp>& stamp, const SettingsFile& file)
{
    const QMutexLocker locker(&readFilesLock);
    if (stamp)
        readFiles().insert(path, {*stamp, file});
    else
        readFiles().remove(path);
}

// A file that is not there reads as an empty one. A save replaces the file in one rename, so a
// read finds the old file or the new one whole, never a part; the stamp is taken before the
// read, so a file changed meanwhile is read again next time.
SettingsFile readSettingsFile(const QString& path)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    if (std::optional<SettingsFile> known = lastRead(path, stamp))
        return *known;
    QFile file(path);
    const SettingsFile read = file.open(QIODevice::ReadOnly) ? SettingsFile::parse(file.readAll()) : SettingsFile();
    rememberRead(path, stamp && isSettled(*stamp) ? stamp : std::nullopt, read);
    return read;
}

// The lock between processes saving the same settings file: hidden, beside the file.
QString lockFileOf(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + "/." + info.fileName() + ".lock";
}

// The scratch folders an earlier version's save left beside the file when it was killed.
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

// The words of a save's failure: the settings file's name comes first in the box, this follows.
QString folderFailure(const QString& folder, const QString& systemText, bool full)
{
    if (full)
        return "The folder '" + folder + "' is full. Free some space there, then set it again.";
    return "The folder '" + folder + "' cannot be written (" + systemText + "). Correct that, then set it again.";
}

// Writes through SafeFile; on failure the words for it.
QString writeSettingsBytes(const QString& path, const QByteArray& bytes)
{
    SafeFile file(path);
    file.setFinalPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return folderFailure(QFileInfo(path).absolutePath(), file.errorString(),
                         file.error() == QFileDevice::ResourceError);
}

// The lock not taken: another copy holds it, or no file can be made in the folder, which a trial
// write (dropped again) explains.
QString lockFailure(const QLockFile& lock, const QString& path)
{
    if (lock.error() == QLockFile::LockFailedError)
        return "Another copy of the program kept the file locked. Set it again when it is done.";
    const QString folder = QFileInfo(path).absolutePath();
    SafeFile trial(lockFileOf(path));
    const QByteArray bytes(64, ' ');
    if (trial.open(QIODevice::WriteOnly) && trial.write(bytes) == bytes.size() && trial.complete()) {
        trial.cancelWriting();
        return folderFailure(folder, "no lock file can be made there", false);
    }
    return folderFailure(folder, trial.errorString(), trial.error() == QFileDevice::ResourceError);
}

// A file that no save of the program wrote: one that is not UTF-8 text, holds a NUL byte, or has a
// section name never closed (a save of an earlier version failed on it every time).
bool isUnreadableSettings(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return true;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && !trimmed.contains(u']'))
            return true;
    }
    return false;
}

// The first free name beside the file for keeping an unreadable one, never over an earlier one.
QString asideName(const QString& path)
{
    QString aside = path + ".unreadable";
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + ".unreadable-" + QString::number(n);
    return aside;
}

// With the file's lock held: an unreadable settings file (its bytes as read) is renamed aside, so
// it is kept for the user and the save begins a fresh one. The name it is kept under; empty when
// it stays.
QString keepUnreadableAside(const QString& path, const QByteArray& bytes)
{
    if (!isUnreadableSettings(bytes))
        return {};
    const QString aside = asideName(path);
    return QFile::rename(path, aside) ? aside : QString();
}

// Told once, by whoever renamed it, after the lock is let go: another copy's save need not wait
// for the user to read the box.
void tellKeptAside(const QString& path, const QString& aside)
{
    if (aside.isEmpty())
        return;
    const QString text =
        "The settings file '" + path + "' could not be read. It has been kept as '" + aside +
        "' and a new settings file begun.\r\n" +
        "Settings kept there (folders, serial ports, printer offsets) take their usual values until set again.";
    if (settingsNotice)
        settingsNotice(text);
    else
        qWarning("%s", qPrintable(text));
}

// One read of the file and one write of the changed whole through SafeFile, which replaces the
// file only once every byte is on the disk: a full disk leaves the settings as they were. The
// whole change holds the file's lock, so two copies of the program saving at once each build on
// the other's save. The settings hold the user's folders and connection: the file is readable by
// the user alone. On failure `why` says what stopped the save, in words for the user.
bool changeLockedSettingsFile(const QString& path, const std::function<void(SettingsFile&)>& change, QString* why,
                              QString* keptAside)
{
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(lockFileOf(path));
    lock.setStaleLockTime(LockStaleMs);
    if (!lock.tryLock(LockWaitMs))
        return fail(lockFailure(lock, path));
    removeScratchLeftovers(path);
    QFile old(path);
    QByteArray bytes;
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return fail("It cannot be read (" + old.errorString() + "). Correct its permission, then set it again.");
        bytes = old.readAll();
        old.close();
    }
    *keptAside = keepUnreadableAside(path, bytes);
    SettingsFile file = SettingsFile::parse(keptAside->isEmpty() ? bytes : QByteArray());
    change(file);
    const QString failure = writeSettingsBytes(path, file.bytes());
    if (!failure.isEmpty())
        return fail(failure);
    // Still under the lock: no other copy's save has come in between, and any later one puts a
    // file of its own in this one's place.
    rememberRead(path, stampOf(path), file);
    return true;
}

bool changeSettingsFile(const QString& path, const std::function<void(SettingsFile&)>& change, QString* why)
{
    QString keptAside;
    const bool changed = changeLockedSettingsFile(path, change, why, &keptAside);
    tellKeptAside(path, keptAside);
    return changed;
}

} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    return readSettingsFile(settingsFileOf(appName)).value(section, key).value_or(defaultValue);
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value, QString* why)
{
    return SaveSettings(appName, section, {{key, value}}, why);
}

bool SaveSettings(const QString& appName, const QString& section, const QList<std::pair<QString, QString>>& values,
                  QString* why)
{
    return changeSettingsFile(
        settingsFileOf(appName),
        [&](SettingsFile& file) {
            for (const auto& [key, value] : values)
                file.setValue(section, key, value);
        },
        why);
}

bool DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    return changeSettingsFile(
        settingsFileOf(appName), [&](SettingsFile& file) { file.remove(section, key); }, nullptr);
}

QString SettingsFileName(const QString& appName)
{
    return settingsFileOf(appName);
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

void KeepUnreadableSettingsAside(const QString& appName)
{
    const QString path = SettingsFileName(appName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !isUnreadableSettings(file.readAll()))
        return;
    file.close();
    // A copy saving now finds it and keeps it aside itself.
    QLockFile lock(lockFileOf(path));
    lock.setStaleLockTime(LockStaleMs);
    if (!lock.tryLock(0) || !file.open(QIODevice::ReadOnly))
        return;
    const QString aside = keepUnreadableAside(path, file.readAll());
    if (!aside.isEmpty())
        writeSettingsBytes(path, {});
    lock.unlock();
    tellKeptAside(path, aside);
}

namespace MachineRegistry {

bool read(const QString& keyPath, const QString& valueName, QString* value)
{
    const std::optional<QString> stored = readSettingsFile(machineFile()).value(machineSection(keyPath), valueName);
    if (!stored)
        return false;
    *value = *stored;
    return true;
}

bool write(const QString& keyPath, const QString& valueName, const QString& value)
{
    return changeSettingsFile(
        machineFile(), [&](SettingsFile& file) { file.setValue(machineSection(keyPath), valueName, value); }, nullptr);
}

} // namespace MachineRegistry

} // namespace rolvek
