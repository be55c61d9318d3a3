/*
 * Reads a SELECT's tokens, without a full parse, to tell whether it is a plain statement on one
 * table and where its parts lie. analyseSelect walks from the column list through the table and
 * alias to the rest, and returns early at the first thing it does not recognise, with singleTable
 * still unset. closingOrderByAt separately finds an ORDER BY that ends the statement. Both use
 * Cursor, whose offsets turn token places back into places in the text.
 */
#include "platform/db/SelectShape.h"

#include "platform/db/SqlLexer.h"

namespace rolvek::detail {

using sql::Token;
using sql::TokenKind;

namespace {

bool anyWord(const Token& t, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words)
        if (t.isWord(w))
            return true;
    return false;
}

struct Cursor
{
    const QList<Token>& t;
    qsizetype i = 0;
    qsizetype offset = 0; // characters before token i

    bool atEnd() const { return i >= t.size(); }
    const Token& token() const { return t[i]; }
    void step()
    {
        // The offset is a sum of token lengths, so it fits the text only while the tokens, spaces
        // included, cover it without gaps.
        offset += t[i].text.size();
        ++i;
    }
    void skipSpace()
    {
        while (!atEnd() && t[i].kind == TokenKind::Space)
            step();
    }
};

} // namespace

SelectShape analyseSelect(const QString& sqlText)
{
    SelectShape shape;
    const QList<Token> tokens = sql::tokenize(sqlText, false);
    Cursor c{tokens};
    c.skipSpace();
    if (c.atEnd() || !c.token().isWord(u"SELECT"))
        return shape;
    c.step();
    const qsizetype listStart = c.offset;
    int depth = 0;
    bool plain = true;
    for (; !c.atEnd(); c.step()) {
        const Token& t = c.token();
        if (t.isSymbol(u"("))
            ++depth;
        else if (t.isSymbol(u")"))
            --depth;
        else if (depth == 0 && t.isWord(u"FROM"))
            break;
        else if (depth == 0 && anyWord(t, {u"DISTINCT", u"DISTINCTROW"}))
            plain = false;
        else if (anyWord(t, {u"COUNT", u"SUM", u"AVG", u"MIN", u"MAX", u"FIRST", u"LAST", u"SELECT"}))
            plain = false;
    }
    if (c.atEnd())
        return shape;
    // For "SELECT a, b FROM t" the list starts at 6 and FROM is at 12, so the six characters
    // between are trimmed to "a, b".
    shape.fromAt = c.offset;
    shape.selectList = sqlText.mid(listStart, c.offset - listStart).trimmed();
    c.step();
    c.skipSpace();
    if (c.atEnd() || !(c.token().is(TokenKind::Word) || c.token().is(TokenKind::QuotedName)))
        return shape;
    const qsizetype fromStart = c.offset;
    // The table is kept by name, the qualifier as spelled in the statement; an alias replaces only
    // the qualifier. "FROM orders AS o" gives table orders, qualifier o and the whole "orders AS
    // o" as fromClause.
    shape.table = c.token().name();
    shape.qualifier = c.token().text;
    c.step();
    c.skipSpace();
    if (!c.atEnd() && c.token().isWord(u"AS")) {
        c.step();
        c.skipSpace();
    }
    const auto endsFrom = [](const Token& t) { return anyWord(t, {u"WHERE", u"ORDER", u"LIMIT"}) || t.isSymbol(u";"); };
    if (!c.atEnd() && (c.token().is(TokenKind::Word) || c.token().is(TokenKind::QuotedName)) && !endsFrom(c.token()) &&
        !anyWord(c.token(), {u"GROUP", u"HAVING", u"UNION", u"JOIN", u"INNER", u"LEFT", u"RIGHT", u"OUTER", u"CROSS",
                             u"NATURAL"})) {
        shape.qualifier = c.token().text;
        c.step();
    }
    shape.fromClause = sqlText.mid(fromStart, c.offset - fromStart).trimmed();
    c.skipSpace();
    if (!c.atEnd() && !endsFrom(c.token()))
        return shape; // a join, a list of tables, grouping
    // Brackets are not counted here, so a subquery in the WHERE also keeps the statement from
    // counting as one table.
    for (qsizetype i = c.i; i < tokens.size(); ++i)
        if (anyWord(tokens[i], {u"GROUP", u"HAVING", u"UNION", u"JOIN", u"SELECT"}))
            return shape;
    shape.singleTable = plain;
    return shape;
}

// Gives the offset of the last ORDER outside brackets, or -1 if there is none or something follows
// that the clause cannot be parted from. "SELECT a FROM t ORDER BY a" gives 16; with " LIMIT 5"
// added it gives -1.
qsizetype closingOrderByAt(const QString& sqlText)
{
    const QList<Token> tokens = sql::tokenize(sqlText, false);
    Cursor c{tokens};
    int depth = 0;
    qsizetype orderAt = -1;
    for (; !c.atEnd(); c.step()) {
        const Token& t = c.token();
        if (t.isSymbol(u"("))
            ++depth;
        else if (t.isSymbol(u")"))
            --depth;
        else if (t.is(TokenKind::Parameter) && orderAt >= 0)
            return -1;
        else if (depth == 0 && t.isWord(u"ORDER"))
            orderAt = c.offset;
        else if (depth == 0 && orderAt >= 0 &&
                 (anyWord(t, {u"LIMIT", u"OFFSET", u"UNION", u"EXCEPT", u"INTERSECT"}) || t.isSymbol(u";")))
            return -1;
    }
    return orderAt;
}

} // namespace rolvek::detail
