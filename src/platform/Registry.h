#pragma once

#include <QString>

namespace rolvek {

// The per-user program-settings store: application name, section, key. A save that cannot be
// written in full (a full disk, a folder without rights) returns false and leaves the stored
// settings as they were.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});
bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
bool DeleteSetting(const QString& appName, const QString& section, const QString& key);

// The machine part: a key path ("SOFTWARE\Maker\Program\1.00.0001") and a value name.
// Reading never asks for write rights; values written per user are found before the machine-wide ones.
namespace MachineRegistry {
bool read(const QString& keyPath, const QString& valueName, QString* value);
bool write(const QString& keyPath, const QString& valueName, const QString& value);
} // namespace MachineRegistry

} // namespace rolvek
