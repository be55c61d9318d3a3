#pragma once

#include "platform/RtError.h"

#include <QColor>
#include <QString>

#include <array>

namespace rolvek {

// Who the program is (filled by InitAppInfo at start-up).
inline QString AppFolder;   // the program folder, always ending in "/"
inline QString ExeName;     // the executable's base name
inline QString VersionText; // "4.03.0009"
inline QString ProgramTitle;
inline QString ExeFileDate; // "MM/DD/YYYY"
inline QString MakerWord;
inline std::array<QString, 6> CompanyLines; // lines 1..5 used

// Messages: the title of every box and part of every caption, the text being composed, the last result.
inline QString MsgTitle;
inline QString MsgText;
inline int RetVal = 0;

// Field colours, set once at start-up.
inline QColor ColorLocked;
inline QColor ColorEditable;
inline QColor ColorHighlight;

inline bool UseDefaultDb = false;
inline QString DefaultDbPassword;

// Appends one entry to the run log; never fails loudly.
void WriteLog(const QString& text);

// Reports an error nobody expected, offers the log and ends the program.
void ReportUnexpectedError(const QString& where, const RtError& error);

// Ends the program after the user chose not to go on (reason 2: no database).
void TerminateProgram(int reason);

// Closes every open file (the log among them) and every registered database.
void CloseAllDAO();

} // namespace rolvek
