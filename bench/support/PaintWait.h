#pragma once

// How long the windows go without painting while a step runs. A wait of the program's for a
// database lets paints and exposures run and holds timers, queued calls and deferred deletes until
// its step ends, so the paints are what such a wait must still let happen: a small window of the
// probe's own, shown and painted, asks to be painted again at each of its paints, and the longest
// time between two of its paints is the figure. The step runs as an event meanwhile.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace rolvek::bench {

class PaintProbe : public QWidget
{
public:
    // Shown and painted once before it returns. A tool tip's window, so that the window under test
    // keeps its activation and focus.
    PaintProbe() : QWidget(nullptr, Qt::ToolTip)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(8, 8);
        show();
        const QDeadlineTimer deadline(10000);
        while (m_paints == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (m_paints == 0)
            qFatal("the paint probe's window was never painted");
    }

    // Runs `step` as an event and the event loop until `over` holds at one of the probe's paints
    // (given the time since the step was posted); the longest time between two paints, the first
    // counted from the step's posting.
    double longestGapWhile(const std::function<void()>& step, const std::function<bool(qint64 ns)>& over)
    {
        QEventLoop loop;
        QObject context;
        m_clock.start();
        m_last = 0;
        m_longestNs = 0;
        m_over = over;
        m_loop = &loop;
        update();
        QMetaObject::invokeMethod(&context, step, Qt::QueuedConnection);
        loop.exec();
        m_over = nullptr;
        return m_longestNs / 1e6;
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        ++m_paints;
        QPainter(this).fillRect(rect(), m_paints % 2 ? Qt::black : Qt::white);
        if (!m_loop)
            return;
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_last);
        m_last = now;
        if (m_over(now)) {
            m_loop->quit();
            m_loop = nullptr;
            return;
        }
        update(); // asked inside the paint, it is posted for after it
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
    int m_paints = 0;
    std::function<bool(qint64)> m_over;
    QEventLoop* m_loop = nullptr; // while measuring
};

// The longest the windows go without painting while the event loop runs for spanMs, `start` run
// first as an event.
inline double longestPaintWait(int spanMs, const std::function<void()>& start)
{
    PaintProbe probe;
    return probe.longestGapWhile(start, [&](qint64 now) { return now >= qint64(spanMs) * 1000000; });
}

// One step run as an event: the longest the windows went without painting while it ran, up to the
// first paint after it, beside the step's own time.
struct StepWait
{
    double longestMs = 0;
    double totalMs = 0;
};

inline StepWait paintWaitOfStep(const std::function<void()>& step)
{
    PaintProbe probe;
    StepWait result;
    bool done = false;
    result.longestMs = probe.longestGapWhile(
        [&] {
            QElapsedTimer t;
            t.start();
            step();
            result.totalMs = t.nsecsElapsed() / 1e6;
            done = true;
        },
        [&](qint64) { return done; });
    return result;
}

} // namespace rolvek::bench
