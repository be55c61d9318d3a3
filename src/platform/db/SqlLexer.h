#pragma once

#include <QList>
#include <QString>

namespace rolvek::sql {

enum class TokenKind {
    Space,      // blanks and comments
    Word,       // a name or keyword
    QuotedName, // [name], "name" (not in Jet), `name`
    Text,       // 'text' and, in Jet, "text"
    Date,       // #…# (Jet)
    Number,
    Parameter, // ?
    Symbol,    // operators and punctuation; <> <= >= || are one token
};

struct Token
{
    TokenKind kind;
    QString text; // as written

    bool is(TokenKind k) const { return kind == k; }
    bool isSymbol(QStringView s) const { return kind == TokenKind::Symbol && text == s; }
    bool isWord(QStringView w) const { return kind == TokenKind::Word && text.compare(w, Qt::CaseInsensitive) == 0; }
    // A name without its quotes ("[Last Name]" gives "Last Name"); words as written.
    QString name() const;
    // The value of a text literal without its quotes.
    QString textValue() const;
};

// Splits a statement into tokens. In Jet "…" is a text literal and #…# a date; elsewhere "…" is a
// quoted name. An unterminated literal runs to the end of the statement.
QList<Token> tokenize(const QString& sql, bool jet);

// The SQL text literal of a value: quotes around it, quotes inside doubled.
QString quoteText(const QString& value);

} // namespace rolvek::sql
