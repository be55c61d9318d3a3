/*
 * Cuts a SQL statement into tokens in one pass from left to right, and turns quoted tokens into
 * their values and back. The tokenizer picks a kind from the next one or two characters, a helper
 * finds where that token ends, and the next token starts there. Blanks and comments become tokens
 * too, so joining the texts of the list gives the statement back unchanged. Tokens keep their
 * quotes; the token's own methods take them off on demand.
 */
#include "platform/db/SqlLexer.h"

namespace rolvek::sql {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == '_' || c == '$' || c == '@';
}

// Accepts whatever may start a word, and digits too. The tokenizer's word loop relies on that
// overlap to move at least one character on.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '$' || c == '@';
}

// End (exclusive) of a literal that starts with `open` at `pos` and ends at `close`; a doubled
// closing character stands for itself.
qsizetype literalEnd(const QString& s, qsizetype pos, QChar close, bool doubledEscapes)
{
    // In 'it''s' the quotes at 3 and 4 are skipped as a pair, and the one at 6 closes it, giving
    // 7.
    qsizetype i = pos + 1;
    while (i < s.size()) {
        if (s[i] == close) {
            if (doubledEscapes && i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

qsizetype numberEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && (s[i].isDigit() || s[i] == '.'))
        ++i;
    // An exponent is taken only when a digit follows it, with or without a sign: 1.5e-3 is one
    // number, but 2em gives the number 2 and the word em.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E') && i + 1 < s.size() &&
        (s[i + 1].isDigit() || ((s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < s.size() && s[i + 2].isDigit())))
        i += 2;
    while (i < s.size() && s[i].isDigit())
        ++i;
    return i;
}

// A #…# date needs a closing # before the end of the line; otherwise # is a symbol.
bool looksLikeDate(const QString& s, qsizetype pos)
{
    const qsizetype end = s.indexOf('#', pos + 1);
    if (end < 0)
        return false;
    const QString inner = s.mid(pos + 1, end - pos - 1);
    return !inner.isEmpty() && inner.size() < 40 && inner[0].isDigit() && !inner.contains('\n');
}

} // namespace

QString Token::name() const
{
    if (kind != TokenKind::QuotedName || text.size() < 2)
        return text;
    const QChar close = text.back();
    QString inner = text.mid(1, text.size() - 2);
    // Brackets are left out because the tokenizer ends a bracketed name at the first ], so no
    // doubled one can be inside.
    if (close == '"' || close == '`')
        inner.replace(QString(2, close), QString(close));
    return inner;
}

QString Token::textValue() const
{
    if (kind != TokenKind::Text || text.isEmpty())
        return text;
    const QChar quote = text.front();
    // An unterminated literal has no closing quote to drop, so only the opening one goes; a lone
    // quote gives an empty text.
    QString inner = text.mid(1, text.size() >= 2 && text.back() == quote ? text.size() - 2 : text.size() - 1);
    inner.replace(QString(2, quote), QString(quote));
    return inner;
}

QList<Token> tokenize(const QString& s, bool jet)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Takes the text from i up to `end` and moves i there; `end` must lie beyond i, or the loop
    // would not finish.
    auto push = [&](TokenKind k, qsizetype end) {
        tokens.append({k, s.mid(i, end - i)});
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            // A comment to the end of the line: kept, but never read for quotes or placeholders.
            const qsizetype e = s.indexOf('\n', i);
            push(TokenKind::Space, e < 0 ? n : e);
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const qsizetype e = s.indexOf("*/", i + 2);
            push(TokenKind::Space, e < 0 ? n : e + 2);
        } else if (c.isSpace()) {
            qsizetype e = i;
            while (e < n && s[e].isSpace())
                ++e;
            push(TokenKind::Space, e);
        } else if (c == '\'') {
            push(TokenKind::Text, literalEnd(s, i, '\'', true));
        } else if (c == '"') {
            push(jet ? TokenKind::Text : TokenKind::QuotedName, literalEnd(s, i, '"', true));
        } else if (c == '[') {
            push(TokenKind::QuotedName, literalEnd(s, i, ']', false));
        } else if (c == '`') {
            push(TokenKind::QuotedName, literalEnd(s, i, '`', true));
        } else if (c == '#' && jet && looksLikeDate(s, i)) {
            push(TokenKind::Date, s.indexOf('#', i + 1) + 1);
        } else if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
            push(TokenKind::Number, numberEnd(s, i));
        } else if (isWordStart(c)) {
            qsizetype e = i;
            while (e < n && isWordChar(s[e]))
                ++e;
            push(TokenKind::Word, e);
        } else if (c == '?') {
            push(TokenKind::Parameter, i + 1);
        } else {
            // At the last character this holds just one, which matches no pair.
            const QString two = s.mid(i, 2);
            const bool pair = two == "<>" || two == "<=" || two == ">=" || two == "||" || two == "!=";
            push(TokenKind::Symbol, i + (pair ? 2 : 1));
        }
    }
    return tokens;
}

// The reverse of textValue for single quotes: O'Brien becomes 'O''Brien'.
QString quoteText(const QString& value)
{
    QString v = value;
    v.replace('\'', "''");
    return '\'' + v + '\'';
}

} // namespace rolvek::sql
