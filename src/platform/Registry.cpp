#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <unistd.h>

namespace rolvek {

namespace {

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

// The settings hold the user's folders and connection: readable by the user alone. The file is
// made private before the first value is written, and stays so after every save.
void makePrivate(const QSettings& s)
{
    const QString path = s.fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    return programSettings(appName).value(settingsKey(section, key), defaultValue).toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    QSettings s = programSettings(appName);
    makePrivate(s);
    s.setValue(settingsKey(section, key), value);
    s.sync();
    makePrivate(s);
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    QSettings s = programSettings(appName);
    makePrivate(s);
    s.remove(settingsKey(section, key));
    s.sync();
    makePrivate(s);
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
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "rolvek", "machine");
    makePrivate(s);
    s.setValue(machineKey(keyPath, valueName), value);
    s.sync();
    makePrivate(s);
    return s.status() == QSettings::NoError;
}

} // namespace MachineRegistry

} // namespace rolvek
