#pragma once

#include <QString>

namespace rolvek {

// The reversible character substitution of the positional settings layout.
// mode 0 scrambles, 1 unscrambles, any other mode returns the text as it is.
// Only characters with codes 35 to 126 are substituted; the length never changes.
QString ScrambleText(const QString& text, int mode, int alphabet);

} // namespace rolvek
