#pragma once

#include <QString>

namespace rolvek {

// Tells the user that a setting could not be saved (SaveSetting returned false), where, and `why`.
void TellSettingNotSaved(const QString& appName, const QString& why);

// The settings store's own notices (a settings file kept aside) shown as message boxes.
void registerSettingsNotice();

} // namespace rolvek
