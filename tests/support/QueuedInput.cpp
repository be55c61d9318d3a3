#include "QueuedInput.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace rolvek::test {

namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

QWindow* windowOf(QWidget* widget)
{
    QWidget* top = widget->window();
    return top->windowHandle();
}

void queueKey(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QWindowSystemInterface::handleKeyEvent<Queued>(windowOf(widget), type, key, modifiers, text);
}

int keyOf(QChar c)
{
    if (c == '\t')
        return Qt::Key_Tab;
    if (c == '\n' || c == '\r')
        return Qt::Key_Return;
    return c.toUpper().unicode();
}

void queueButton(QWidget* widget, QPoint at, QEvent::Type type, Qt::MouseButtons down)
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    const QPointF local = widget->mapTo(widget->window(), at);
    const QPointF global = widget->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<Queued>(windowOf(widget), local, global, down, Qt::LeftButton, type);
}

} // namespace

void queueKeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    queueKey(widget, QEvent::KeyPress, key, modifiers, text);
    queueKey(widget, QEvent::KeyRelease, key, modifiers, text);
}

void queueKeyClicks(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        queueKeyClick(widget, Qt::Key(keyOf(c)), Qt::NoModifier, c == '\n' ? QString("\r") : QString(c));
}

void queueMouseClick(QWidget* widget, QPoint at)
{
    queueButton(widget, at, QEvent::MouseButtonPress, Qt::LeftButton);
    queueButton(widget, at, QEvent::MouseButtonRelease, Qt::NoButton);
}

void queueMouseDoubleClick(QWidget* widget, QPoint at)
{
    queueMouseClick(widget, at);
    queueMouseClick(widget, at);
}

void deliverQueuedInput()
{
    while (QWindowSystemInterface::windowSystemEventsQueued() > 0)
        QCoreApplication::processEvents();
    // What the input's handlers posted in turn (queued Tabs, deferred deletes).
    QCoreApplication::processEvents();
}

} // namespace rolvek::test
