#include "platform/db/NameCollation.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlLexer.h"

#include <QCollator>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace rolvek::detail {

namespace {

using sql::Token;
using sql::TokenKind;

QCollator makeCollator()
{
    // The C locale compares code points; a person reading names expects the language's order.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// One a thread: a list's rest is sorted on a worker while this thread may sort too, and a collator
// is not made to be shared between threads.
const QCollator& nameCollator()
{
    static thread_local const QCollator collator = makeCollator();
    return collator;
}

int compareNamesCallback(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    return compareNames(QStringView(static_cast<const QChar*>(left), leftBytes / 2),
                        QStringView(static_cast<const QChar*>(right), rightBytes / 2));
}

bool endsOrderBy(const Token& t)
{
    return t.isSymbol(u")") || t.isSymbol(u";") || t.isWord(u"LIMIT") || t.isWord(u"OFFSET") || t.isWord(u"UNION") ||
           t.isWord(u"EXCEPT") || t.isWord(u"INTERSECT");
}

bool isName(const Token& t)
{
    return t.is(TokenKind::Word) || t.is(TokenKind::QuotedName);
}

// A term of one name, "table.column" too, with ASC or DESC at most after it.
bool isPlainColumn(const QList<const Token*>& term)
{
    qsizetype n = term.size();
    if (n > 0 && (term[n - 1]->isWord(u"ASC") || term[n - 1]->isWord(u"DESC")))
        --n;
    if (n == 1)
        return isName(*term[0]);
    return n == 3 && isName(*term[0]) && term[1]->isSymbol(u".") && isName(*term[2]);
}

} // namespace

int compareNames(QStringView a, QStringView b)
{
    int c = nameCollator().compare(a, b);
    // Names the collator holds equal still sort one way every time.
    if (c == 0)
        c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void registerNameCollation(sqlite3* handle)
{
    if (!handle ||
        sqlite3_create_collation(handle, NameCollation, SQLITE_UTF16, nullptr, compareNamesCallback) != SQLITE_OK)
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
    const QList<Token> tokens = sql::tokenize(sqliteSql, false);
    QString out;
    const QString collate = QString(" COLLATE ") + NameCollation;
    bool inOrderBy = false;
    int depth = 0;
    int orderDepth = 0;
    QList<const Token*> term;
    QString pending; // the term's text, written once it is known whether it is a plain column
    const auto endTerm = [&] {
        const bool collated =
            std::any_of(term.begin(), term.end(), [](const Token* t) { return t->isWord(u"COLLATE"); });
        if (!collated && isPlainColumn(term)) {
            // Before ASC/DESC: the collation belongs to the column.
            const bool ordered = term.last()->isWord(u"ASC") || term.last()->isWord(u"DESC");
            const qsizetype at = ordered ? pending.lastIndexOf(term.last()->text) : -1;
            const qsizetype nameEnd = ordered ? at : pending.size();
            qsizetype cut = nameEnd;
            while (cut > 0 && pending[cut - 1].isSpace())
                --cut;
            pending.insert(cut, collate);
        }
        out += pending;
        pending.clear();
        term.clear();
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (inOrderBy && depth == orderDepth && (endsOrderBy(t) || t.isSymbol(u","))) {
            endTerm();
            if (!t.isSymbol(u","))
                inOrderBy = false;
        }
        if (t.isSymbol(u"("))
            ++depth;
        else if (t.isSymbol(u")"))
            --depth;
        if (inOrderBy) {
            if (depth >= orderDepth && !(depth == orderDepth && t.isSymbol(u","))) {
                pending += t.text;
                if (!t.is(TokenKind::Space))
                    term << &t;
                continue;
            }
        }
        out += t.text;
        if (t.isWord(u"BY") && !inOrderBy) {
            qsizetype j = i - 1;
            while (j >= 0 && tokens[j].is(TokenKind::Space))
                --j;
            if (j >= 0 && tokens[j].isWord(u"ORDER")) {
                inOrderBy = true;
                orderDepth = depth;
            }
        }
    }
    if (inOrderBy)
        endTerm();
    return out;
}

} // namespace rolvek::detail
