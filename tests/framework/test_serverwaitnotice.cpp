#include "ScopedValue.h"

#include "framework/ServerWaitNotice.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerWait.h"
#include "platform/db/Services.h"

#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <future>
#include <thread>

using namespace rolvek;

namespace {

// A window with the status bar the program's windows have.
struct StatusWindow
{
    QWidget window;
    QStatusBar* bar = new QStatusBar(&window);

    StatusWindow()
    {
        bar->setObjectName("StatusBar1");
        (new QVBoxLayout(&window))->addWidget(bar);
        window.show();
        window.activateWindow();
    }
};

// Runs `painted` each time the widget has painted itself.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* widget, std::function<void()> painted) : m_widget(widget), m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_painted;
};

bool busyPointer()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

} // namespace

class TestServerWaitNotice : public QObject
{
    Q_OBJECT

private slots:
    // The statement stays unanswered until the window has painted that it waits: the busy pointer
    // and the wait's text in the active window's status bar; both go with the answer.
    void aLongWaitIsShownInTheActiveWindow()
    {
        registerServerWaitNotice();
        StatusWindow w;
        QTRY_COMPARE(QApplication::activeWindow(), &w.window);
        std::promise<void> shown;
        bool seen = false;
        const PaintWatch paints(w.bar, [&] {
            if (!seen && busyPointer() && w.bar->currentMessage() == QString::fromLatin1(detail::serverWaitText)) {
                seen = true;
                shown.set_value();
            }
        });
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id ranOn;
        detail::StatementThread thread;
        const bool answer = detail::answerWhilePainting(thread, [&] {
            ranOn = std::this_thread::get_id();
            // Bounded, so a notice that never shows fails the test instead of hanging it.
            return shown.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        });
        QVERIFY(answer);
        QVERIFY(ranOn != caller);
        QVERIFY(!busyPointer());
        QVERIFY(w.bar->currentMessage().isEmpty());
        QVERIFY(!waitingForServer());
    }

    // A wait for rows of a local file names no server: the busy pointer and the file's own words,
    // gone with the rows.
    void aWaitForALocalFileIsToldInItsOwnWords()
    {
        registerServerWaitNotice();
        StatusWindow w;
        QTRY_COMPARE(QApplication::activeWindow(), &w.window);
        QStringList told;
        const PaintWatch paints(w.bar, [&] { told << w.bar->currentMessage(); });
        detail::awaitBeside(
            [&](std::chrono::milliseconds) {
                return busyPointer() && w.bar->currentMessage() == QString::fromLatin1(detail::localFileWaitText);
            },
            db::WaitingFor::LocalFile);
        QVERIFY(!told.contains(QString::fromLatin1(detail::serverWaitText)));
        QVERIFY(!busyPointer());
        QVERIFY(w.bar->currentMessage().isEmpty());
    }

    // The rest of a long list of a real file, joined while the window waits for it, never says that
    // a database server is waited for.
    void theRestOfALocalListNamesNoServer()
    {
        registerServerWaitNotice();
        QTemporaryDir dir;
        const QString file = dir.filePath("book.mdb");
        Connection::CreateLocalDatabase(file, {});
        Connection c;
        c.OpenLocal(file, {}, false, {});
        QSqlQuery fill(c.database());
        QVERIFY(
            fill.exec("CREATE TABLE Contacts (ID INTEGER PRIMARY KEY, LastName TEXT, FirstName TEXT, Street TEXT)"));
        QVERIFY(fill.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                          "INSERT INTO Contacts (LastName, FirstName, Street) "
                          "SELECT 'Name' || i, 'First' || (i % 977), i || ' Long Road' FROM n"));
        StatusWindow w;
        QTRY_COMPARE(QApplication::activeWindow(), &w.window);
        Recordset rs = c.OpenRecordset("SELECT * FROM Contacts ORDER BY LastName, FirstName", CursorType::Keyset,
                                       LockType::Optimistic);
        QStringList told;
        const PaintWatch paints(w.bar, [&] { told << w.bar->currentMessage(); });
        rs.readRestAside();
        rs.MoveLast();
        QCOMPARE(rs.RecordCount(), 200000);
        told.removeAll(QString());
        told.removeAll(QString::fromLatin1(detail::localFileWaitText));
        QVERIFY2(told.isEmpty(), qPrintable(told.join('|')));
        QVERIFY(w.bar->currentMessage().isEmpty());
    }

    // Without the notice the statement still runs beside this thread while the window paints, and
    // nothing claims the window.
    void withoutTheNoticeNothingIsShown()
    {
        const test::ScopedValue none(db::services.showServerWait, nullptr);
        StatusWindow w;
        QTRY_COMPARE(QApplication::activeWindow(), &w.window);
        bool shown = false;
        std::promise<void> painted;
        bool paintedOnce = false;
        const PaintWatch paints(w.bar, [&] {
            shown = shown || busyPointer() || !w.bar->currentMessage().isEmpty();
            if (!paintedOnce && waitingForServer()) {
                paintedOnce = true;
                painted.set_value();
            }
        });
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id ranOn;
        detail::StatementThread thread;
        w.bar->update();
        QVERIFY(detail::answerWhilePainting(thread, [&] {
            ranOn = std::this_thread::get_id();
            return painted.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        }));
        QVERIFY(ranOn != caller);
        QVERIFY(!shown);
    }

    // While the statement waits the window paints, and nothing else of the event loop's runs: the
    // timer, the queued call and the deferred delete, begun before the wait or from its paint, all
    // wait for its end and then run, none lost.
    void onlyPaintsRunMeanwhile()
    {
        StatusWindow w;
        QTRY_COMPARE(QApplication::activeWindow(), &w.window);
        int ticksWaiting = 0;
        int ticksAfter = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++(waitingForServer() ? ticksWaiting : ticksAfter); });
        timer.start(1);
        QStringList ran;
        QMetaObject::invokeMethod(
            this, [&] { ran << (waitingForServer() ? "before, inside" : "before, after"); }, Qt::QueuedConnection);
        QPointer<QObject> doomed = new QObject;
        doomed->deleteLater();
        QPointer<QObject> doomedInside = new QObject;
        std::promise<void> painted;
        bool paintedOnce = false;
        bool aliveAtPaint = false;
        const PaintWatch paints(w.bar, [&] {
            if (paintedOnce || !waitingForServer())
                return;
            paintedOnce = true;
            aliveAtPaint = doomed;
            QMetaObject::invokeMethod(
                this, [&] { ran << (waitingForServer() ? "paint, inside" : "paint, after"); }, Qt::QueuedConnection);
            doomedInside->deleteLater();
            painted.set_value();
        });
        detail::StatementThread thread;
        w.bar->update();
        QVERIFY(detail::answerWhilePainting(thread, [&] {
            // Long enough for the timer to be due many times over.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return painted.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        }));
        QVERIFY(paintedOnce);
        QVERIFY(aliveAtPaint);
        QVERIFY(doomed);
        QVERIFY(doomedInside);
        QVERIFY(ran.isEmpty());
        QCOMPARE(ticksWaiting, 0);
        QTRY_VERIFY(ticksAfter > 0);
        QTRY_COMPARE(ran, (QStringList{"before, after", "paint, after"}));
        QTRY_VERIFY(!doomed);
        QTRY_VERIFY(!doomedInside);
    }
};

QTEST_MAIN(TestServerWaitNotice)
#include "test_serverwaitnotice.moc"
