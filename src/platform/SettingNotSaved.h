#pragma once

#include <QString>

namespace rolvek {

// Tells the user that a setting could not be saved (SaveSetting returned false), and where.
void TellSettingNotSaved(const QString& appName);

} // namespace rolvek
