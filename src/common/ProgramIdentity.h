#pragma once

#include <QString>

#include <array>

namespace rolvek {

// Who the program is (filled by InitAppInfo at start-up) and its maker, from the installation's
// company text (ParseCompanyName).
struct ProgramIdentity
{
    QString AppFolder;       // the program folder, always ending in "/"
    QString InstalledFolder; // where the installation's files come from; AppFolder unless installed
    QString ExeName;         // the executable's base name
    QString VersionText;     // "4.03.0009"
    QString ProgramTitle;
    QString ExeFileDate; // "MM/DD/YYYY"
    QString MakerWord;
    std::array<QString, 6> CompanyLines; // lines 1..5 used
};

// The one identity of the running program.
inline ProgramIdentity& program()
{
    static ProgramIdentity identity;
    return identity;
}

} // namespace rolvek
