#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

struct sqlite3;

namespace rolvek::detail {

// The collation that sorts text as a person reads it: in the user's language, without regard to
// case or accents ("Aaron" before "ALLCAPS", "Ábrahám" among the A's). Servers get the same order
// from their tables' Unicode collation.
inline constexpr const char* NameCollation = "rolvek_names";

// The collation's order of two names: negative, zero (the same text) or positive.
int compareNames(QStringView a, QStringView b);

// Registers the collation on an open SQLite connection.
void registerNameCollation(const QSqlDatabase& db);
void registerNameCollation(sqlite3* handle);

// The SQLite statement with the collation on every plain column its ORDER BY sorts by that names
// none; numbers sort as numbers whatever the collation.
QString withNameCollation(const QString& sqliteSql);

} // namespace rolvek::detail
