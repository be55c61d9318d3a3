#pragma once

// Texts a user may type into a name or an address, from every script the book is used with: the
// letters whose UTF-16 code unit has a low byte of 0xD8 to 0xDB (Ø Ù Ú Û, Hebrew ט י ך כ, 寛 …)
// among them, which MariaDB's ODBC driver takes for the head of a surrogate pair.

#include <QList>
#include <QPair>
#include <QString>

namespace rolvek::test {

inline QList<QPair<const char*, QString>> typedTexts()
{
    // clang-format off
    return {
        {"ascii", QStringLiteral("Smith")},
        {"O slash", QStringLiteral("Østergård")},
        {"O slash alone", QStringLiteral("Ø")},
        {"Orsted", QStringLiteral("Ørsted")},
        {"U grave", QStringLiteral("Ùbeda")},
        {"U acute caps", QStringLiteral("NÚÑEZ")},
        {"U circumflex", QStringLiteral("Ûlrich")},
        {"four in a row", QStringLiteral("ØÙÚÛ")},
        {"lower o slash", QStringLiteral("Bjørn Ødegård")},
        {"umlauts", QStringLiteral("Müller-Lüdenscheidt")},
        {"sharp s", QStringLiteral("Straße")},
        {"c cedilla", QStringLiteral("Çelik")},
        {"l stroke", QStringLiteral("Łukasiewicz")},
        {"caron", QStringLiteral("Dvořák")},
        {"thorn eth", QStringLiteral("Þórðarson")},
        {"ae ligature", QStringLiteral("Ærøskøbing")},
        {"n tilde", QStringLiteral("Peña Núñez")},
        {"a ring", QStringLiteral("Ångström")},
        {"o double acute", QStringLiteral("Erdős")},
        {"turkish i", QStringLiteral("İnönü Işık")},
        {"vietnamese", QStringLiteral("Nguyễn Thị Minh Khai")},
        {"greek", QStringLiteral("Παπαδόπουλος")},
        {"greek koppa", QStringLiteral("Ϙϙ Ϛϛ")},
        {"cyrillic", QStringLiteral("Иванов")},
        {"cyrillic schwa", QStringLiteral("Әлиев")},
        {"cyrillic yo", QStringLiteral("Ёлкина Щукина")},
        {"ukrainian", QStringLiteral("Ґалаґан Їжак")},
        {"armenian", QStringLiteral("Հովհաննիսյան")},
        {"georgian", QStringLiteral("ჯავახიშვილი")},
        {"hebrew cohen", QStringLiteral("כהן")},
        {"hebrew levi", QStringLiteral("לוי")},
        {"hebrew tet yod", QStringLiteral("טייב")},
        {"hebrew final kaf", QStringLiteral("ברך")},
        {"hebrew pointed", QStringLiteral("שָׂרָה")},
        {"arabic", QStringLiteral("محمد عبد الله")},
        {"arabic small high", QStringLiteral("قۘرآن")},
        {"persian", QStringLiteral("پژوهش")},
        {"devanagari", QStringLiteral("श्रीनिवास")},
        {"thai", QStringLiteral("สมชาย")},
        {"cjk hiro", QStringLiteral("寛")},
        {"cjk name", QStringLiteral("山田太郎")},
        {"cjk city", QStringLiteral("東京都")},
        {"cjk tatami", QStringLiteral("畳屋")},
        {"chinese", QStringLiteral("张伟 王芳")},
        {"hiragana", QStringLiteral("さくら")},
        {"katakana", QStringLiteral("カタカナ")},
        {"hangul", QStringLiteral("김민준")},
        {"emoji", QStringLiteral("Smile 😀")},
        {"emoji with skin tone", QStringLiteral("👍🏽")},
        {"emoji family", QStringLiteral("👨‍👩‍👧")},
        {"flag", QStringLiteral("🇩🇰")},
        {"combining acute", QStringLiteral("Jose\u0301")},
        {"combining tilde", QStringLiteral("Nun\u0303ez")},
        {"combining ring", QStringLiteral("A\u030Angstro\u0308m")},
        {"music symbol", QStringLiteral("𝄞 Clef")},
        {"cjk extension b", QStringLiteral("𠜎𠜱")},
        {"cjk extension b name", QStringLiteral("𨭎田")},
        {"mixed scripts", QStringLiteral("Ørsted-Иванов 寛 😀")},
    };
    // clang-format on
}

} // namespace rolvek::test
