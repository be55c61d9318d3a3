#pragma once

#include <QString>

#include <optional>

namespace rolvek {

// The dialects of the contacts database: none named, Jet, SQL Server, Oracle, MySQL / MariaDB.
namespace SqlDialects {
constexpr short NoProvider = 1;
constexpr short Jet = 2;
constexpr short SqlServer = 3;
constexpr short Oracle = 4;
constexpr short MySql = 5;
} // namespace SqlDialects

struct SqlDialect
{
    short sqlType = 0;
    QString dateDelimStart;
    QString dateDelimEnd;
    QString wildcardAny;
};

// The dialect a connection string names; nothing when it names a provider or driver no rule knows.
std::optional<SqlDialect> dialectOfConnection(const QString& connectString);

// Sets the settings' dialect from their DataConnString. A provider no rule knows is fatal.
void SetSQLGlobals();

// The statement rewritten for the dialect; Jet and "no provider" statements come back unchanged.
QString cleanSqlFor(short sqlType, const QString& statement);
// The same for the dialect of the settings.
QString CleanSQL(const QString& statement);

// The ORDER BY of a list of contacts by name, in the dialect's own words: the last name, then the
// first, each without regard to case or accents and a Null name as a blank one; the exact texts
// break a tie of both, and the ID a tie of those, so the list has one order every time.
QString nameOrderFor(short sqlType);
// The same order over name expressions of the caller's (the names trimmed, as a list prints them).
QString nameOrderFor(short sqlType, const QString& last, const QString& first);
// The same for the current SqlType.
QString nameOrder();
// A text column as the name order compares it, for a LIKE on it that ignores case and accents as
// the order does (the server keeps the name key in its exact text).
QString nameTextFor(short sqlType, const QString& column);
QString nameText(const QString& column);

} // namespace rolvek
