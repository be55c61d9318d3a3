#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace rolvek::test {

// Keys and clicks put into the window system's queue, as a display server queues what a person types
// or clicks while the program is still busy with the key before: nothing reaches a window until the
// event loop takes it. QTest's own keys are handed over one by one, each after the last was handled.

// Text typed into the focused control of the widget's window, a key a character: '\t' is Tab.
void queueKeyClicks(QWidget* widget, const QString& text);
void queueKeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   const QString& text = {});
// A left click, or a double click, at the point of the widget (its centre when none is given).
void queueMouseClick(QWidget* widget, QPoint at = {-1, -1});
void queueMouseDoubleClick(QWidget* widget, QPoint at = {-1, -1});
// Runs the event loop until everything queued has been handled.
void deliverQueuedInput();

} // namespace rolvek::test
