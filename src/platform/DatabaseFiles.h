#pragma once

#include <QString>

namespace rolvek {

// The journal files a database keeps beside its main file ("<name>-wal", "-shm", "-journal"),
// whatever the main file is called.
bool isDatabaseCompanion(const QString& fileName);

// True when the file begins as an SQLite or a Jet/ACE database does, whatever its name.
bool looksLikeDatabase(const QString& path);

// A database or a companion: a file no update may replace or copy.
bool isDatabaseFile(const QString& path);

} // namespace rolvek
