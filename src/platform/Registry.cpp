#include "platform/Registry.h"

#include <QSettings>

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

} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    return programSettings(appName).value(settingsKey(section, key), defaultValue).toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    QSettings s = programSettings(appName);
    s.setValue(settingsKey(section, key), value);
    s.sync();
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    QSettings s = programSettings(appName);
    s.remove(settingsKey(section, key));
    s.sync();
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
    s.setValue(machineKey(keyPath, valueName), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace MachineRegistry

} // namespace rolvek
