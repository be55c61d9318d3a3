#pragma once

// What ran while the code under test waited for a server's answer or for rows read aside: the
// ticks of a 1 ms timer and the paints of a window, each counted inside a wait and outside one. A
// wait lets the windows paint and holds everything else back until it is over.

#include "platform/db/ServerWait.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace rolvek::test {

class WaitWatch : public QObject
{
public:
    // `atPaint` runs at each of the window's paints inside a wait, to look at the window meanwhile;
    // with no window given, at the paints of every window.
    explicit WaitWatch(QWidget* window, std::function<void()> atPaint = {})
        : m_window(window), m_atPaint(std::move(atPaint))
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this,
                         [this] { ++(waitingForServer() ? ticksWaiting : ticksAfter); });
        qApp->installEventFilter(this);
        m_timer.start();
    }
    ~WaitWatch() override { qApp->removeEventFilter(this); }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

    int ticksWaiting = 0;
    int ticksAfter = 0;
    int paintsWaiting = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !waitingForServer() || !watched->isWidgetType())
            return false;
        if (m_window && static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        ++paintsWaiting;
        if (m_atPaint)
            m_atPaint();
        return false;
    }

private:
    const QPointer<QWidget> m_window;
    std::function<void()> m_atPaint;
    QTimer m_timer;
};

} // namespace rolvek::test
