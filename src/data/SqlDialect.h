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

} // namespace rolvek
