#pragma once

#include <QString>

namespace rolvek {

// The per-user program-settings store: application name, section, key. A save that cannot be
// written in full (a full disk, a folder without rights) returns false and leaves the stored
// settings as they were. Saves of several processes to one file queue: each rereads the file and
// changes only its own key.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});
bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
bool DeleteSetting(const QString& appName, const QString& section, const QString& key);
// Where the application's settings are kept.
QString SettingsFileName(const QString& appName);
// Removes what saves of an earlier run left beside the settings file when they were killed.
void ClearSettingsLeftovers(const QString& appName);

// The machine part: a key path ("SOFTWARE\Maker\Program\1.00.0001") and a value name.
// Reading never asks for write rights; values written per user are found before the machine-wide ones.
namespace MachineRegistry {
bool read(const QString& keyPath, const QString& valueName, QString* value);
bool write(const QString& keyPath, const QString& valueName, const QString& value);
} // namespace MachineRegistry

} // namespace rolvek
