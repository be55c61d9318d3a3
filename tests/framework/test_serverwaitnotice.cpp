#include "ScopedValue.h"

#include "framework/ServerWaitNotice.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerWait.h"
#include "platform/db/Services.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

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

bool busyPointer()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

} // namespace

class TestServerWaitNotice : public QObject
{
    Q_OBJECT

private slots:
    // The statement stays unanswered until the window has shown that it waits: the busy pointer and
    // the wait's text in the active window's status bar, while its events run; both go with the answer.
    void aLongWaitIsShownInTheActiveWindow()
    {
        registerServerWaitNotice();
        StatusWindow w;
        QTRY_COMPARE(QApplication::activeWindow(), &w.window);
        std::promise<void> shown;
        QTimer probe;
        bool seen = false;
        connect(&probe, &QTimer::timeout, this, [&] {
            if (!seen && busyPointer() && w.bar->currentMessage() == QString::fromLatin1(detail::serverWaitText)) {
                seen = true;
                shown.set_value();
            }
        });
        probe.start(10);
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
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { told << w.bar->currentMessage(); });
        probe.start(10);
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
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { told << w.bar->currentMessage(); });
        probe.start(10);
        rs.readRestAside();
        rs.MoveLast();
        probe.stop();
        QCOMPARE(rs.RecordCount(), 200000);
        told.removeAll(QString());
        told.removeAll(QString::fromLatin1(detail::localFileWaitText));
        QVERIFY2(told.isEmpty(), qPrintable(told.join('|')));
        QVERIFY(w.bar->currentMessage().isEmpty());
    }

    // Without the notice the statement still runs beside this thread with the events going on, and
    // nothing claims the window.
    void withoutTheNoticeNothingIsShown()
    {
        const test::ScopedValue none(db::services.showServerWait, nullptr);
        StatusWindow w;
        QTRY_COMPARE(QApplication::activeWindow(), &w.window);
        QTimer probe;
        bool shown = false;
        int ticks = 0;
        connect(&probe, &QTimer::timeout, this, [&] {
            ++ticks;
            shown = shown || busyPointer() || !w.bar->currentMessage().isEmpty();
        });
        probe.start(10);
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id ranOn;
        detail::StatementThread thread;
        QVERIFY(detail::answerWhilePainting(thread, [&] {
            ranOn = std::this_thread::get_id();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return true;
        }));
        QVERIFY(ranOn != caller);
        QVERIFY(ticks > 0);
        QVERIFY(!shown);
    }
};

QTEST_MAIN(TestServerWaitNotice)
#include "test_serverwaitnotice.moc"
