/*
 * Turns a designed frame into Qt window flags and keeps the size of fixed windows. setWindowFrame
 * records on the window whether its border is fixed, and setWindowSize reads that record to choose
 * between pinning and resizing, so a window without the record is treated as resizable.
 */
#include "platform/windows/WindowFrame.h"

#include <QStatusBar>
#include <QWidget>

namespace rolvek {

namespace {

constexpr char FixedSizeProperty[] = "fixedBorder";

bool isToolWindow(BorderStyle style)
{
    return style == BorderStyle::FixedToolWindow || style == BorderStyle::SizableToolWindow;
}

} // namespace

bool WindowFrame::fixedSize() const
{
    return borderStyle != BorderStyle::Sizable && borderStyle != BorderStyle::SizableToolWindow;
}

Qt::WindowFlags windowFlagsFor(const WindowFrame& frame, Qt::WindowType kind)
{
    // Only the hints named here: Qt adds every box to a window that names none.
    Qt::WindowFlags flags = (isToolWindow(frame.borderStyle) ? Qt::Tool : kind) | Qt::CustomizeWindowHint;
    // Returns before the title hint is added, so a borderless window gets no title bar or boxes
    // whatever the other fields say.
    if (frame.borderStyle == BorderStyle::None)
        return flags | Qt::FramelessWindowHint;
    flags |= Qt::WindowTitleHint;
    if (frame.fixedSize())
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    if (!frame.controlBox)
        return flags;
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (frame.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (frame.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

void setWindowFrame(QWidget* window, const WindowFrame& frame, Qt::WindowType kind)
{
    window->setWindowFlags(windowFlagsFor(frame, kind));
    window->setProperty(FixedSizeProperty, frame.fixedSize());
    if (!frame.fixedSize())
        return;
    // A grip that cannot resize the window would only take room from the status text.
    for (QStatusBar* bar : window->findChildren<QStatusBar*>())
        bar->setSizeGripEnabled(false);
    // Sets minimum and maximum to the present size; a plain resize() would then be clamped back to
    // it, so setWindowSize moves both.
    window->setFixedSize(window->size());
}

void setWindowSize(QWidget* window, QSize size)
{
    if (window->property(FixedSizeProperty).toBool())
        window->setFixedSize(size);
    else
        window->resize(size);
}

} // namespace rolvek
