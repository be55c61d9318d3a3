#include "platform/Registry.h"

#include "platform/MsgBox.h"
#include "platform/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <functional>
#include <optional>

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

// The words of a save's failure: the settings file's name comes first in the box, this follows.
QString folderFailure(const QString& what, const QString& folder, const QString& systemText, bool full)
{
    if (full)
        return what + " '" + folder + "' is full. Free some space there, then set it again.";
    return what + " '" + folder + "' cannot be written (" + systemText + "). Correct that, then set it again.";
}

// Writes through SafeFile; on failure the words for it, naming `folder` as `what`.
QString writeSettingsBytes(const QString& path, const QByteArray& bytes, const QString& what, const QString& folder,
                           std::optional<QFileDevice::Permissions> permissions = std::nullopt)
{
    SafeFile file(path);
    if (permissions)
        file.setFinalPermissions(*permissions);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return folderFailure(what, folder, file.errorString(), file.error() == QFileDevice::ResourceError);
}

QString lockFailure(const QLockFile& lock, const QString& path)
{
    if (lock.error() == QLockFile::LockFailedError)
        return "Another copy of the program kept the file locked. Set it again when it is done.";
    return folderFailure("The folder", QFileInfo(path).absolutePath(), "no permission to make a file there", false);
}

// A file that no save of the program wrote: one that is not UTF-8 text, holds a NUL byte, or has a
// section name never closed (QSettings then fails every save on it). Read here, not through
// QSettings, which keeps the first parse of a file and its status for as long as the file stays.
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

// With the file's lock held: an unreadable settings file is renamed aside, so it is kept for the
// user and the next save begins a fresh one. The name it is kept under; empty when it stays.
QString keepUnreadableAside(const QString& path)
{
    QFile old(path);
    if (!old.exists() || !old.open(QIODevice::ReadOnly))
        return {};
    if (!isUnreadableSettings(old.readAll()))
        return {};
    old.close();
    const QString aside = asideName(path);
    return QFile::rename(path, aside) ? aside : QString();
}

// Told once, by whoever renamed it, after the lock is let go: another copy's save need not wait
// for the user to read the box.
void tellKeptAside(const QString& path, const QString& aside)
{
    if (aside.isEmpty())
        return;
    MsgBox("The settings file '" + path + "' could not be read. It has been kept as '" + aside +
               "' and a new settings file begun.\r\n" +
               "Settings kept there (folders, serial ports, printer offsets) take their usual values until set again.",
           vbOKOnly | vbExclamation);
}

// QSettings writes through QSaveFile, which can leave a cut file after a full disk and still say
// all went well. So the change is made on a scratch copy, read back under another name (QSettings
// keeps what it wrote in memory), and only a copy that holds every value replaces the file,
// through SafeFile. The scratch lies in the temporary folder, where a save that is killed leaves
// nothing in the user's settings folder. The whole change, from reading the file to replacing
// it, holds the file's lock: two copies of the program saving at once each build on the other's
// save. The settings hold the user's folders and connection: the file is readable by the user alone.
// On failure `why` says what stopped the save, in words for the user.
bool changeLockedSettingsFile(const QString& path, const std::function<void(QSettings&)>& change, QString* why,
                              QString* keptAside)
{
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QLockFile lock(lockFileOf(path));
    lock.setStaleLockTime(LockStaleMs);
    if (!lock.tryLock(LockWaitMs))
        return fail(lockFailure(lock, path));
    removeScratchLeftovers(path);
    *keptAside = keepUnreadableAside(path);
    QFile old(path);
    if (old.exists() && !old.open(QIODevice::ReadOnly))
        return fail("It cannot be read (" + old.errorString() + "). Correct its permission, then set it again.");
    // As the environment names it: QDir::tempPath() is empty for a folder that does not exist.
    const QString named = qEnvironmentVariable("TMPDIR");
    const QString temporary = named.isEmpty() ? QStringLiteral("/tmp") : QDir::cleanPath(named);
    if (!QFileInfo(temporary).isDir())
        return fail("The temporary folder '" + temporary + "' does not exist. Make it, then set it again.");
    const QTemporaryDir scratch(temporary + "/rolvek-settings-XXXXXX");
    if (!scratch.isValid())
        return fail(folderFailure("The temporary folder", temporary, scratch.errorString(), false));
    const QString copy = scratch.filePath("changed.ini");
    const QString readBack = scratch.filePath("read.ini");
    QString failure =
        writeSettingsBytes(copy, old.isOpen() ? old.readAll() : QByteArray(), "The temporary folder", temporary);
    if (!failure.isEmpty())
        return fail(failure);
    // In a folder just made, a write QSettings cannot make or that does not read back is a full disk.
    const QString tempFull = folderFailure("The temporary folder", temporary, {}, true);
    QVariantMap expected;
    {
        QSettings s(copy, QSettings::IniFormat);
        change(s);
        s.sync();
        if (s.status() != QSettings::NoError)
            return fail(tempFull);
        for (const QString& key : s.allKeys())
            expected.insert(key, s.value(key));
    }
    if (!QFile::rename(copy, readBack))
        return fail(tempFull);
    const QSettings written(readBack, QSettings::IniFormat);
    QVariantMap found;
    for (const QString& key : written.allKeys())
        found.insert(key, written.value(key));
    QFile bytes(readBack);
    if (written.status() != QSettings::NoError || found != expected || !bytes.open(QIODevice::ReadOnly))
        return fail(tempFull);
    const QFileInfo current(path);
    const QDateTime before = current.lastModified();
    const qint64 sizeBefore = current.exists() ? current.size() : -1;
    failure = writeSettingsBytes(path, bytes.readAll(), "The folder", info.absolutePath(),
                                 QFile::ReadOwner | QFile::WriteOwner);
    if (!failure.isEmpty())
        return fail(failure);
    keepApartFromCachedCopy(path, before, sizeBefore);
    return true;
}

bool changeSettingsFile(const QString& path, const std::function<void(QSettings&)>& change, QString* why)
{
    QString keptAside;
    const bool changed = changeLockedSettingsFile(path, change, why, &keptAside);
    tellKeptAside(path, keptAside);
    return changed;
}

} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    return programSettings(appName).value(settingsKey(section, key), defaultValue).toString();
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value, QString* why)
{
    return SaveSettings(appName, section, {{key, value}}, why);
}

bool SaveSettings(const QString& appName, const QString& section, const QList<std::pair<QString, QString>>& values,
                  QString* why)
{
    return changeSettingsFile(
        programSettings(appName).fileName(),
        [&](QSettings& s) {
            for (const auto& [key, value] : values)
                s.setValue(settingsKey(section, key), value);
        },
        why);
}

bool DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    return changeSettingsFile(
        programSettings(appName).fileName(), [&](QSettings& s) { s.remove(settingsKey(section, key)); }, nullptr);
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

void KeepUnreadableSettingsAside(const QString& appName)
{
    const QString path = SettingsFileName(appName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !isUnreadableSettings(file.readAll()))
        return;
    QLockFile lock(lockFileOf(path));
    lock.setStaleLockTime(LockStaleMs);
    // A copy saving now finds it and keeps it aside itself.
    if (!lock.tryLock(0))
        return;
    const QString aside = keepUnreadableAside(path);
    if (!aside.isEmpty())
        writeSettingsBytes(path, {}, {}, {}, QFile::ReadOwner | QFile::WriteOwner);
    lock.unlock();
    tellKeptAside(path, aside);
}

void TellSettingNotSaved(const QString& appName, const QString& why)
{
    MsgBox("The setting could not be saved in the settings file '" + SettingsFileName(appName) + "'.\r\n" + why,
           vbOKOnly | vbExclamation);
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
    return changeSettingsFile(
        s.fileName(), [&](QSettings& m) { m.setValue(machineKey(keyPath, valueName), value); }, nullptr);
}

} // namespace MachineRegistry

} // namespace rolvek
