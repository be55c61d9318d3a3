#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace rolvek {

// The per-user program-settings store: application name, section, key. A save that cannot be
// written in full (a full disk, a folder without rights) returns false and leaves the stored
// settings as they were. Saves of several processes to one file queue: each rereads the file and
// changes only its own key.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// On failure `why`, when given, says what stopped the save in words for the user.
bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value,
                 QString* why = nullptr);
// Several keys of one section in one change of the file: one failure, told once.
bool SaveSettings(const QString& appName, const QString& section, const QList<std::pair<QString, QString>>& values,
                  QString* why = nullptr);
bool DeleteSetting(const QString& appName, const QString& section, const QString& key);
// Where the application's settings are kept.
QString SettingsFileName(const QString& appName);
// Removes what saves of an earlier run left beside the settings file when they were killed.
void ClearSettingsLeftovers(const QString& appName);
// A settings file that cannot be read is renamed aside beside it, told once, and a fresh one
// begun; a file that reads leaves this untouched.
void KeepUnreadableSettingsAside(const QString& appName);
// How the settings store tells the user what it met on its own (a file it kept aside): the windows
// part fills it at start-up (registerSettingsNotice), and without it the text goes to the warnings.
inline std::function<void(const QString& text)> settingsNotice;

// The machine part: a key path ("SOFTWARE\Maker\Program\1.00.0001") and a value name.
// Reading never asks for write rights; values written per user are found before the machine-wide ones.
namespace MachineRegistry {
bool read(const QString& keyPath, const QString& valueName, QString* value);
bool write(const QString& keyPath, const QString& valueName, const QString& value);
} // namespace MachineRegistry

} // namespace rolvek
