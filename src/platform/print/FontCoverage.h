#pragma once

#include <QString>

namespace rolvek {

// The replacement character, printed where no installed font can draw a character.
inline constexpr char16_t ReplacementCharacter = u'\uFFFD';

// Whether some installed font has a glyph for the code point (found through fontconfig, which the
// toolkit's own font fallback searches too). Answers are kept for the process.
bool installedFontsHave(char32_t codePoint);

// The text as it can be printed: every character that no installed font has becomes the replacement
// character, so it shows as a mark of its own and never as another letter or as nothing.
QString printableText(const QString& text);

} // namespace rolvek
