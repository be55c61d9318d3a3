#include "common/InstallSettings.h"

#include "common/ProgramIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace rolvek {

QString installSettingsFile()
{
    return program().AppFolder + "Installation.ini";
}

bool installSettingsReadable()
{
    QFile file(installSettingsFile());
    return QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
}

QString InstallSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    const QSettings settings(installSettingsFile(), QSettings::IniFormat);
    const QVariant value = settings.value(section + "/" + key, defaultValue);
    // An unquoted value with commas reads as a list; the installation means the whole line.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(", ") : value.toString();
}

} // namespace rolvek
