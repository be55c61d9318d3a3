#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A local database file: SQLite behind the Jet connection strings. Beside these two, the local file's
// part of Connection (OpenLocal, CreateLocalDatabase, the database password) and of its state (a file
// found moved or replaced under it) is defined with them.

namespace rolvek::detail {

struct ConnectionState;

// Opens the state's local file on its handle and makes sure it is the database wanted: a database
// at all, the password, one of the expected tables, writable unless opened for reading.
void openLocalHandle(ConnectionState& s, const QString& password, const QStringList& expectedTables);
// The same without telling a folder that may not be written from the file's own refusal.
void openLocalFile(ConnectionState& s, const QString& password, const QStringList& expectedTables);

// Runs a pragma on a local file; a full or read-only disk that refuses it is told as what it is.
void execPragma(QSqlDatabase& db, const QString& pragma);

} // namespace rolvek::detail
