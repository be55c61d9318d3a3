#pragma once

// How long the window's thread keeps its events waiting: the longest gap between the events of a
// 10 ms timer, from start() to stop() (the gap up to stop() counted too).

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <functional>

namespace rolvek::test {

class EventGaps
{
public:
    // A gap a test allows, in ms: the sanitizer build runs everything several times slower and says
    // by how much in ROLVEK_TEST_SLOWDOWN.
    static qint64 allowed(qint64 ms)
    {
        const int slowdown = qEnvironmentVariableIntValue("ROLVEK_TEST_SLOWDOWN");
        return ms * std::max(slowdown, 1);
    }

    // `atEvent` runs at each of the timer's events, to look at the window meanwhile.
    explicit EventGaps(std::function<void()> atEvent = {}) : m_atEvent(std::move(atEvent))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            note();
            if (m_atEvent)
                m_atEvent();
        });
    }

    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The longest gap, in ms.
    qint64 stop()
    {
        note();
        m_timer.stop();
        return m_longest;
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    void note()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    std::function<void()> m_atEvent;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace rolvek::test
