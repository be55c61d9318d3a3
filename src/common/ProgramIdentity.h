#pragma once

#include <QString>

#include <array>

namespace rolvek {

// Who the program is (filled by InitAppInfo at start-up).
inline QString AppFolder;   // the program folder, always ending in "/"
inline QString ExeName;     // the executable's base name
inline QString VersionText; // "4.03.0009"
inline QString ProgramTitle;
inline QString ExeFileDate; // "MM/DD/YYYY"

// Its maker, from the installation's company text (ParseCompanyName).
inline QString MakerWord;
inline std::array<QString, 6> CompanyLines; // lines 1..5 used

} // namespace rolvek
