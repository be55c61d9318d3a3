#include "ServerFixture.h"
#include "TestSupport.h"

#include "common/ServerOutage.h"
#include "common/Trap.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <functional>

using namespace rolvek;

// A database server that goes away while the program works on it, and comes back: a server of
// the test's own, stopped and started again in the middle of the work.
class TestServerOutage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MARIADB(test::MariaDbServer());
        QVERIFY2(m_server.isStarted(), "the private MariaDB server did not start");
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
        if (!m_server.start())
            QFAIL("the private MariaDB server did not start again");
        m_connection.Close();
    }

    // While the server is down every statement says so; once it is back the same connection and the
    // recordsets opened on it go on, and nothing refused meanwhile was stored.
    void workGoesOnOnceTheServerIsBack()
    {
        Recordset rs = m_connection.OpenRecordset("SELECT * FROM People ORDER BY ID");
        m_server.stop();
        QCOMPARE(test::rtErrorOf([&] { m_connection.Execute("INSERT INTO People (Name) VALUES ('Bob')"); }),
                 int(Err::InvalidPath));
        QCOMPARE(test::rtErrorOf([&] { m_connection.OpenRecordset("SELECT * FROM People"); }), int(Err::InvalidPath));
        rs.setField("Name", "Anna");
        QCOMPARE(test::rtErrorOf([&] { rs.Update(); }), int(Err::InvalidPath));
        rs.CancelUpdate();
        QVERIFY(m_connection.isOpen());
        QVERIFY(rs.isOpen());

        QVERIFY(m_server.start());
        rs.setField("Name", "Anna");
        rs.Update();
        QCOMPARE(names(), QStringList{"Anna"});
        m_connection.Execute("INSERT INTO People (Name) VALUES ('Bob')");
        QCOMPARE(names(), QStringList({"Anna", "Bob"}));
    }

    // The server restarted while the connection was idle: a read and a write open the connection
    // again and are done at once, each once.
    void restartedWhileIdle()
    {
        m_server.stop();
        QVERIFY(m_server.start());
        QCOMPARE(m_connection.OpenRecordset("SELECT Name FROM People").fieldText("Name"), QString("Ann"));

        m_server.stop();
        QVERIFY(m_server.start());
        QCOMPARE(m_connection.Execute("INSERT INTO People (Name) VALUES ('Bob')"), 1);
        QCOMPARE(names(), QStringList({"Ann", "Bob"}));
    }

    // A transaction goes with the connection: it cannot be committed, its rollback is done, and
    // the next one runs on a new connection.
    void transactionGoesWithTheConnection()
    {
        m_connection.BeginTrans();
        m_connection.Execute("INSERT INTO People (Name) VALUES ('Bob')");
        m_server.stop();
        QCOMPARE(test::rtErrorOf([&] { m_connection.Execute("INSERT INTO People (Name) VALUES ('Cy')"); }),
                 int(Err::InvalidPath));
        QVERIFY(m_server.start());
        QCOMPARE(test::rtErrorOf([&] { m_connection.Execute("INSERT INTO People (Name) VALUES ('Cy')"); }),
                 int(Err::InvalidPath));
        QCOMPARE(test::rtErrorOf([&] { m_connection.CommitTrans(); }), int(Err::InvalidPath));
        m_connection.RollbackTrans();
        QCOMPARE(m_connection.transactionLevel(), 0);
        QCOMPARE(names(), QStringList{"Ann"});

        Transaction t(m_connection);
        m_connection.Execute("INSERT INTO People (Name) VALUES ('Dee')");
        t.commit();
        QCOMPARE(names(), QStringList({"Ann", "Dee"}));
    }

    // The server stops answering (paused, as behind a dropped network): a step waits for it the one
    // bound the connection string gives in all, whatever round trips the step would make (begin,
    // statements, commit, the read that tries a write's connection, the opening of a connection
    // found gone, a connection of its own), and fails as an outage; the next step, once the server
    // answers again, is done.
    void oneBoundForAStep_data()
    {
        QTest::addColumn<std::function<void(Connection&)>>("step");
        // clang-format off
        QTest::newRow("a write scope") << std::function<void(Connection&)>([](Connection& c) {
            Transaction t(c);
            c.Execute("UPDATE People SET Name = 'Anna' WHERE Name = 'Ann'");
            t.commit();
        });
        QTest::newRow("a write") << std::function<void(Connection&)>([](Connection& c) {
            c.Execute("UPDATE People SET Name = 'Anna' WHERE Name = 'Ann'");
        });
        QTest::newRow("a read") << std::function<void(Connection&)>([](Connection& c) {
            c.OpenRecordset("SELECT * FROM People");
        });
        QTest::newRow("a record edited") << std::function<void(Connection&)>([](Connection& c) {
            Recordset rs = c.OpenRecordset("SELECT * FROM People ORDER BY ID");
            rs.setField("Name", "Anna");
            rs.Update();
        });
        QTest::newRow("a connection of its own") << std::function<void(Connection& c)>([](Connection& c) {
            Connection own;
            own.Open(c.ConnectionString());
            own.OpenRecordset("SELECT * FROM People");
        });
        // clang-format on
    }
    void oneBoundForAStep()
    {
        QFETCH(std::function<void(Connection&)>, step);
        m_connection.Open(m_server.userConnection() + "READ_TIMEOUT=3;WRITE_TIMEOUT=3;");
        QCOMPARE(m_connection.OpenRecordset("SELECT Name FROM People").fieldText("Name"), QString("Ann"));
        QVERIFY(m_server.pause());
        auto resume = qScopeGuard([this] { m_server.resume(); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(test::rtErrorOf([&] { step(m_connection); }), int(Err::InvalidPath));
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms <= 4000, qPrintable(QString("the step waited %1 ms").arg(ms)));
        QVERIFY(m_server.resume());
        QCOMPARE(names(), QStringList{"Ann"});
        QCoreApplication::processEvents(); // the user's next step
        QCOMPARE(test::rtErrorOf([&] { step(m_connection); }), 0);
        QCOMPARE(m_connection.transactionLevel(), 0);
    }

    // A connection's statements run on a thread of its own, which ends with the connection: none is
    // left running on when the connection (or the program) has gone. Waited for, since a list freed
    // beside the window's thread has a short thread of its own.
    void theStatementThreadEndsWithTheConnection()
    {
        const int before = threadCount();
        {
            Connection c;
            c.Open(m_server.userConnection());
            QCOMPARE(c.OpenRecordset("SELECT Name FROM People").fieldText("Name"), QString("Ann"));
            QTRY_COMPARE(threadCount(), before + 1);
            c.Close();
            QTRY_COMPARE(threadCount(), before);
            c.Open(m_server.userConnection());
            c.Execute("INSERT INTO People (Name) VALUES ('Bob')");
            QTRY_COMPARE(threadCount(), before + 1);
        }
        QTRY_COMPARE(threadCount(), before);
    }

    // A procedure's trap tells the outage as the user's situation, once for one action, and the
    // program goes on; no fatal report.
    void trapTellsTheOutage()
    {
        test::TempProgramFolder folder;
        test::setProgramIdentity(folder.path());
        test::Seams seams;
        const test::WindowInUse inUse("Contact Editor");
        m_server.stop();
        const auto save = [this] { m_connection.Execute("INSERT INTO People (Name) VALUES ('Bob')"); };
        QVERIFY(!Trap("frmPersonal:UpdateFields", save));
        QVERIFY(!Trap("frmPersonal:DisplayFields", save));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord told = MsgBoxScript::last();
        QCOMPARE(told.text, QString("The database server cannot be reached.\r\n\r\nCheck that the server is running "
                                    "and that this computer can reach it, then try again."));
        QCOMPARE(told.icon, int(vbExclamation));
        QCOMPARE(told.buttons, int(vbOKOnly));
        QCOMPARE(told.title, QString("Contact Editor"));
        QCOMPARE(seams.endCount(), 0);

        // The user's next action is told again.
        QCoreApplication::processEvents();
        QVERIFY(!Trap("frmPersonal:UpdateFields", save));
        QCOMPARE(MsgBoxScript::shown().size(), 2);
        QVERIFY(test::logEntries(folder.file("rolvek.log"))
                    .contains("The database server cannot be reached: frmPersonal:UpdateFields"));

        QVERIFY(m_server.start());
        QVERIFY(Trap("frmPersonal:UpdateFields", save));
        QCOMPARE(MsgBoxScript::shown().size(), 2);
        QCOMPARE(seams.endCount(), 0);
    }

private:
    static int threadCount()
    {
        return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }
    QStringList names() const
    {
        Connection other;
        other.Open(m_server.userConnection());
        QStringList found;
        for (Recordset rs =
                 other.OpenRecordset("SELECT Name FROM People ORDER BY ID", CursorType::Static, LockType::ReadOnly);
             !rs.atEOF(); rs.MoveNext())
            found << rs.fieldText("Name");
        return found;
    }

    test::PrivateMariaDbServer m_server;
    Connection m_connection;
};

QTEST_MAIN(TestServerOutage)
#include "test_serveroutage.moc"
