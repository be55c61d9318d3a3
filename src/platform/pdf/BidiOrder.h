#pragma once

#include <QString>

namespace rolvek {

// Whether a text holds a right-to-left character or a direction control: its glyphs then stand in the
// order the bidi algorithm gives the whole text, so no part of it can be laid out apart from the rest
// (a number or a Latin word beside a Hebrew or Arabic one moves with it).
bool needsBidiOrder(const QString& text);

} // namespace rolvek
