#pragma once

#include <QSize>
#include <Qt>

class QWidget;

namespace rolvek {

// A window's border as a form designs it.
enum class BorderStyle {
    None = 0,
    FixedSingle = 1,
    Sizable = 2,
    FixedDialog = 3,
    FixedToolWindow = 4,
    SizableToolWindow = 5,
};

// A window's frame as designed: its border and the boxes of its title bar. Without the control
// box the title bar has no box at all.
struct WindowFrame
{
    BorderStyle borderStyle = BorderStyle::Sizable;
    bool controlBox = true;
    bool minButton = true;
    bool maxButton = true;

    bool fixedSize() const;
    bool operator==(const WindowFrame&) const = default;
};

// The frame of most windows: a fixed border and the close box only.
constexpr WindowFrame FixedFrame{BorderStyle::FixedSingle, true, false, false};

// The window flags of a frame for a window of the kind given (Qt::Window or Qt::Dialog).
Qt::WindowFlags windowFlagsFor(const WindowFrame& frame, Qt::WindowType kind);

// Gives a window, before it is shown, its designed frame. A window of a fixed border cannot be
// resized by the user: it keeps the size it has now, or the size setWindowSize gives it later.
void setWindowFrame(QWidget* window, const WindowFrame& frame, Qt::WindowType kind = Qt::Window);

// Sizes a window; one of a fixed border keeps the new size as its only size.
void setWindowSize(QWidget* window, QSize size);

} // namespace rolvek
