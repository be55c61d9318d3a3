/*
 * Turns a statement in Jet's SQL into text for SQLite by cutting it into tokens and rebuilding it
 * recursively. The parentheses are checked first, because the later walks rely on their pairing,
 * and a leading TOP is taken out of the token list to come back as a LIMIT. The rest is split at
 * commas, comparisons and keywords. The operands between them pass through the handling of &
 * joins, then of function calls, names and literals, and parenthesised parts and call arguments go
 * back through the same split. Unpaired or too deeply nested parentheses raise a DbError.
 */
#include "platform/db/JetSql.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlLexer.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <functional>

namespace rolvek {

using sql::Token;
using sql::TokenKind;

namespace {

// The deepest nesting of parentheses taken, well within the database's own limit on expressions.
constexpr int MaxNesting = 100;

// Words that end an operand: & joins and NOT apply between them.
bool isBoundaryWord(const Token& t)
{
    // MOD is absent because it belongs inside an operand, as + does: "a MOD 2 & b" joins the
    // remainder to b. AS is present so that in "a & b AS c" the alias stays out of the join.
    static const QStringList words = {
        "SELECT", "FROM",  "WHERE",   "AND",      "OR",          "NOT",    "ON",     "AS",     "ORDER",
        "BY",     "GROUP", "HAVING",  "SET",      "VALUES",      "INTO",   "WHEN",   "THEN",   "ELSE",
        "END",    "CASE",  "BETWEEN", "LIKE",     "IN",          "IS",     "UNION",  "JOIN",   "INNER",
        "LEFT",   "RIGHT", "OUTER",   "DISTINCT", "DISTINCTROW", "TOP",    "INSERT", "UPDATE", "DELETE",
        "ASC",    "DESC",  "LIMIT",   "EXISTS",   "ALL",         "ESCAPE", "XOR",    "EQV",    "IMP",
    };
    if (t.kind != TokenKind::Word)
        return false;
    for (const QString& w : words)
        if (t.text.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isComparison(const Token& t)
{
    // Comparisons bind more loosely than &, so they end an operand: in "a = b & c" the join covers
    // b and c, not a.
    static const QStringList ops = {"=", "<>", "<", ">", "<=", ">=", "!="};
    return t.kind == TokenKind::Symbol && ops.contains(t.text);
}

QString isoDate(const QDate& d)
{
    return d.toString("yyyy-MM-dd");
}

// The number of digits written decides, not the value: 29 written with two digits is 2029 and 30
// is 1930, while a year of three or four digits is taken as it stands.
int fullYear(int y, int digits)
{
    if (digits > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y; // Jet's two-digit year window
}

// #MM/DD/YYYY#, #YYYY-MM-DD#, either with a time of day, or a time alone, as ISO text.
QString translateDate(const QString& literal)
{
    // The first and last characters are dropped unseen, so the literal must still carry both of
    // its # signs.
    const QString inner = literal.mid(1, literal.size() - 2).trimmed();
    static const QRegularExpression re(
        R"(^(?:(\d{1,2})[/-](\d{1,2})[/-](\d{2,4})|(\d{4})[/-](\d{1,2})[/-](\d{1,2}))?\s*)"
        R"((?:(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?$)");
    const auto m = re.match(inner);
    if (!m.hasMatch())
        return sql::quoteText(inner);
    // With the year last the month comes first, whatever the user's locale: #3/4/25# is
    // 2025-03-04. A date that does not exist, such as #02/30/2024#, stays invalid and adds nothing
    // to the output.
    QDate date;
    if (!m.captured(1).isEmpty())
        date =
            QDate(fullYear(m.captured(3).toInt(), m.captured(3).size()), m.captured(1).toInt(), m.captured(2).toInt());
    else if (!m.captured(4).isEmpty())
        date = QDate(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    QString out;
    if (date.isValid())
        out = isoDate(date);
    if (!m.captured(7).isEmpty()) {
        // On the twelve-hour clock 12 is the odd case: 12 AM becomes 0 and 12 PM stays 12, while 1
        // PM becomes 13. Seconds left out are an empty capture, which toInt() reads as 0.
        int hour = m.captured(7).toInt();
        const QString half = m.captured(10).toUpper();
        if (half == "PM" && hour < 12)
            hour += 12;
        if (half == "AM" && hour == 12)
            hour = 0;
        const QTime time(hour, m.captured(8).toInt(), m.captured(9).toInt());
        // Date and time are parted by one blank, the same layout the rewrite of NOW produces, so
        // both sides of a comparison are text of one form and sort in time order.
        if (time.isValid())
            out += (out.isEmpty() ? "" : " ") + time.toString("HH:mm:ss");
    }
    return sql::quoteText(out.isEmpty() ? inner : out);
}

// A Jet Like pattern as a SQLite LIKE pattern: * and % any text, ? and _ one character, [x] the
// character x itself.
QString translateLikePattern(const QString& pattern)
{
    // SQLite's LIKE has no escape character unless the statement names one, so the ESCAPE clause
    // is added just when a bracketed %, _ or backslash needs it. For example 50[%]* becomes
    // '50\%%' ESCAPE '\': a literal percent sign, then the wildcard.
    QString out;
    bool escaped = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '[' && i + 2 < pattern.size() && pattern[i + 2] == ']') {
            const QChar lit = pattern[i + 1];
            if (lit == '%' || lit == '_' || lit == '\\') {
                out += '\\';
                escaped = true;
            }
            out += lit;
            i += 2;
        } else if (c == '*') {
            out += '%';
        } else if (c == '?') {
            out += '_';
        } else {
            out += c;
        }
    }
    if (escaped) {
        // Backslashes of the pattern itself must not escape what follows them.
        QString fixed;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out[i] == '\\' && i + 1 < out.size() &&
                (out[i + 1] == '%' || out[i + 1] == '_' || out[i + 1] == '\\')) {
                fixed += out.mid(i, 2);
                ++i;
            } else if (out[i] == '\\') {
                fixed += "\\\\";
            } else {
                fixed += out[i];
            }
        }
        return sql::quoteText(fixed) + " ESCAPE '\\'";
    }
    return sql::quoteText(out);
}

// strftime() pieces of a Jet date format, or an empty text when the format is not a date format.
QString dateFormat(const QString& fmt)
{
    QString out;
    // "mm" means month or minutes depending on what stands before it. The flag is set by "hh",
    // survives separators and is cleared by the next other piece, so "yyyy-mm-dd hh:mm" gives
    // "%Y-%m-%d %H:%M".
    bool afterHour = false;
    for (qsizetype i = 0; i < fmt.size();) {
        auto take = [&](const char* piece) {
            // Near the end of the format mid() returns fewer characters than the piece has, so the
            // comparison fails rather than reading past the end. On a match the lambda moves i
            // itself.
            if (fmt.mid(i, qstrlen(piece)).compare(QLatin1String(piece), Qt::CaseInsensitive) != 0)
                return false;
            i += qstrlen(piece);
            return true;
        };
        if (take("yyyy")) {
            out += "%Y";
        } else if (take("hh")) {
            out += "%H";
            afterHour = true;
            continue;
        } else if (take("nn")) {
            out += "%M";
        } else if (take("mm")) {
            out += afterHour ? "%M" : "%m";
        } else if (take("dd")) {
            out += "%d";
        } else if (take("ss")) {
            out += "%S";
        } else if (QString("/-:. ").contains(fmt[i])) {
            out += fmt[i++];
            continue;
        } else {
            // One unknown letter rejects the whole format, so the caller never gets half a
            // translation.
            return {};
        }
        afterHour = false;
    }
    return out;
}

// The format is read from the original tokens because args already holds translated SQL. A format
// that is not a single text literal leaves fmt empty, matches neither kind and ends in the plain
// cast to text.
QString translateFormat(const QStringList& args, const QList<Token>& fmtTokens)
{
    if (args.size() < 2)
        return "CAST(" + args.value(0) + " AS TEXT)";
    QString fmt;
    if (fmtTokens.size() == 1 && fmtTokens[0].kind == TokenKind::Text)
        fmt = fmtTokens[0].textValue();
    static const QRegularExpression numeric(R"(^[0#,]*0(\.(0+))?$)");
    const auto m = numeric.match(fmt);
    // The digits after the point set the precision: "0.00" captures "00" and gives printf('%.2f',
    // x), while "0" captures nothing and gives '%.0f'.
    if (m.hasMatch())
        return QString("printf('%.%1f', %2)").arg(m.captured(2).size()).arg(args[0]);
    const QString pieces = dateFormat(fmt);
    if (!pieces.isEmpty())
        return "strftime(" + sql::quoteText(pieces) + ", " + args[0] + ")";
    return "CAST(" + args[0] + " AS TEXT)";
}

using Rewrite = std::function<QString(const QStringList&)>;

// Stands in for an argument the call left out, so the rewrites can index without checking the
// count themselves.
QString arg(const QStringList& a, int i, const QString& fallback = "NULL")
{
    return i < a.size() ? a[i] : fallback;
}

// Keys are upper case and without a trailing $, the form simple() brings a name to before looking
// it up. The arguments arrive already translated; a rewrite that uses one twice repeats its SQL
// text, so that expression appears twice in the statement.
const QHash<QString, Rewrite>& functionRewrites()
{
    static const QHash<QString, Rewrite> rewrites = {
        {"UCASE", [](const QStringList& a) { return "UPPER(" + arg(a, 0) + ")"; }},
        {"LCASE", [](const QStringList& a) { return "LOWER(" + arg(a, 0) + ")"; }},
        {"TRIM", [](const QStringList& a) { return "TRIM(" + arg(a, 0) + ")"; }},
        {"LTRIM", [](const QStringList& a) { return "LTRIM(" + arg(a, 0) + ")"; }},
        {"RTRIM", [](const QStringList& a) { return "RTRIM(" + arg(a, 0) + ")"; }},
        {"LEN", [](const QStringList& a) { return "LENGTH(" + arg(a, 0) + ")"; }},
        {"LEFT", [](const QStringList& a) { return "SUBSTR(" + arg(a, 0) + ", 1, " + arg(a, 1, "0") + ")"; }},
        {"RIGHT",
         [](const QStringList& a) {
             // SUBSTR with a negative start counts from the end, but a start of 0 would return the
             // whole text, so a length of 0 is caught first and gives an empty text.
             const QString n = arg(a, 1, "0");
             return "(CASE WHEN (" + n + ") > 0 THEN SUBSTR(" + arg(a, 0) + ", -(" + n + ")) ELSE '' END)";
         }},
        {"MID",
         [](const QStringList& a) {
             return "SUBSTR(" + arg(a, 0) + ", " + arg(a, 1, "1") + (a.size() > 2 ? ", " + a[2] : QString()) + ")";
         }},
        {"INSTR",
         [](const QStringList& a) {
             // With three arguments the first is the start position. The search runs on the rest
             // of the text, so the hit is shifted back: INSTR(3, 'abcabc', 'b') finds b at 3 in
             // 'cabc', and 3 + 3 - 1 = 5. No hit must stay 0, hence the CASE.
             if (a.size() < 3)
                 return "INSTR(" + arg(a, 0) + ", " + arg(a, 1) + ")";
             const QString found = "INSTR(SUBSTR(" + a[1] + ", " + a[0] + "), " + a[2] + ")";
             return "(CASE WHEN " + found + " > 0 THEN " + found + " + (" + a[0] + ") - 1 ELSE 0 END)";
         }},
        {"NOW", [](const QStringList&) { return QString("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"); }},
        {"DATE", [](const QStringList&) { return QString("date('now', 'localtime')"); }},
        {"TIME", [](const QStringList&) { return QString("time('now', 'localtime')"); }},
        {"YEAR", [](const QStringList& a) { return "CAST(strftime('%Y', " + arg(a, 0) + ") AS INTEGER)"; }},
        {"MONTH", [](const QStringList& a) { return "CAST(strftime('%m', " + arg(a, 0) + ") AS INTEGER)"; }},
        {"DAY", [](const QStringList& a) { return "CAST(strftime('%d', " + arg(a, 0) + ") AS INTEGER)"; }},
        {"VAL", [](const QStringList& a) { return "CAST(" + arg(a, 0) + " AS NUMERIC)"; }},
        {"CSTR", [](const QStringList& a) { return "CAST(" + arg(a, 0) + " AS TEXT)"; }},
        {"CINT", [](const QStringList& a) { return "CAST(ROUND(" + arg(a, 0) + ") AS INTEGER)"; }},
        {"CLNG", [](const QStringList& a) { return "CAST(ROUND(" + arg(a, 0) + ") AS INTEGER)"; }},
        {"CDBL", [](const QStringList& a) { return "CAST(" + arg(a, 0) + " AS REAL)"; }},
        {"CSNG", [](const QStringList& a) { return "CAST(" + arg(a, 0) + " AS REAL)"; }},
        {"CDATE", [](const QStringList& a) { return arg(a, 0); }},
        {"INT",
         [](const QStringList& a) {
             // CAST cuts towards zero while Jet's Int rounds down, so 1 is subtracted when the cut
             // went up: -2.5 casts to -2, -2.5 < -2 is 1, and the result is -3. For 2.5 the
             // comparison is 0 and 2 stays.
             const QString x = arg(a, 0);
             return "(CAST(" + x + " AS INTEGER) - ((" + x + ") < CAST(" + x + " AS INTEGER)))";
         }},
        {"IIF",
         [](const QStringList& a) {
             return "(CASE WHEN " + arg(a, 0) + " THEN " + arg(a, 1) + " ELSE " + arg(a, 2) + " END)";
         }},
        {"NZ", [](const QStringList& a) { return "IFNULL(" + arg(a, 0) + ", " + arg(a, 1, "''") + ")"; }},
        {"ISNULL", [](const QStringList& a) { return "(-(" + arg(a, 0) + " IS NULL))"; }},
        {"CHR", [](const QStringList& a) { return "CHAR(" + arg(a, 0) + ")"; }},
        {"ASC", [](const QStringList& a) { return "UNICODE(" + arg(a, 0) + ")"; }},
    };
    return rewrites;
}

// One object serves one statement, as run() alters the token list. The methods work on half-open
// ranges of indexes into m_t, so the list must not change once range() has started.
class JetTranslator
{
public:
    explicit JetTranslator(const QString& jet) : m_t(sql::tokenize(jet, true)) {}

    QString run()
    {
        ensureBalanced();
        // This must come before range(), which would otherwise copy the TOP words into the output.
        // "SELECT TOP 5 a FROM t;" ends as "SELECT a FROM t LIMIT 5;", with the limit inside the
        // semicolon.
        const QString limit = takeTop();
        QString out = range(0, m_t.size());
        if (!limit.isEmpty()) {
            const qsizetype end = trailingEnd(out);
            out = out.left(end) + " LIMIT " + limit + out.mid(end);
        }
        return out;
    }

private:
    QList<Token> m_t;

    // Every rewrite below walks from a "(" to its ")": a statement whose parentheses do not pair
    // cannot be understood, and says so as the database would. Each level is a step deeper into
    // the rewrite, so nesting beyond what any statement needs is refused as well.
    void ensureBalanced() const
    {
        int depth = 0;
        for (const Token& t : m_t) {
            if (t.isSymbol(u"(") && ++depth > MaxNesting)
                throw DbError(Err::SyntaxError);
            // A ")" with nothing open leaves depth at -1, so the test after the loop refuses ")("
            // too, although its counts are equal.
            if (t.isSymbol(u")") && --depth < 0)
                break;
        }
        if (depth != 0)
            throw DbError(Err::SyntaxError);
    }

    bool significant(qsizetype i) const { return m_t[i].kind != TokenKind::Space; }

    // Returns end when just blanks are left, so callers compare the result with end before using
    // it as an index.
    qsizetype nextSignificant(qsizetype i, qsizetype end) const
    {
        while (i < end && !significant(i))
            ++i;
        return i;
    }

    // Looks strictly before i and gives -1 when nothing but blanks lies between begin and i.
    qsizetype prevSignificant(qsizetype i, qsizetype begin) const
    {
        while (i > begin && !significant(i - 1))
            --i;
        return i - 1 >= begin ? i - 1 : -1;
    }

    // The token at open must be the "(" itself, or the depth count starts wrong. A result of end
    // means the range holds no partner.
    qsizetype matchingParen(qsizetype open, qsizetype end) const
    {
        int depth = 0;
        for (qsizetype i = open; i < end; ++i) {
            if (m_t[i].isSymbol(u"("))
                ++depth;
            else if (m_t[i].isSymbol(u")") && --depth == 0)
                return i;
        }
        return end;
    }

    bool isBoundary(qsizetype i, qsizetype end) const
    {
        const Token& t = m_t[i];
        if (t.isSymbol(u",") || t.isSymbol(u";") || isComparison(t))
            return true;
        if (!isBoundaryWord(t))
            return false;
        // LEFT( and RIGHT( are functions.
        const qsizetype n = nextSignificant(i + 1, end);
        return !(n < end && m_t[n].isSymbol(u"(") && (t.isWord(u"LEFT") || t.isWord(u"RIGHT")));
    }

    // The end of the operand piece that starts at `i`: the next boundary at this depth.
    qsizetype pieceEnd(qsizetype i, qsizetype end) const
    {
        // Parentheses are jumped over whole, so a comma or an AND inside them does not cut the
        // operand.
        while (i < end && !isBoundary(i, end)) {
            if (m_t[i].isSymbol(u"("))
                i = matchingParen(i, end);
            ++i;
        }
        // When no partner is found i lands on end and the increment carries it one further; min()
        // brings it back into the range.
        return std::min(i, end);
    }

    QString raw(qsizetype b, qsizetype e) const
    {
        QString s;
        for (qsizetype i = b; i < e; ++i)
            s += m_t[i].text;
        return s;
    }

    // Boundaries and operand pieces of a range of tokens.
    QString range(qsizetype b, qsizetype e)
    {
        QString out;
        qsizetype i = b;
        // Index of the boundary just before the coming piece, which lets pieceAfter() know a LIKE
        // pattern or the * of a DELETE. It is -1 at the start and after NOT, when no such rule
        // applies.
        qsizetype lastBoundary = -1;
        while (i < e) {
            if (isBoundary(i, e)) {
                if (m_t[i].isWord(u"NOT")) {
                    // notOperator() moves i itself, past NOT alone or past its operand as well, so
                    // the loop must not advance it again.
                    out += notOperator(i, e);
                    lastBoundary = -1;
                    continue;
                }
                out += m_t[i].isWord(u"DISTINCTROW") ? QString("DISTINCT") : m_t[i].text;
                lastBoundary = i;
                ++i;
                continue;
            }
            const qsizetype pe = pieceEnd(i, e);
            out += pieceAfter(lastBoundary, i, pe);
            i = pe;
        }
        return out;
    }

    QString pieceAfter(qsizetype boundary, qsizetype b, qsizetype e)
    {
        const qsizetype first = nextSignificant(b, e);
        // The special cases need a piece of exactly one token besides blanks; a pattern built from
        // several, such as "a & '*'", goes through the general path.
        const bool single = first < e && nextSignificant(first + 1, e) >= e;
        // A pattern with an ESCAPE of its own is written in SQL's wildcards already: its * and ?
        // stand for themselves.
        const bool ownEscape = e < m_t.size() && m_t[e].isWord(u"ESCAPE");
        if (boundary >= 0 && single && m_t[boundary].isWord(u"LIKE") && !ownEscape) {
            if (m_t[first].kind == TokenKind::Text)
                return raw(b, first) + translateLikePattern(m_t[first].textValue()) + raw(first + 1, e);
            // The parameter's text is not known yet, so the wildcards are exchanged by SQLite when
            // the statement runs.
            if (m_t[first].kind == TokenKind::Parameter)
                return raw(b, first) + "REPLACE(REPLACE(?, '*', '%'), '?', '_')" + raw(first + 1, e);
        }
        // Jet writes "DELETE * FROM t" but SQLite takes no column list there. The blank returned
        // keeps DELETE and FROM apart.
        if (boundary >= 0 && single && m_t[boundary].isWord(u"DELETE") && m_t[first].isSymbol(u"*"))
            return " ";
        return piece(b, e);
    }

    // NOT on an operand gives -1 or 0, as Jet's does, so Yes/No columns keep their values; NOT IN,
    // NOT LIKE, IS NOT NULL and NOT before a comparison stay SQL's own.
    QString notOperator(qsizetype& i, qsizetype e)
    {
        const qsizetype notAt = i++;
        const qsizetype prev = prevSignificant(notAt, 0);
        const qsizetype next = nextSignificant(i, e);
        if ((prev >= 0 && m_t[prev].isWord(u"IS")) || next >= e || isBoundary(next, e) || m_t[next].isWord(u"NULL"))
            return m_t[notAt].text;
        const qsizetype pe = pieceEnd(next, e);
        const qsizetype after = nextSignificant(pe, e);
        // NOT binds more loosely than these operators, so "NOT a = b" denies the comparison.
        // Wrapping a by itself would compare its negated value with b instead.
        if (after < e && (isComparison(m_t[after]) || m_t[after].isWord(u"IS") || m_t[after].isWord(u"IN") ||
                          m_t[after].isWord(u"LIKE") || m_t[after].isWord(u"BETWEEN")))
            return m_t[notAt].text;
        const QString operand = piece(next, pe);
        const QString trimmed = operand.trimmed();
        // Blanks after the operand go outside the new parentheses, which keeps the next keyword
        // separate: "NOT Paid AND x" becomes "(-(NOT Paid)) AND x".
        const QString trailing = operand.mid(operand.indexOf(trimmed) + trimmed.size());
        i = pe;
        return "(-(NOT " + trimmed + "))" + trailing;
    }

    // An operand piece; & joins treat Null as empty text, as Jet does.
    QString piece(qsizetype b, qsizetype e)
    {
        // Joins inside parentheses are skipped here and handled when range() reaches that inner
        // part.
        QList<qsizetype> joins;
        for (qsizetype i = b; i < e; ++i) {
            if (m_t[i].isSymbol(u"("))
                i = matchingParen(i, e);
            else if (m_t[i].isSymbol(u"&"))
                joins << i;
        }
        if (joins.isEmpty())
            return simple(b, e);
        const qsizetype first = nextSignificant(b, e);
        qsizetype last = e;
        while (last > b && !significant(last - 1))
            --last;
        QStringList operands;
        qsizetype from = first;
        for (qsizetype j : joins) {
            // SQLite's || gives Null if either side is Null, hence the IFNULL around each operand:
            // "a & b" becomes (IFNULL(a, '') || IFNULL(b, '')). The outer parentheses keep the
            // join one value for whatever surrounds it.
            operands << "IFNULL(" + simple(from, j).trimmed() + ", '')";
            from = j + 1;
        }
        operands << "IFNULL(" + simple(from, last).trimmed() + ", '')";
        return raw(b, first) + "(" + operands.join(" || ") + ")" + raw(last, e);
    }

    // Translates a stretch without & joins at its own level. A word counts as a function call if
    // "(" follows it, so a column called Date is left alone. Functions without a rewrite keep
    // their name, and their arguments are translated as a parenthesised part.
    QString simple(qsizetype b, qsizetype e)
    {
        QString out;
        for (qsizetype i = b; i < e; ++i) {
            const Token& t = m_t[i];
            if (t.kind == TokenKind::Word) {
                const qsizetype n = nextSignificant(i + 1, e);
                if (n < e && m_t[n].isSymbol(u"(")) {
                    // Brings spellings such as Left$ and left to the one key LEFT.
                    QString name = t.text.toUpper();
                    if (name.endsWith('$'))
                        name.chop(1);
                    if (functionRewrites().contains(name) || name == "FORMAT") {
                        const qsizetype close = matchingParen(n, e);
                        out += call(name, n, close);
                        i = close;
                        continue;
                    }
                }
                out += word(t);
            } else if (t.isSymbol(u"(")) {
                const qsizetype close = matchingParen(i, e);
                out += "(" + range(i + 1, close) + (close < e ? ")" : "");
                i = close;
            } else if (t.isSymbol(u"+") && besideText(i, b, e)) {
                out += "||";
            } else {
                out += token(t);
            }
        }
        return out;
    }

    // Column types are unknown here, so a text literal next to the + is the sign that it joins
    // text: "a + 'x'" becomes a || 'x', while "a + b" stays a sum. Unlike an & join, the result is
    // Null when one side is.
    bool besideText(qsizetype i, qsizetype b, qsizetype e) const
    {
        const qsizetype p = prevSignificant(i, b);
        const qsizetype n = nextSignificant(i + 1, e);
        return (p >= 0 && m_t[p].kind == TokenKind::Text) || (n < e && m_t[n].kind == TokenKind::Text);
    }

    QString call(const QString& name, qsizetype open, qsizetype close)
    {
        QStringList args;
        QList<QList<Token>> argTokens;
        qsizetype from = open + 1;
        for (qsizetype i = open + 1; i <= close && i < m_t.size(); ++i) {
            if (m_t[i].isSymbol(u"(")) {
                // A nested call is jumped over so that its commas do not split the arguments of
                // this one.
                i = matchingParen(i, close);
                continue;
            }
            if (i == close || m_t[i].isSymbol(u",")) {
                const QString a = range(from, i).trimmed();
                // "Date()" must give an empty list rather than one empty argument. An empty place
                // before or after a comma is kept, so later arguments hold their positions.
                if (!a.isEmpty() || i != close || !args.isEmpty())
                    args << a;
                QList<Token> toks;
                for (qsizetype k = from; k < i; ++k)
                    if (significant(k))
                        toks << m_t[k];
                argTokens << toks;
                from = i + 1;
            }
        }
        if (name == "FORMAT")
            return translateFormat(args, argTokens.value(1));
        return functionRewrites().value(name)(args);
    }

    static QString word(const Token& t)
    {
        // True is -1 in Jet, the value that the rewrites of NOT and ISNULL also give, so their
        // results compare equal to it.
        if (t.isWord(u"TRUE"))
            return "-1";
        if (t.isWord(u"FALSE"))
            return "0";
        if (t.isWord(u"MOD"))
            return "%";
        return t.text;
    }

    static QString token(const Token& t)
    {
        switch (t.kind) {
        case TokenKind::QuotedName: {
            QString n = t.name();
            // A double quote inside the name is doubled, as it would otherwise end the quoted name
            // early.
            n.replace('"', "\"\"");
            return '"' + n + '"';
        }
        case TokenKind::Text:
            return sql::quoteText(t.textValue());
        case TokenKind::Date:
            return translateDate(t.text);
        default:
            return t.text;
        }
    }

    // Jet's SELECT TOP n becomes LIMIT n at the end; the TOP words are removed here.
    QString takeTop()
    {
        const qsizetype sel = nextSignificant(0, m_t.size());
        if (sel >= m_t.size() || !m_t[sel].isWord(u"SELECT"))
            return {};
        qsizetype top = nextSignificant(sel + 1, m_t.size());
        if (top < m_t.size() && (m_t[top].isWord(u"DISTINCT") || m_t[top].isWord(u"DISTINCTROW")))
            top = nextSignificant(top + 1, m_t.size());
        if (top >= m_t.size() || !m_t[top].isWord(u"TOP"))
            return {};
        const qsizetype n = nextSignificant(top + 1, m_t.size());
        if (n >= m_t.size() || m_t[n].kind != TokenKind::Number)
            return {};
        const qsizetype after = nextSignificant(n + 1, m_t.size());
        if (after < m_t.size() && m_t[after].isWord(u"PERCENT"))
            return {};
        const QString count = m_t[n].text;
        // The blank after the number goes with it, so that a single one remains between SELECT and
        // the first column.
        const qsizetype end = n + 1 < m_t.size() && !significant(n + 1) ? n + 2 : n + 1;
        m_t.remove(top, end - top);
        return count;
    }

    // Where a LIMIT goes: before a closing ";" and trailing blanks.
    static qsizetype trailingEnd(const QString& s)
    {
        qsizetype end = s.size();
        while (end > 0 && (s[end - 1].isSpace() || s[end - 1] == ';'))
            --end;
        return end;
    }
};

} // namespace

// Throws DbError with Err::SyntaxError when the parentheses do not pair or nest deeper than
// MaxNesting; other mistakes in the statement pass through for SQLite to judge.
QString jetToSqlite(const QString& jetSql)
{
    return JetTranslator(jetSql).run();
}

} // namespace rolvek
