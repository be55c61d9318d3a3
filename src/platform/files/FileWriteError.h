#pragma once

#include "platform/RtError.h"

#include <QString>

namespace rolvek {

class SafeFile;

// A file the program writes for the user that could not be written: disk full (61) when the device
// ran out of room, else a path/file access error (75); the text names the file and says why.
RtError fileWriteError(const SafeFile& file, const QString& fileName);

// Whether an error is one of those.
bool isFileWriteError(const RtError& error);

} // namespace rolvek
