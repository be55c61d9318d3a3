#include "framework/ModalWindow.h"

#include "framework/Services.h"
#include "platform/windows/WindowInUse.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QWindow>
#include <QWidget>

#include <algorithm>

namespace rolvek {

namespace {

// Ends the loop when the window is hidden, and tells whether it was closed on the way.
class HideWatch : public QObject
{
public:
    HideWatch(QWidget* window, QEventLoop* loop) : QObject(window), m_loop(loop) { window->installEventFilter(this); }
    bool closed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            m_closing = true; // a refused close is followed by no hiding
        } else if (event->type() == QEvent::Hide) {
            closed = m_closing;
            m_loop->quit();
        } else if (event->type() == QEvent::Show) {
            m_closing = false;
        }
        return false;
    }

private:
    QEventLoop* m_loop;
    bool m_closing = false;
};

// A closed window that still has the focus is in the middle of the hand-over of the activation: the
// toolkit activates the next window, and only then leaves this one, touching it on the way. It goes
// once the focus has moved on, from the event loop, unless it is shown again meanwhile.
class DeleteAfterHandOver : public QObject
{
public:
    explicit DeleteAfterHandOver(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now != m_window->windowHandle())
                deleteWindow();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            deleteLater(); // open again: it stays
        }
        return false;
    }

private:
    QWidget* m_window;

    void deleteWindow()
    {
        m_window->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
        m_window->deleteLater();
    }
};

// Whether the window system hands the focus of a hidden window on to another: a window manager does;
// the display-less platforms leave it where it was.
bool handsActivationOn()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Whether the window system has another of the program's windows to give the focus to.
bool anotherWindowShown(const QWidget* window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [window](const QWidget* w) { return w != window && w->isVisible(); });
}

void deleteClosedWindow(QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (handle && QGuiApplication::focusWindow() == handle && handsActivationOn() && anotherWindowShown(window))
        new DeleteAfterHandOver(window);
    else
        window->deleteLater(); // no hand-over under way
}

// The window's modal showing is over: it takes input as any other again, and a window closed that
// unloads when it closes goes. True when it was unloaded.
bool endModal(QWidget* window, const HideWatch* watch, bool deleteOnClose)
{
    if (!window)
        return true;
    const bool closed = watch->closed;
    delete watch;
    window->setWindowModality(Qt::NonModal);
    window->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    if (!deleteOnClose || !closed)
        return false;
    deleteClosedWindow(window);
    return true;
}

QPointer<QWidget>& iconStoreSlot()
{
    static QPointer<QWidget> store;
    return store;
}

} // namespace

bool ShowModal(QWidget* window)
{
    if (!window)
        return false;
    QPointer<QWidget> guard(window);
    // The window it is opened from is in use again once it has gone.
    const ModalOpening opening = openingModalWindow(window);
    // A window that unloads when it closes is deleted only once its loop is over: deleted inside it,
    // the toolkit would hand the focus back to one of its fields when the window beneath is activated.
    const bool deleteOnClose = window->testAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // A window open beside the others (the envelope sizes beside the main window) becomes modal
    // only when it is shown anew.
    if (window->isVisible() && !window->isModal())
        window->hide();
    QEventLoop loop;
    auto* watch = new HideWatch(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    // Hidden and shown again before its loop could end (the stamp inventory hides its opener and shows
    // it on return), the window is still the modal one: its modality may change only once it is hidden,
    // or the toolkit would go on blocking the other windows after it has gone.
    while (guard && guard->isVisible())
        loop.exec();
    const bool unloaded = endModal(guard, watch, deleteOnClose);
    backFromModalWindow(opening);
    return unloaded;
}

void setIconStore(QWidget* window)
{
    iconStoreSlot() = window;
}

QWidget* iconStore()
{
    return iconStoreSlot();
}

QIcon storedPicture(const QWidget* element)
{
    // A pixmap read from a file stays in the pixmap cache: a second use reads nothing.
    const QString file = element->property("picture").toString();
    if (!file.isEmpty())
        return QIcon(QPixmap(file));
    const QPixmap pixmap = element->property("pixmap").value<QPixmap>();
    return pixmap.isNull() ? element->property("icon").value<QIcon>() : QIcon(pixmap);
}

void ShowAboutBox(QWidget* caller)
{
    if (!framework::services.showAbout)
        return;
    // Over a modal window the box is modal too, and the caller is in use again once it has closed.
    const ModalOpening opening = openingModalWindow(nullptr);
    if (framework::services.showAbout(caller))
        backFromModalWindow(opening);
}

} // namespace rolvek
