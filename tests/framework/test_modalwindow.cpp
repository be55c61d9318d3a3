// A modal window's life beside the window system's hand-over of the activation: opened and closed by
// a timer while another window is being activated, deleted by ShowModal alone, and no event loop run
// from a focus handler.
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"

#include "RunOnceWhen.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace rolvek;

namespace {

// A window whose field shows a hint in the status bar when it gets the focus, as every window's
// fields do; it notes while that focus handler is running.
class HintedWindow : public QMainWindow
{
public:
    HintedWindow()
    {
        resize(400, 300);
        auto* bar = new QStatusBar(this);
        bar->setObjectName("StatusBar1");
        setStatusBar(bar);
        field = new QLineEdit(this);
        setCentralWidget(field);
        field->installEventFilter(&m_hint);
    }
    QLineEdit* field = nullptr;
    bool inFocusHandler = false;
    int hintsShown = 0;

private:
    class Hint : public QObject
    {
    public:
        explicit Hint(HintedWindow* window) : m_window(window) {}

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::FocusIn) {
                m_window->inFocusHandler = true;
                SetStatusBar(m_window, "Enter the name");
                ++m_window->hintsShown;
                m_window->inFocusHandler = false;
            }
            return false;
        }

    private:
        HintedWindow* m_window;
    };
    Hint m_hint{this};
};

// A window that unloads when it closes, as the program's modal windows do.
QWidget* unloadingWindow(const QString& name)
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(200, 150);
    return window;
}

// The window beneath is activated as the closed window goes, as the user clicking it would: with no
// window manager the toolkit hands nothing on, and a window manager on a loaded machine may leave the
// focus nowhere, where a user would click.
void handActivationTo(QWidget* beneath)
{
    if (beneath)
        beneath->activateWindow();
}

// Closes the window once the window system has made it the active window (and the condition holds).
void closeWhenActive(
    QWidget* window, QWidget* beneath = nullptr, std::function<bool()> ready = [] { return true; })
{
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, beneath, ready] {
        if (!window->isActiveWindow() || !ready())
            return;
        window->close();
        handActivationTo(beneath);
    });
    poll->start(5);
}

} // namespace

class TestModalWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        test::setProgramIdentity(m_folder->path());
    }

    // The window beneath a closed modal window is activated again; a timer meanwhile opens and closes a
    // second modal window. Each modal window is deleted once, after the activation has moved on, and
    // no timer runs inside the field's focus handler.
    void timerOpensAndClosesAModalWindowDuringAnActivation()
    {
        HintedWindow beneath;
        beneath.show();
        QVERIFY(QTest::qWaitForWindowActive(&beneath));
        beneath.field->setFocus();
        QTRY_VERIFY(beneath.field->hasFocus());

        QPointer<QWidget> first = unloadingWindow("frmFirst");
        QPointer<QWidget> second;
        bool timerInsideFocusHandler = false;
        bool secondUnloaded = false;
        // Armed as the first window closes: fires once the window beneath is being activated again.
        QTimer opener;
        opener.setInterval(0);
        QObject::connect(&opener, &QTimer::timeout, &beneath, [&] {
            if (!beneath.inFocusHandler && !beneath.isActiveWindow())
                return;
            opener.stop();
            timerInsideFocusHandler = beneath.inFocusHandler;
            second = unloadingWindow("frmSecond");
            // Inside the focus handler, it stays until the first window is gone: deleted then, the
            // first window would be touched by the activation still under way.
            closeWhenActive(second, &beneath, [&] { return !timerInsideFocusHandler || !first; });
            secondUnloaded = ShowModal(second);
        });
        test::runOnceWhen([&] { return first->isActiveWindow(); },
                          [&] {
                              opener.start();
                              first->close();
                              handActivationTo(&beneath);
                          },
                          first);
        const int hintsBefore = beneath.hintsShown;
        QVERIFY(ShowModal(first));
        QTRY_VERIFY(!opener.isActive());
        QVERIFY(!timerInsideFocusHandler);
        QVERIFY(secondUnloaded);
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!second);
        QTRY_VERIFY(beneath.isActiveWindow());
        QTRY_VERIFY(beneath.hintsShown > hintsBefore);
        QVERIFY(beneath.field->hasFocus());
    }

    // A window closed with no other window shown goes too: no hand-over is under way.
    void modalWindowClosedOverNoOtherWindowIsDeleted()
    {
        QPointer<QWidget> alone = unloadingWindow("frmAlone");
        closeWhenActive(alone);
        QVERIFY(ShowModal(alone));
        QTRY_VERIFY(!alone);
    }

    // A window that hides without closing stays loaded, and its caller keeps it.
    void hiddenModalWindowStays()
    {
        QPointer<QWidget> kept = unloadingWindow("frmKept");
        auto* poll = new QTimer(kept);
        QObject::connect(poll, &QTimer::timeout, kept, [&] {
            if (kept->isActiveWindow())
                kept->hide();
        });
        poll->start(5);
        QVERIFY(!ShowModal(kept));
        poll->stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kept);
        delete kept.data();
    }

private:
    std::unique_ptr<test::TempProgramFolder> m_folder;
};

QTEST_MAIN(TestModalWindow)
#include "test_modalwindow.moc"
