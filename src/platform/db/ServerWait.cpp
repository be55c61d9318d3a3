#include "platform/db/ServerWait.h"

#include "platform/BusyPointer.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <future>

namespace rolvek::detail {

namespace {

// Shorter answers are not worth a word: nothing changes on the screen for them.
constexpr auto quietWait = std::chrono::milliseconds(200);
constexpr auto eventSlice = std::chrono::milliseconds(20);

int g_waits = 0; // waits in progress on the user-interface thread, nested by its events

class WaitNotice
{
public:
    WaitNotice()
    {
        if (QWidget* window = QApplication::activeWindow())
            m_bar = window->findChild<QStatusBar*>("StatusBar1");
        if (m_bar)
            m_bar->showMessage(QString::fromLatin1(serverWaitText));
    }
    ~WaitNotice()
    {
        if (m_bar)
            m_bar->clearMessage();
    }
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

private:
    BusyPointer m_pointer;
    QPointer<QStatusBar> m_bar;
};

} // namespace

bool answerOf(const std::function<bool()>& statement)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread())
        return statement();
    std::future<bool> answer = std::async(std::launch::async, statement);
    if (answer.wait_for(quietWait) == std::future_status::ready)
        return answer.get();
    const WaitNotice notice;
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
