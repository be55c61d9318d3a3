#pragma once

#include <QChar>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <vector>

struct sqlite3;

namespace rolvek::detail {

// The collation that sorts text as a person reads it: in the user's language, without regard to
// case or accents ("Aaron" before "ALLCAPS", "Ábrahám" among the A's). Names that differ only in
// case or accents are equal to it, so the next column of an ORDER BY decides between them; the
// exact text breaks the tie of the whole order (withNameCollation). Servers get the same order
// from their tables' Unicode collation.
inline constexpr const char* NameCollation = "rolvek_names";

// The collation's order of two names: negative, zero (the same name, case and accents aside) or
// positive.
int compareNames(QStringView a, QStringView b);

// Whether text matches a LIKE pattern (% any text, _ one character, the escape character before
// either for itself) without regard to case or accents, as the collation compares: "øst" matches
// "Øst", "muller" matches "Müller".
bool nameLike(QStringView text, QStringView pattern, QChar escape = QChar());

// A LIKE pattern of nameLike read once, for matching many texts.
class NameLikePattern
{
public:
    struct Item
    {
        enum Kind { Literal, One, Any } kind;
        char32_t c = 0; // a Literal's folded letter
    };

    explicit NameLikePattern(QStringView pattern, QChar escape = QChar());
    // False for a pattern that ends in its escape character; such a pattern matches nothing.
    bool isValid() const { return m_valid; }
    bool matches(QStringView text) const;

private:
    std::vector<Item> m_items;
    bool m_valid = false;
};

// Registers the collation, and LIKE matching as nameLike has it, on an open SQLite connection:
// SQLite's own LIKE folds the case of ASCII letters only.
void registerNameCollation(const QSqlDatabase& db);
void registerNameCollation(sqlite3* handle);

// The SQLite statement with the collation on every plain column its ORDER BY sorts by that names
// none, and those columns again in their exact text at its end, so that rows the collation holds
// equal keep one order; numbers sort as numbers whatever the collation.
QString withNameCollation(const QString& sqliteSql);

} // namespace rolvek::detail

namespace rolvek {

// Whether the name begins with the text, case and accents aside, as a list in name order is searched.
bool nameStartsWith(QStringView name, QStringView text);

} // namespace rolvek
