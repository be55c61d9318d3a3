#include "platform/settings/SettingKeys.h"

#include "platform/settings/Registry.h"

#include <cmath>

namespace rolvek {

QString settingName(const SettingKey& key, const QString& item)
{
    const QString name = QString::fromLatin1(key.name);
    return name.contains("%1") ? name.arg(item) : name;
}

QString ReadSetting(const QString& appName, const SettingKey& key, const QString& item, const QString& defaultItem)
{
    const QString section = QString::fromLatin1(key.section);
    QString fallback = QString::fromLatin1(key.defaultValue);
    if (fallback.contains("%1"))
        fallback = fallback.arg(defaultItem);
    if (!key.formerSpelling)
        return GetSetting(appName, section, settingName(key, item), fallback);
    // Earlier versions wrote the key in another spelling, read where the key's own name holds nothing.
    const QString stored = GetSetting(appName, section, settingName(key, item));
    return stored.isEmpty() ? GetSetting(appName, section, QString::fromLatin1(key.formerSpelling), fallback) : stored;
}

double ReadSettingNumber(const QString& appName, const SettingKey& key, const QString& item)
{
    bool ok = false;
    const double value = ReadSetting(appName, key, item).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && value >= key.minimum && value <= key.maximum
               ? value
               : QString::fromLatin1(key.defaultValue).toDouble();
}

bool WriteSetting(const QString& appName, const SettingKey& key, const QString& value, const QString& item,
                  QString* why)
{
    return SaveSetting(appName, QString::fromLatin1(key.section), settingName(key, item), value, why);
}

bool WriteSettings(const QString& appName, const QList<std::pair<SettingKey, QString>>& values, QString* why)
{
    if (values.isEmpty())
        return true;
    const QString section = QString::fromLatin1(values.first().first.section);
    QList<std::pair<QString, QString>> named;
    for (const auto& [key, value] : values) {
        Q_ASSERT(section == QLatin1String(key.section));
        named.append({settingName(key), value});
    }
    return SaveSettings(appName, section, named, why);
}

} // namespace rolvek
