#pragma once

#include <QByteArray>
#include <QString>

namespace rolvek {

// The journal files a database keeps beside its main file ("<name>-wal", "-shm", "-journal"),
// whatever the main file is called.
bool isDatabaseCompanion(const QString& fileName);

// True when the file begins as an SQLite or a Jet/ACE database does, whatever its name. Read
// through SQLite's file layer, so a connection of this process on the file keeps its locks.
bool looksLikeDatabase(const QString& path);

// A database or a companion: a file no update may replace or copy.
bool isDatabaseFile(const QString& path);

// True when the file is an SQLite database with its write-ahead log beside it: the main file
// alone then lacks what the log holds, and only SQLite reads the two together.
bool hasDatabaseLog(const QString& path);

// The whole SQLite database as a reader on a connection of its own sees it, with what its log
// holds, as the bytes of one file. False, with `why` saying why, when SQLite cannot read it.
bool readDatabaseSnapshot(const QString& path, QByteArray* bytes, QString* why = nullptr);

} // namespace rolvek
