#pragma once

#include <QSqlDatabase>
#include <QString>

namespace rolvek::detail {

// Throws 3024 when the file is missing, 3343 when it is not a whole SQLite database (empty,
// truncated, another kind of file). Reads only; the file is never changed.
void checkLocalDatabaseFile(const QString& file);

// The database password of a local file: a salted PBKDF2 hash in a table of our own. A file
// without one opens with any password, as Jet's files do.
bool passwordMatches(const QSqlDatabase& db, const QString& password);
void storePassword(QSqlDatabase& db, const QString& password);
bool isPasswordTable(const QString& table);
// True when the file holds a table of one of the names (without regard to case).
bool holdsAnyTable(const QSqlDatabase& db, const QStringList& tables);

// Creates an empty file readable and writable by its owner only; fails when it exists.
void createPrivateFile(const QString& file);

} // namespace rolvek::detail
