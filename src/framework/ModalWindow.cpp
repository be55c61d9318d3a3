#include "framework/ModalWindow.h"

#include "framework/Services.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

// A closed window the toolkit still counts as the active one is in the middle of its hand-over of
// the activation: the toolkit activates the next window (whose activation may run the event loop,
// and with it a deletion) before it deactivates this one. Such a window is deleted once its
// deactivation is through (the activation change is the last event it is sent), unless it was shown
// again meanwhile.
class DeleteWhenInactive : public QObject
{
public:
    explicit DeleteWhenInactive(QWidget* window) : QObject(window)
    {
        window->installEventFilter(this);
        // The toolkit may also stop counting it active without sending it the change; and with no
        // other window for it to activate, it goes on counting the hidden window active for good:
        // then no hand-over is under way, and the window goes after a while.
        auto* check = new QTimer(this);
        connect(check, &QTimer::timeout, this, [this, window] {
            if (window->isVisible())
                return;
            if (QApplication::activeWindow() != window || ++m_checksStillActive >= ChecksBeforeGivingUp)
                deleteWindow(window);
        });
        check->start(CheckEveryMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            window->removeEventFilter(this);
            deleteLater(); // open again: it stays
        } else if (event->type() == QEvent::ActivationChange && !window->isActiveWindow() && !window->isVisible()) {
            deleteWindow(window);
        }
        return false;
    }

private:
    static constexpr int CheckEveryMs = 50;
    static constexpr int ChecksBeforeGivingUp = 10;
    int m_checksStillActive = 0;

    void deleteWindow(QWidget* window)
    {
        window->removeEventFilter(this);
        deleteLater();
        window->deleteLater();
    }
};

void deleteClosedWindow(QWidget* window)
{
    if (QApplication::activeWindow() == window)
        new DeleteWhenInactive(window);
    else
        window->deleteLater();
}

QPointer<QWidget>& iconStoreSlot()
{
    static QPointer<QWidget> store;
    return store;
}

} // namespace

void ShowModal(QWidget* window)
{
    if (!window)
        return;
    QPointer<QWidget> guard(window);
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
    if (!guard)
        return;
    const bool closed = watch->closed;
    delete watch;
    guard->setWindowModality(Qt::NonModal);
    guard->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    if (deleteOnClose && closed)
        deleteClosedWindow(guard);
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
    if (framework::services.showAbout)
        framework::services.showAbout(caller);
}

} // namespace rolvek
