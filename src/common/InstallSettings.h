#pragma once

#include <QString>

namespace rolvek {

// A value that comes with the installation (Installation.ini in the program folder):
// passwords, the company text and address block, web defaults.
QString InstallSetting(const QString& section, const QString& key, const QString& defaultValue = {});

// The installation's settings file, and whether it is there to be read.
QString installSettingsFile();
bool installSettingsReadable();

} // namespace rolvek
