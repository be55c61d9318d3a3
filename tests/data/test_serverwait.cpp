/*
 * Holds a database step in its wait for a paused server and, from a paint of m_window during that
 * wait, does the one thing the data row names. The same paint callback resumes the server, which
 * lets the step finish. Afterwards the test compares the error number, the state of the connection
 * and recordset, and the rows in People. Server, connection and window serve every row, so init
 * rebuilds the table each time.
 */
#include "ServerFixture.h"
#include "TestSupport.h"
#include "WaitWatch.h"

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerWait.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace rolvek;

// A step that waits for the server's answer, with the server stopped meanwhile, and what may act
// from inside that wait: only a window's paint runs there, so the test acts from one, and then lets
// the server answer. A second use of the step's connection or recordset is refused, a timer's work
// and a window's deletion wait for the step to end.
class TestServerWait : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MARIADB(test::MariaDbServer());
        QVERIFY2(m_server.isStarted(), "the private MariaDB server did not start");
        m_window.show();
        // A window that is not exposed gets no paint, and without a paint nothing would resume the
        // server during the step.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void init()
    {
        m_connection.Open(m_server.userConnection());
        m_connection.Execute("DROP TABLE IF EXISTS People");
        m_connection.Execute("CREATE TABLE People (ID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY, Name VARCHAR(40))");
        m_connection.Execute("INSERT INTO People (Name) VALUES ('Ann')");
    }
    void cleanup()
    {
        // Comes first because a failed check can leave the test while the server is still paused,
        // and closing would then have to wait for it.
        m_server.resume();
        if (m_connection.isOpen())
            m_connection.Close();
    }

    // What the test does from inside the wait of a step, and what the step and the data show after.
    void nothingActsInsideAStepsWait_data()
    {
        QTest::addColumn<QString>("inside");
        // clang-format off
        QTest::newRow("a statement on the waiting connection")   << QString("statement");
        QTest::newRow("closing the waiting connection")          << QString("close connection");
        QTest::newRow("closing the recordset whose save waits")  << QString("close recordset");
        QTest::newRow("a second save of the same recordset")     << QString("second save");
        QTest::newRow("a timer's write, due meanwhile")          << QString("timer");
        QTest::newRow("a window closed meanwhile")               << QString("window");
        // clang-format on
    }
    void nothingActsInsideAStepsWait()
    {
        QFETCH(QString, inside);
        Recordset rs = m_connection.OpenRecordset("SELECT * FROM People ORDER BY ID");
        // Stays 0 if the inner call goes through, which then fails the comparison with
        // StillExecuting.
        int refused = 0;
        bool timerRanWaiting = false;
        bool timerRan = false;
        // A QPointer turns null when its widget is deleted, which is how the checks below tell a
        // closed window from a deleted one.
        QPointer<QWidget> closed;
        if (inside == "timer") {
            // Due at once, but it needs an event loop to run, and the first chance for that is the
            // wait of the step.
            QTimer::singleShot(0, this, [&] {
                timerRan = true;
                timerRanWaiting = waitingForServer();
                m_connection.Execute("INSERT INTO People (Name) VALUES ('Timer')");
            });
        } else if (inside == "window") {
            closed = new QWidget;
            closed->setAttribute(Qt::WA_DeleteOnClose);
            closed->show();
            QVERIFY(QTest::qWaitForWindowExposed(closed));
        }
        const std::function<void()> act = [&] {
            if (inside == "statement")
                refused = test::rtErrorOf([&] { m_connection.Execute("INSERT INTO People (Name) VALUES ('Inside')"); });
            else if (inside == "close connection")
                refused = test::rtErrorOf([&] { m_connection.Close(); });
            else if (inside == "close recordset")
                refused = test::rtErrorOf([&] { rs.Close(); });
            else if (inside == "second save")
                refused = test::rtErrorOf([&] {
                    rs.setField("Name", "Second");
                    rs.Update();
                });
            else if (inside == "window")
                closed->close();
        };
        bool acted = false;
        bool aliveAfterClose = false;
        const test::WaitWatch watch(&m_window, [&] {
            if (acted)
                return;
            // Set before act() so that a further paint, even one caused by act() itself, does
            // nothing.
            acted = true;
            act();
            aliveAfterClose = closed;
            // Has to happen in here: the code after the step is not reached until the server
            // answers.
            m_server.resume();
        });
        const bool saves = inside == "close recordset" || inside == "second save";
        if (saves)
            rs.setField("Name", "Anna");
        QVERIFY(m_server.pause());
        // update() only requests a paint; it is delivered once events are handled, which is inside
        // the wait.
        m_window.update();
        if (saves) {
            rs.Update();
        } else {
            // The rollback leaves Ann in place for the count below. It also means that a timer's
            // insert made inside this transaction would be lost, so finding "Timer" later shows
            // that it ran after the step.
            m_connection.BeginTrans();
            m_connection.Execute("UPDATE People SET Name = 'Bo' WHERE Name = 'Ann'");
            m_connection.RollbackTrans();
        }
        QVERIFY2(acted, "the window did not paint while the step waited");

        if (inside == "statement" || inside == "close connection" || inside == "close recordset" ||
            inside == "second save")
            QCOMPARE(refused, int(Err::StillExecuting));
        QVERIFY(m_connection.isOpen());
        QVERIFY(rs.isOpen());
        if (inside == "timer") {
            QVERIFY(!timerRan);
            // QTRY_VERIFY runs the event loop, which lets the held-back timer fire, now with no
            // step waiting.
            QTRY_VERIFY(timerRan);
            QVERIFY(!timerRanWaiting);
            QCOMPARE(count("Timer"), 1);
        } else if (inside == "window") {
            QVERIFY(aliveAfterClose);
            // close() has asked for the deletion, but the widget must outlive the step; the next
            // line lets the event loop carry the deletion out.
            QVERIFY2(closed, "the window was deleted inside the wait of the step");
            QTRY_VERIFY(!closed);
        }
        QCOMPARE(count("Inside"), 0);
        QCOMPARE(count("Second"), 0);
        // The step's own work must be unharmed: a save has stored Anna, while a rolled back update
        // leaves Ann.
        QCOMPARE(count(saves ? "Anna" : "Ann"), 1);
        // The connection and the set go on after the step.
        m_connection.Execute("INSERT INTO People (Name) VALUES ('After')");
        QCOMPARE(count("After"), 1);
        // Works only on a recordset that is still open, so the refused close and the refused save
        // must have left it usable.
        rs.Requery();
        rs.Close();
    }

private:
    int count(const QString& name)
    {
        Recordset rs = m_connection.OpenRecordset("SELECT COUNT(*) AS N FROM People WHERE Name = ?", CursorType::Keyset,
                                                  LockType::Optimistic, {name});
        return rs.field("N").toInt();
    }

    // Members are destroyed in reverse order, so the connection goes before the server it is
    // connected to.
    test::PrivateMariaDbServer m_server;
    Connection m_connection;
    QWidget m_window;
};

QTEST_MAIN(TestServerWait)
#include "test_serverwait.moc"
