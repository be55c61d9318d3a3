#pragma once

#include <QColor>

namespace rolvek {

// The background colours of a field by its state, set once at start-up.
struct FieldColours
{
    QColor ColorLocked;
    QColor ColorEditable;
    QColor ColorHighlight;
};

// The one set of field colours of the run.
inline FieldColours& fieldColours()
{
    static FieldColours colours;
    return colours;
}

} // namespace rolvek
