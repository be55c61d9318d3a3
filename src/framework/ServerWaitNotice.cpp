#include "framework/ServerWaitNotice.h"

#include "platform/windows/BusyPointer.h"
#include "platform/db/ServerWait.h"
#include "platform/db/Services.h"

#include <QApplication>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

namespace rolvek {

namespace {

class ServerWaitNotice : public db::WaitNotice
{
public:
    explicit ServerWaitNotice(db::WaitingFor what)
    {
        if (QWidget* window = QApplication::activeWindow())
            m_bar = window->findChild<QStatusBar*>("StatusBar1");
        // A local file has no server to wait for: the words say what the wait is.
        if (m_bar)
            m_bar->showMessage(QString::fromLatin1(what == db::WaitingFor::LocalFile ? detail::localFileWaitText
                                                                                     : detail::serverWaitText));
    }
    ~ServerWaitNotice() override
    {
        if (m_bar)
            m_bar->clearMessage();
    }
    ServerWaitNotice(const ServerWaitNotice&) = delete;
    ServerWaitNotice& operator=(const ServerWaitNotice&) = delete;

private:
    BusyPointer m_pointer;
    QPointer<QStatusBar> m_bar;
};

} // namespace

void registerServerWaitNotice()
{
    db::services.showServerWait = [](db::WaitingFor what) { return std::make_unique<ServerWaitNotice>(what); };
}

} // namespace rolvek
