#pragma once

#include "platform/RtError.h"

#include <QString>

namespace rolvek {

// Reports an error nobody expected, offers the log and ends the program.
void ReportUnexpectedError(const QString& where, const RtError& error);

// Ends the program after the user chose not to go on (reason 2: no database).
void TerminateProgram(int reason);

// Closes every open file (the log among them) and every database the shell handed over.
void CloseAllDAO();

// Unloads every window before the program ends.
void unloadAllFormsForExit();

} // namespace rolvek
