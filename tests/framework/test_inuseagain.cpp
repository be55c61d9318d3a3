// The one signal a window's activation follows: told once as the window is first shown and once each
// time the user comes back to it (a modal window it opened has closed, another window of the program
// was in use), never for a box shown and dismissed inside its own step, never for a window being
// closed, and never from inside the toolkit's activation.
#include "framework/ModalWindow.h"
#include "platform/windows/WindowInUse.h"

#include "RunOnceWhen.h"
#include "TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace rolvek;

namespace {

// A window of the program whose activation counts how often it comes into use, and notes whether
// that ever happened while the toolkit was delivering its activation.
class CountingWindow : public QWidget
{
public:
    explicit CountingWindow(const QString& title) : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QString(title).remove(' '));
        setWindowTitle(title);
        resize(300, 200);
        setWindowMsgTitle(this, title);
        onInUseAgain(this, [this] {
            ++comings;
            if (m_inActivation)
                toldInsideActivation = true;
        });
    }
    int comings = 0;
    bool toldInsideActivation = false;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate && event->type() != QEvent::ActivationChange)
            return QWidget::event(event);
        m_inActivation = true;
        const bool done = QWidget::event(event);
        m_inActivation = false;
        return done;
    }

private:
    bool m_inActivation = false;
};

// With no window manager to hand the activation on as a window closes, the test does as one would.
void handActivationTo(QWidget* beneath)
{
    if (beneath && QGuiApplication::platformName() == "offscreen")
        beneath->activateWindow();
}

// Runs `act` once the window is the active one, from the event loop the window waits in.
void whenActive(QWidget* window, std::function<void()> act)
{
    test::runOnceWhen([window] { return window->isActiveWindow(); }, std::move(act), window);
}

// Shows the window and waits until the window system has made it active and its coming into use has
// been told.
bool bringUp(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

// Lets the window system's activation and whatever it queued run. A window manager need not hand
// the activation back to the window beneath a closed one: the user clicks it then.
void settle(QWidget* active)
{
    if (!active->isActiveWindow())
        active->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(active));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// How often the window system activated each of two windows after the other.
class ActivationCount : public QObject
{
public:
    ActivationCount(QWidget* first, QWidget* second) : m_first(first), m_second(second), m_last(second)
    {
        qApp->installEventFilter(this);
    }
    int toFirst = 0;
    int toSecond = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched != m_last &&
            (watched == m_first || watched == m_second)) {
            ++(watched == m_first ? toFirst : toSecond);
            m_last = watched;
        }
        return false;
    }

private:
    QObject* m_first;
    QObject* m_second;
    QObject* m_last;
};

// A modal window of the kind the case names, closed or hidden by the user once it is active.
QWidget* modalWindow(const QString& kind)
{
    QWidget* window = kind == "box-like dialog" ? static_cast<QWidget*>(new QDialog) : new QWidget(nullptr, Qt::Window);
    window->setObjectName("modal");
    window->resize(200, 150);
    if (kind == "titled, unloads")
        window->setAttribute(Qt::WA_DeleteOnClose);
    if (kind.startsWith("titled"))
        setWindowMsgTitle(window, "Modal Window");
    return window;
}

} // namespace

class TestInUseAgain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        test::setProgramIdentity(m_folder->path());
    }

    // Each return from a modal window the window opened tells it once, as ShowModal returns, whether
    // the window system has activated it again by then or does so afterwards.
    void onceAfterEachModalWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("close");
        QTest::newRow("titled, closed") << "titled" << true;
        QTest::newRow("titled, hidden") << "titled" << false;
        QTest::newRow("titled, unloads as it closes") << "titled, unloads" << true;
        QTest::newRow("a toolkit dialog") << "box-like dialog" << true;
        QTest::newRow("untitled window") << "untitled" << true;
    }
    void onceAfterEachModalWindow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, close);
        CountingWindow opener("Opener");
        QVERIFY(bringUp(&opener));
        QCOMPARE(opener.comings, 1); // its first showing
        for (int round = 1; round <= 3; ++round) {
            QPointer<QWidget> modal = modalWindow(kind);
            whenActive(modal, [modal, close, &opener] {
                if (close)
                    modal->close();
                else
                    modal->hide();
                handActivationTo(&opener);
            });
            ShowModal(modal);
            QCOMPARE(opener.comings, 1 + round);
            settle(&opener);
            QCOMPARE(opener.comings, 1 + round);
            QVERIFY(!opener.toldInsideActivation);
            delete modal;
        }
    }

    // A modal window opened from a modal window: each is told as the one it opened closes.
    void nestedModalWindowsTellTheirOwnOpeners()
    {
        CountingWindow opener("Opener");
        QVERIFY(bringUp(&opener));
        auto* first = new CountingWindow("First Modal");
        first->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<CountingWindow> firstAlive(first);
        int firstComings = 0;
        whenActive(first, [first, &firstComings, &opener] {
            const int before = first->comings;
            auto* second = new CountingWindow("Second Modal");
            second->setAttribute(Qt::WA_DeleteOnClose);
            whenActive(second, [second, first] {
                second->close();
                handActivationTo(first);
            });
            ShowModal(second);
            firstComings = first->comings - before;
            first->close();
            handActivationTo(&opener);
        });
        QVERIFY(ShowModal(first));
        QCOMPARE(firstComings, 1);
        QCOMPARE(opener.comings, 2);
        settle(&opener);
        QCOMPARE(opener.comings, 2);
        QTRY_VERIFY(!firstAlive);
    }

    // Going to another window of the program and back tells the window once per return; the other
    // window is told as the user goes to it. A window manager may hand the activation back and forth
    // more often than asked: a window is never told more often than it came back.
    void onceAfterEachReturnFromAnotherWindow_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::newRow("a titled window") << true;
        QTest::newRow("a window of the program without a title") << false;
    }
    void onceAfterEachReturnFromAnotherWindow()
    {
        QFETCH(bool, titled);
        CountingWindow main("Main Menu");
        QWidget other(nullptr, Qt::Window);
        other.resize(250, 150);
        if (titled)
            setWindowMsgTitle(&other, "Other Window");
        else
            setProgramWindow(&other);
        int otherComings = 0;
        onInUseAgain(&other, [&otherComings] { ++otherComings; });
        QVERIFY(bringUp(&main));
        QVERIFY(bringUp(&other));
        QCOMPARE(main.comings, 1);
        QCOMPARE(otherComings, 1);
        ActivationCount back(&main, &other);
        for (int round = 1; round <= 3; ++round) {
            main.activateWindow();
            settle(&main);
            other.activateWindow();
            settle(&other);
        }
        QVERIFY(main.comings >= 1 + 3);
        QVERIFY(main.comings <= 1 + back.toFirst);
        QVERIFY(otherComings >= 1 + 3);
        QVERIFY(otherComings <= 1 + back.toSecond);
        if (QGuiApplication::platformName() == "offscreen") {
            QCOMPARE(main.comings, 4);
            QCOMPARE(otherComings, 4);
        }
        QVERIFY(!main.toldInsideActivation);
    }

    // A box shown and answered inside the window's own step, or a window of another program (one
    // that is none of the program's), is no leaving it: coming back from either tells nothing.
    void noneAfterABoxOrAnotherProgramsWindow_data()
    {
        QTest::addColumn<QString>("away");
        QTest::newRow("a message box") << "box";
        QTest::newRow("another program's window") << "foreign";
    }
    void noneAfterABoxOrAnotherProgramsWindow()
    {
        QFETCH(QString, away);
        CountingWindow window("Contacts");
        QVERIFY(bringUp(&window));
        QCOMPARE(window.comings, 1);
        if (away == "box") {
            QMessageBox box(QMessageBox::Information, "Contacts", "Saved", QMessageBox::Ok, &window);
            whenActive(&box, [&box, &window] {
                box.accept();
                handActivationTo(&window);
            });
            box.exec();
        } else {
            QWidget foreign(nullptr, Qt::Window);
            foreign.resize(200, 100);
            QVERIFY(bringUp(&foreign));
            foreign.close();
            window.activateWindow();
        }
        settle(&window);
        QCOMPARE(window.comings, 1);
    }

    // A window closed is told nothing: neither for a showing or an activation still on its way as it
    // closes, nor as the modal window it opened closes after it.
    void noneForAWindowBeingClosed()
    {
        CountingWindow other("Other Window");
        QVERIFY(bringUp(&other));
        auto closing = std::make_unique<CountingWindow>("Closing Window");
        closing->show();
        closing->activateWindow();
        closing->close();
        settle(&other);
        QCOMPARE(closing->comings, 0);

        QVERIFY(bringUp(closing.get()));
        QCOMPARE(closing->comings, 1);
        QWidget* modal = modalWindow("titled, unloads");
        whenActive(modal, [modal, &closing, &other] {
            closing->close(); // the window beneath goes first, as a logoff closes every window
            modal->close();
            handActivationTo(&other);
        });
        ShowModal(modal);
        settle(&other);
        QCOMPARE(closing->comings, 1);
    }

private:
    std::unique_ptr<test::TempProgramFolder> m_folder;
};

QTEST_MAIN(TestInUseAgain)
#include "test_inuseagain.moc"
