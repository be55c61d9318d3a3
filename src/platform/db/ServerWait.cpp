#include "platform/db/ServerWait.h"

#include "platform/db/Services.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace rolvek::detail {

namespace {

// Shorter answers are not worth a word: nothing changes on the screen for them.
constexpr auto quietWait = std::chrono::milliseconds(200);
constexpr auto eventSlice = std::chrono::milliseconds(20);

int g_waits = 0; // waits in progress on the user-interface thread, nested by its events

// One thread that runs the statements while the user-interface thread waits: handing a statement
// over costs far less than a thread of its own each, which a rebuild of many rows would feel.
class StatementThread
{
public:
    StatementThread() : m_thread([this] { work(); }) { m_thread.detach(); }

    std::future<bool> run(const std::function<bool()>& statement)
    {
        std::packaged_task<bool()> task(statement);
        std::future<bool> answer = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
        return answer;
    }

    // Lives to the end of the process: the thread may still be waiting for work as it ends.
    static StatementThread& instance()
    {
        static StatementThread* one = new StatementThread;
        return *one;
    }

private:
    void work()
    {
        for (;;) {
            std::packaged_task<bool()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_tasks.empty(); });
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<bool()>> m_tasks;
    std::thread m_thread;
};

} // namespace

bool answerOf(const std::function<bool()>& statement)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!db::services.showServerWait || !app || QThread::currentThread() != app->thread())
        return statement();
    std::future<bool> answer = StatementThread::instance().run(statement);
    if (answer.wait_for(quietWait) == std::future_status::ready)
        return answer.get();
    const std::unique_ptr<db::WaitNotice> notice = db::services.showServerWait();
    ++g_waits;
    const auto done = qScopeGuard([] { --g_waits; });
    while (answer.wait_for(eventSlice) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(eventSlice.count()));
    return answer.get();
}

} // namespace rolvek::detail

namespace rolvek {

bool waitingForServer()
{
    return detail::g_waits > 0;
}

} // namespace rolvek
