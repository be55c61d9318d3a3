#include "data/modSecurity.h"

#include <array>
#include <string_view>

namespace rolvek {

namespace {

constexpr char16_t FirstCode = 35;
constexpr char16_t LastCode = 126;
constexpr int AlphabetLength = LastCode - FirstCode + 1;

// Place k holds the substitute of the character with code 34 + k. Installed positional
// settings rows were written with this alphabet: never reorder it.
constexpr std::string_view Alphabet1 =
    R"abc(,fVRlsZMH5d9;b\K:'2G[y/$St~7{CO(E0I?>]qF<ipAL=3UQ*}na+uohzk1mY%)cTJe`N8WB.g4-jvr^x&wXP6D@#_|)abc";
static_assert(Alphabet1.size() == AlphabetLength);

std::string_view alphabetText(int alphabet)
{
    return alphabet == 1 ? Alphabet1 : std::string_view();
}

// Substitutes by code; 0 where a code has none.
using Table = std::array<char16_t, 257>;

Table substitutionTable(std::string_view alphabet)
{
    Table table{};
    for (std::size_t k = 0; k < alphabet.size() && k < AlphabetLength; ++k)
        table[FirstCode + k] = char16_t(alphabet[k]);
    return table;
}

QChar scrambled(QChar c, const Table& table)
{
    const char16_t code = c.unicode();
    return code < table.size() && table[code] ? QChar(table[code]) : c;
}

// The lowest code whose substitute is c; c itself when none is.
QChar unscrambled(QChar c, const Table& table)
{
    for (std::size_t code = 1; code < table.size(); ++code) {
        if (table[code] && table[code] == c.unicode())
            return QChar(char16_t(code));
    }
    return c;
}

} // namespace

QString ScrambleText(const QString& text, int mode, int alphabet)
{
    if (mode != 0 && mode != 1)
        return text;
    const Table table = substitutionTable(alphabetText(alphabet));
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        result += mode == 0 ? scrambled(c, table) : unscrambled(c, table);
    return result;
}

} // namespace rolvek
