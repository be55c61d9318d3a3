#include "data/SqlDialect.h"

#include "common/FatalError.h"
#include "data/ConnectString.h"
#include "data/modOpenControlDB.h"
#include "platform/RtError.h"
#include "platform/db/NameCollation.h"

#include <QRegularExpression>

namespace rolvek {

namespace {

// The MySQL forms of a month/day/year date and of the wildcard.
const SqlDialect MySqlDialect{SqlDialects::MySql, "STR_TO_DATE('", "','%m/%d/%Y')", "%"};
// The server's order of names as a person reads them, case and accents aside, and its exact order.
constexpr const char* MySqlNameCollation = "utf8mb4_unicode_ci";
constexpr const char* MySqlExactCollation = "utf8mb4_bin";

// A text in a collation of utf8mb4 whatever the character set of its column: a database made
// before may hold its names in latin1, where a utf8mb4 collation alone is refused.
QString mySqlTextIn(const QString& text, const char* collation)
{
    return "CONVERT(" + text + " USING utf8mb4) COLLATE " + collation;
}

QString mySqlNameText(const QString& text)
{
    return mySqlTextIn(text, MySqlNameCollation);
}

QString mySqlExactText(const QString& text)
{
    return mySqlTextIn(text, MySqlExactCollation);
}

QString replaceWholeWord(QString s, const QString& word, const QString& by)
{
    const QRegularExpression re("\\b" + word + "\\b", QRegularExpression::CaseInsensitiveOption);
    return s.replace(re, by);
}

QString replaceBooleans(QString s, const QString& trueText, const QString& falseText)
{
    s = replaceWholeWord(std::move(s), "true", trueText);
    return replaceWholeWord(std::move(s), "false", falseText);
}

// Applies a rewrite to the text outside single-quoted literals only.
template <typename Rewrite> QString outsideLiterals(const QString& s, Rewrite rewrite)
{
    QString result;
    qsizetype from = 0;
    while (from < s.size()) {
        const qsizetype open = s.indexOf('\'', from);
        if (open < 0)
            break;
        qsizetype close = s.indexOf('\'', open + 1);
        // A doubled quote stays inside the literal.
        while (close >= 0 && close + 1 < s.size() && s[close + 1] == '\'')
            close = s.indexOf('\'', close + 2);
        const qsizetype end = close < 0 ? s.size() : close + 1;
        result += rewrite(s.mid(from, open - from)) + s.mid(open, end - open);
        from = end;
    }
    return result + rewrite(s.mid(from));
}

QString cleanForOracle(QString s)
{
    s.remove('[');
    s.remove(']');
    s.remove(';');
    return s;
}

QString cleanForSqlServer(const QString& s)
{
    return outsideLiterals(s,
                           [](QString part) { return replaceBooleans(std::move(part), "1", "0").replace('&', '+'); });
}

// Where a joined expression begins when no "," stands before its operator: after the SELECT
// keyword that heads the column list, or at the statement's start when there is none.
qsizetype segmentStartWithoutComma(const QString& s, qsizetype op)
{
    static const QRegularExpression select("\\bselect\\b", QRegularExpression::CaseInsensitiveOption);
    qsizetype start = 0;
    auto it = select.globalMatch(s.left(op));
    while (it.hasNext())
        start = it.next().capturedEnd();
    return start;
}

QString joinWithAlias(QString segment)
{
    while (segment.startsWith(' '))
        segment.remove(0, 1);
    segment = " concat(" + segment;
    segment.replace('+', ',').replace('&', ',');
    return segment.replace(" as ", ") AS ", Qt::CaseInsensitive);
}

// A joining literal with no "," after it: it goes with the "," before it.
QString cutTrailingLiteral(const QString& segment, qsizetype quote)
{
    const qsizetype comma = segment.lastIndexOf(',', quote);
    const qsizetype close = segment.indexOf('\'', quote + 1);
    const qsizetype from = comma < 0 ? quote : comma;
    const qsizetype to = close < 0 ? segment.size() : close + 1;
    return segment.left(from) + segment.mid(to);
}

// The joining literals go: each quoted text between two commas, with one of the commas.
QString joinWithoutAlias(QString segment)
{
    segment.replace('+', ',').replace('&', ',');
    for (qsizetype quote = segment.indexOf('\''); quote >= 0; quote = segment.indexOf('\'')) {
        const qsizetype after = segment.indexOf(',', quote + 1);
        if (after < 0) {
            segment = cutTrailingLiteral(segment, quote);
            continue;
        }
        const qsizetype comma = quote > 0 ? segment.lastIndexOf(',', quote - 1) : -1;
        const qsizetype from = comma + 1;
        segment = segment.left(from) + segment.mid(after + 1);
    }
    return segment;
}

qsizetype firstJoinOperator(const QString& s)
{
    const qsizetype plus = s.indexOf('+');
    return plus >= 0 ? plus : s.indexOf('&');
}

QString cleanForMySql(QString s)
{
    s.remove('[');
    s.remove(']');
    s = replaceBooleans(std::move(s), "-1", "0");
    bool withoutAlias = false;
    for (qsizetype op = firstJoinOperator(s); op >= 0; op = firstJoinOperator(s)) {
        const qsizetype comma = s.lastIndexOf(',', op);
        const qsizetype start = comma >= 0 ? comma + 1 : segmentStartWithoutComma(s, op);
        const qsizetype alias = withoutAlias ? -1 : s.indexOf(" as ", op, Qt::CaseInsensitive);
        withoutAlias = alias < 0;
        const qsizetype end = withoutAlias ? s.size() : alias + 4;
        const QString segment = s.mid(start, end - start);
        s = s.left(start) + (withoutAlias ? joinWithoutAlias(segment) : joinWithAlias(segment)) + s.mid(end);
        s.replace(" concat(trim (", " trim(concat(", Qt::CaseInsensitive);
        s.replace(" concat(trim(", " trim(concat(", Qt::CaseInsensitive);
    }
    return s;
}

} // namespace

std::optional<SqlDialect> dialectOfConnection(const QString& connectString)
{
    QString value = ParseDBConnect(connectString, "provider=");
    if (value.isEmpty())
        value = ParseDBConnect(connectString, "driver=");
    if (value.isEmpty())
        return SqlDialect{SqlDialects::NoProvider, "'", "'", "%"};
    if (value.startsWith("MSDAORA"))
        return SqlDialect{SqlDialects::Oracle, "TO_DATE('", "','MM-DD-YYYY')", "%"};
    if (value.startsWith("Microsoft.Jet"))
        return SqlDialect{SqlDialects::Jet, "#", "#", "%"};
    if (value.contains("MySQL", Qt::CaseInsensitive))
        return MySqlDialect;
    if (value.contains("SQL Server", Qt::CaseInsensitive))
        return SqlDialect{SqlDialects::SqlServer, "'", "'", "%"};
    return std::nullopt;
}

void SetSQLGlobals()
{
    const std::optional<SqlDialect> dialect = dialectOfConnection(settings().DataConnString);
    if (!dialect) {
        // The connection string itself is never shown: it may carry a password.
        ReportUnexpectedError("SetSQLGlobals",
                              RtError(3706, "Provider cannot be found. It may not be properly installed."));
        return;
    }
    settings().SqlType = dialect->sqlType;
    settings().DateDelimStart = dialect->dateDelimStart;
    settings().DateDelimEnd = dialect->dateDelimEnd;
    settings().WildcardAny = dialect->wildcardAny;
}

QString cleanSqlFor(short sqlType, const QString& statement)
{
    switch (sqlType) {
    case SqlDialects::SqlServer:
        return cleanForSqlServer(statement);
    case SqlDialects::Oracle:
        return cleanForOracle(statement);
    case SqlDialects::MySql:
        return cleanForMySql(statement);
    default:
        return statement;
    }
}

QString CleanSQL(const QString& statement)
{
    return cleanSqlFor(settings().SqlType, statement);
}

QString nameOrderFor(short sqlType)
{
    return nameOrderFor(sqlType, "LastName", "FirstName");
}

QString nameOrderFor(short sqlType, const QString& last, const QString& first)
{
    switch (sqlType) {
    case SqlDialects::MySql:
        return " ORDER BY " + mySqlNameText("COALESCE(" + last + ", '')") + ", " +
               mySqlNameText("COALESCE(" + first + ", '')") + ", " + mySqlExactText("LastName") + ", " +
               mySqlExactText("FirstName") + ", ID";
    case SqlDialects::SqlServer:
    case SqlDialects::Oracle:
        return " ORDER BY " + last + ", " + first; // the server's own collation decides
    default: {
        // The local file: SQLite with the program's name collation.
        const QString collate = QString(" COLLATE ") + detail::NameCollation;
        return " ORDER BY IFNULL(" + last + ", '')" + collate + ", IFNULL(" + first + ", '')" + collate +
               ", LastName COLLATE BINARY, FirstName COLLATE BINARY, ID";
    }
    }
}

QString nameOrder()
{
    return nameOrderFor(settings().SqlType);
}

QString nameTextFor(short sqlType, const QString& column)
{
    return sqlType == SqlDialects::MySql ? mySqlNameText(column) : column;
}

QString nameText(const QString& column)
{
    return nameTextFor(settings().SqlType, column);
}

} // namespace rolvek
