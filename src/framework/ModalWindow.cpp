#include "framework/ModalWindow.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace rolvek {

namespace {

// Ends the loop when the window is hidden.
class HideWatch : public QObject
{
public:
    HideWatch(QWidget* window, QEventLoop* loop) : QObject(window), m_loop(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};

QPointer<QWidget>& iconStoreSlot()
{
    static QPointer<QWidget> store;
    return store;
}

std::function<void(QWidget*)>& aboutBoxHandler()
{
    static std::function<void(QWidget*)> handler;
    return handler;
}

} // namespace

void ShowModal(QWidget* window)
{
    if (!window)
        return;
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    auto* watch = new HideWatch(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    if (window->isVisible())
        loop.exec();
    if (guard) {
        delete watch;
        guard->setWindowModality(Qt::NonModal);
    }
}

void setIconStore(QWidget* window)
{
    iconStoreSlot() = window;
}

QWidget* iconStore()
{
    return iconStoreSlot();
}

void setAboutBoxHandler(std::function<void(QWidget*)> handler)
{
    aboutBoxHandler() = std::move(handler);
}

void ShowAboutBox(QWidget* caller)
{
    if (aboutBoxHandler())
        aboutBoxHandler()(caller);
}

} // namespace rolvek
