#pragma once

// How long the event loop is kept from its events while it runs for spanMs: a chain of queued
// probes, each timed from its posting to its handling. `start` runs first, as an event.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>

#include <algorithm>
#include <functional>

namespace rolvek::bench {

inline double longestEventWait(int spanMs, const std::function<void()>& start)
{
    QObject context;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 posted = 0;
    double longest = 0;
    std::function<void()> probe = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - posted) / 1e6);
        if (now >= qint64(spanMs) * 1000000) {
            loop.quit();
            return;
        }
        posted = clock.nsecsElapsed();
        QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&context, start, Qt::QueuedConnection);
    posted = clock.nsecsElapsed();
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    loop.exec();
    return longest;
}

// One step run as an event: the longest any event waited while it ran (a chain of queued probes,
// as above, handled whenever the step lets events run), beside the step's own time.
struct StepWait
{
    double longestMs = 0;
    double totalMs = 0;
};

inline StepWait eventWaitOfStep(const std::function<void()>& step)
{
    QObject context;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 posted = 0;
    bool done = false;
    StepWait result;
    std::function<void()> probe = [&] {
        const qint64 now = clock.nsecsElapsed();
        result.longestMs = std::max(result.longestMs, (now - posted) / 1e6);
        if (done) {
            loop.quit();
            return;
        }
        posted = clock.nsecsElapsed();
        QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        &context,
        [&] {
            QElapsedTimer t;
            t.start();
            step();
            result.totalMs = t.nsecsElapsed() / 1e6;
            done = true;
        },
        Qt::QueuedConnection);
    posted = clock.nsecsElapsed();
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    loop.exec();
    return result;
}

} // namespace rolvek::bench
