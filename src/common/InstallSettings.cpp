#include "common/InstallSettings.h"

#include "common/CommonRoutines.h"

#include <QSettings>

namespace rolvek {

QString InstallSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    const QSettings settings(AppFolder + "Installation.ini", QSettings::IniFormat);
    const QVariant value = settings.value(section + "/" + key, defaultValue);
    // An unquoted value with commas reads as a list; the installation means the whole line.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(", ") : value.toString();
}

} // namespace rolvek
