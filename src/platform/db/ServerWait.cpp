#include "platform/db/ServerWait.h"

#include "platform/system/UserStep.h"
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
#include <utility>

namespace rolvek::detail {

namespace {

// Answers within a slice cost the windows nothing; a longer wait lets them paint between slices,
// and says so once it is long enough for the user to notice.
constexpr auto eventSlice = std::chrono::milliseconds(10);
constexpr auto quietWait = std::chrono::milliseconds(200);

int g_waits = 0; // waits in progress on the user-interface thread, nested by its events

// Named, not cast: this layer links no widgets, and only a program with windows paints meanwhile.
bool onTheWindowsThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QApplication") && QThread::currentThread() == app->thread();
}

// Waits until `readyWithin` finds the work done, letting the windows' events run meanwhile.
void waitWithEvents(const std::function<bool(std::chrono::milliseconds)>& readyWithin, db::WaitingFor what)
{
    if (readyWithin(eventSlice))
        return;
    StepWait wait;
    ++g_waits;
    const auto done = qScopeGuard([] { --g_waits; });
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<db::WaitNotice> notice;
    do {
        wait.paintAndExpose();
        if (!notice && db::services.showServerWait && std::chrono::steady_clock::now() - started >= quietWait)
            notice = db::services.showServerWait(what);
    } while (!readyWithin(eventSlice));
}

} // namespace

// One thread a connection, rather than one a statement: handing a statement over costs far less
// than a thread of its own each, which a rebuild of many rows would feel.
struct StatementThread::Impl
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<bool()>> tasks;
    bool ending = false;
    std::thread thread;

    void work()
    {
        for (;;) {
            std::packaged_task<bool()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return ending || !tasks.empty(); });
                if (tasks.empty())
                    return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

StatementThread::StatementThread() : m_impl(std::make_unique<Impl>())
{
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->work(); });
}

StatementThread::~StatementThread()
{
    {
        const std::lock_guard lock(m_impl->mutex);
        m_impl->ending = true;
    }
    m_impl->wake.notify_one();
    m_impl->thread.join();
}

std::future<bool> StatementThread::run(const std::function<bool()>& statement)
{
    std::packaged_task<bool()> task(statement);
    std::future<bool> answer = task.get_future();
    {
        const std::lock_guard lock(m_impl->mutex);
        m_impl->tasks.push_back(std::move(task));
    }
    m_impl->wake.notify_one();
    return answer;
}

bool answerWhilePainting(StatementThread& thread, const std::function<bool()>& statement)
{
    if (!onTheWindowsThread())
        return statement();
    std::future<bool> answer = thread.run(statement);
    waitWithEvents(
        [&answer](std::chrono::milliseconds slice) { return answer.wait_for(slice) == std::future_status::ready; },
        db::WaitingFor::Server);
    return answer.get();
}

bool waitsWithEvents()
{
    return onTheWindowsThread();
}

void awaitBeside(const std::function<bool(std::chrono::milliseconds)>& readyWithin, db::WaitingFor what)
{
    if (!onTheWindowsThread()) {
        while (!readyWithin(eventSlice)) {
        }
        return;
    }
    waitWithEvents(readyWithin, what);
}

} // namespace rolvek::detail

namespace rolvek {

bool waitingForServer()
{
    return detail::g_waits > 0;
}

} // namespace rolvek
