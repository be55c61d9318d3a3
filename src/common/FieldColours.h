#pragma once

#include <QColor>

namespace rolvek {

// Field colours, set once at start-up.
inline QColor ColorLocked;
inline QColor ColorEditable;
inline QColor ColorHighlight;

} // namespace rolvek
