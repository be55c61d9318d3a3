#include "platform/db/NameCollation.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlLexer.h"

#include <QLocale>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace rolvek::detail {

namespace {

using sql::Token;
using sql::TokenKind;

UCollator* makeCollator()
{
    // The C locale compares code points; a person reading names expects the language's order.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.name().toLatin1().constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status); // the language-neutral order
    }
    // Base letters only: case and accents count for nothing.
    if (collator)
        ucol_setStrength(collator, UCOL_PRIMARY);
    return collator;
}

// One a thread: a list's rest is sorted on a worker while this thread may sort too, and a collator
// is not made to be shared between threads.
const UCollator* nameCollator()
{
    static thread_local const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(makeCollator(), &ucol_close);
    return collator.get();
}

int compareNamesCallback(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    return compareNames(QStringView(static_cast<const QChar*>(left), leftBytes / 2),
                        QStringView(static_cast<const QChar*>(right), rightBytes / 2));
}

// The same order on the file's own UTF-8 text, without turning each name into UTF-16 first.
int compareNamesUtf8Callback(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    const UCollator* collator = nameCollator();
    const char* a = static_cast<const char*>(left);
    const char* b = static_cast<const char*>(right);
    if (!collator)
        return compareNames(QString::fromUtf8(a, leftBytes), QString::fromUtf8(b, rightBytes));
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult c = ucol_strcollUTF8(collator, a, leftBytes, b, rightBytes, &status);
    if (U_FAILURE(status))
        return compareNames(QString::fromUtf8(a, leftBytes), QString::fromUtf8(b, rightBytes));
    return c == UCOL_LESS ? -1 : c == UCOL_GREATER ? 1 : 0;
}

// ---- LIKE ----

// A letter as a match compares it: its base letter (the first of its canonical decomposition) in
// folded case.
char32_t baseLetter(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    for (int depth = 0; depth < 4 && QChar::decompositionTag(c) == QChar::Canonical; ++depth) {
        const QList<uint> parts = QChar::decomposition(c).toUcs4();
        if (parts.isEmpty())
            break;
        c = parts.first();
    }
    return QChar::toCaseFolded(c);
}

// An accent written as a character of its own after its letter.
bool isMark(char32_t c)
{
    return c >= 0x80 && QChar::category(c) == QChar::Mark_NonSpacing;
}

// The text folded into the buffer, which is reused so that matching many texts allocates little.
void foldInto(QStringView s, std::vector<char32_t>& out)
{
    out.clear();
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter; // a half pair reads as the pattern's does (toUcs4)
        }
        if (!isMark(c))
            out.push_back(baseLetter(c));
    }
}

std::vector<char32_t> folded(QStringView s)
{
    std::vector<char32_t> out;
    out.reserve(size_t(s.size()));
    foldInto(s, out);
    return out;
}

using PatternItem = NameLikePattern::Item;

// The pattern's wildcards and folded literals; false for an escape character with nothing after it.
bool parsePattern(QStringView pattern, char32_t escape, std::vector<PatternItem>& items)
{
    const QList<uint> chars = pattern.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (escape && c == escape) {
            if (++i >= chars.size())
                return false;
            c = chars[i];
        } else if (c == '%') {
            items.push_back({PatternItem::Any});
            continue;
        } else if (c == '_') {
            items.push_back({PatternItem::One});
            continue;
        }
        if (!isMark(c))
            items.push_back({PatternItem::Literal, baseLetter(c)});
    }
    return true;
}

// The walk that tries each place for the last "any text" seen before it gives up.
bool matches(const std::vector<char32_t>& text, const std::vector<PatternItem>& pattern)
{
    constexpr size_t None = size_t(-1);
    size_t t = 0, p = 0, anyAt = None, anyFrom = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p].kind == PatternItem::Any) {
            anyAt = p++;
            anyFrom = t;
        } else if (p < pattern.size() && (pattern[p].kind == PatternItem::One || pattern[p].c == text[t])) {
            ++p;
            ++t;
        } else if (anyAt != None) {
            p = anyAt + 1;
            t = ++anyFrom;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].kind == PatternItem::Any)
        ++p;
    return p == pattern.size();
}

QStringView textOf(sqlite3_value* value)
{
    const void* text = sqlite3_value_text16(value);
    const int bytes = sqlite3_value_bytes16(value);
    return QStringView(static_cast<const QChar*>(text), bytes / 2);
}

// like(pattern, text) and like(pattern, text, escape), as SQLite calls them for "text LIKE pattern".
void likeCallback(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return; // Null, as SQL has it
    QChar escape;
    if (argc == 3) {
        const QList<uint> chars = textOf(argv[2]).toUcs4();
        if (chars.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = QChar(char16_t(chars.first() <= 0xFFFF ? chars.first() : 0));
    }
    const QStringView pattern = textOf(argv[0]);
    const QStringView text = textOf(argv[1]);
    sqlite3_result_int(context, nameLike(text, pattern, escape) ? 1 : 0);
}

// ---- ORDER BY ----

bool endsOrderBy(const Token& t)
{
    return t.isSymbol(u")") || t.isSymbol(u";") || t.isWord(u"LIMIT") || t.isWord(u"OFFSET") || t.isWord(u"UNION") ||
           t.isWord(u"EXCEPT") || t.isWord(u"INTERSECT");
}

bool isName(const Token& t)
{
    return t.is(TokenKind::Word) || t.is(TokenKind::QuotedName);
}

bool isDirection(const Token& t)
{
    return t.isWord(u"ASC") || t.isWord(u"DESC");
}

// A term of one name, "table.column" too, with ASC or DESC at most after it.
bool isPlainColumn(const QList<const Token*>& term)
{
    qsizetype n = term.size();
    if (n > 0 && isDirection(*term[n - 1]))
        --n;
    if (n == 1)
        return isName(*term[0]);
    return n == 3 && isName(*term[0]) && term[1]->isSymbol(u".") && isName(*term[2]);
}

// Rewrites the ORDER BY clauses of a statement as its tokens pass.
class OrderByCollation
{
public:
    QString run(const QList<Token>& tokens)
    {
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (m_inOrderBy && m_depth == m_orderDepth && (endsOrderBy(t) || t.isSymbol(u","))) {
                endTerm();
                if (!t.isSymbol(u","))
                    endOrderBy();
            }
            if (t.isSymbol(u"("))
                ++m_depth;
            else if (t.isSymbol(u")"))
                --m_depth;
            if (m_inOrderBy && m_depth >= m_orderDepth && !(m_depth == m_orderDepth && t.isSymbol(u","))) {
                m_pending += t.text;
                if (!t.is(TokenKind::Space))
                    m_term << &t;
                continue;
            }
            m_out += t.text;
            if (t.isWord(u"BY") && !m_inOrderBy && followsOrder(tokens, i)) {
                m_inOrderBy = true;
                m_orderDepth = m_depth;
            }
        }
        if (m_inOrderBy) {
            endTerm();
            endOrderBy();
        }
        return m_out;
    }

private:
    static bool followsOrder(const QList<Token>& tokens, qsizetype by)
    {
        qsizetype j = by - 1;
        while (j >= 0 && tokens[j].is(TokenKind::Space))
            --j;
        return j >= 0 && tokens[j].isWord(u"ORDER");
    }

    // The term written out, the collation given to a plain column before its direction.
    void endTerm()
    {
        const bool collated =
            std::any_of(m_term.begin(), m_term.end(), [](const Token* t) { return t->isWord(u"COLLATE"); });
        if (!collated && isPlainColumn(m_term)) {
            const bool ordered = isDirection(*m_term.last());
            const qsizetype nameEnd = ordered ? m_pending.lastIndexOf(m_term.last()->text) : m_pending.size();
            qsizetype cut = nameEnd;
            while (cut > 0 && m_pending[cut - 1].isSpace())
                --cut;
            m_pending.insert(cut, QString(" COLLATE ") + NameCollation);
            QString exact;
            for (qsizetype k = 0; k < m_term.size() - (ordered ? 1 : 0); ++k)
                exact += m_term[k]->text;
            m_exact << exact + " COLLATE BINARY" + (ordered ? " " + m_term.last()->text : QString());
        }
        m_out += m_pending;
        m_pending.clear();
        m_term.clear();
    }

    // The exact texts of the collated columns go last, before the blanks that end the clause.
    void endOrderBy()
    {
        m_inOrderBy = false;
        if (m_exact.isEmpty())
            return;
        qsizetype cut = m_out.size();
        while (cut > 0 && m_out[cut - 1].isSpace())
            --cut;
        m_out.insert(cut, ", " + m_exact.join(", "));
        m_exact.clear();
    }

    QString m_out;
    bool m_inOrderBy = false;
    int m_depth = 0;
    int m_orderDepth = 0;
    QList<const Token*> m_term;
    QString m_pending; // the term's text, written once it is known whether it is a plain column
    QStringList m_exact;
};

} // namespace

int compareNames(QStringView a, QStringView b)
{
    const UCollator* collator = nameCollator();
    if (!collator) // no language data at all: case aside at least
        return qBound(-1, a.compare(b, Qt::CaseInsensitive), 1);
    const UCollationResult c = ucol_strcoll(collator, a.utf16(), int32_t(a.size()), b.utf16(), int32_t(b.size()));
    return c == UCOL_LESS ? -1 : c == UCOL_GREATER ? 1 : 0;
}

bool nameLike(QStringView text, QStringView pattern, QChar escape)
{
    return NameLikePattern(pattern, escape).matches(text);
}

NameLikePattern::NameLikePattern(QStringView pattern, QChar escape)
    : m_valid(parsePattern(pattern, escape.unicode(), m_items))
{
}

bool NameLikePattern::matches(QStringView text) const
{
    if (!m_valid)
        return false;
    static thread_local std::vector<char32_t> buffer;
    foldInto(text, buffer);
    return rolvek::detail::matches(buffer, m_items);
}

void registerNameCollation(sqlite3* handle)
{
    constexpr int TextRule = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    if (!handle ||
        sqlite3_create_collation(handle, NameCollation, SQLITE_UTF8, nullptr, compareNamesUtf8Callback) != SQLITE_OK ||
        sqlite3_create_collation(handle, NameCollation, SQLITE_UTF16, nullptr, compareNamesCallback) != SQLITE_OK ||
        sqlite3_create_function(handle, "like", 2, TextRule, nullptr, likeCallback, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(handle, "like", 3, TextRule, nullptr, likeCallback, nullptr, nullptr) != SQLITE_OK)
        throw DbError(Err::ProviderError, "The name order cannot be set up on the database connection.");
}

void registerNameCollation(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    registerNameCollation(handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr);
}

QString withNameCollation(const QString& sqliteSql)
{
    if (!sqliteSql.contains(QLatin1String("ORDER"), Qt::CaseInsensitive))
        return sqliteSql;
    return OrderByCollation().run(sql::tokenize(sqliteSql, false));
}

} // namespace rolvek::detail

namespace rolvek {

bool nameStartsWith(QStringView name, QStringView text)
{
    const std::vector<char32_t> whole = detail::folded(name);
    const std::vector<char32_t> start = detail::folded(text);
    return start.size() <= whole.size() && std::equal(start.begin(), start.end(), whole.begin());
}

} // namespace rolvek
