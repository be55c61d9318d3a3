// Two users writing one local database file at the same time: a write waits for the other user's
// lock, a lock held past the wait is 3051 with nothing lost, and two users saving in turn never fail.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include "HeldWriteLock.h"
#include "test_db_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <thread>

using namespace rolvek;
using namespace rolvek::test;
using namespace std::chrono_literals;

namespace {

// A write of the first user, on a recordset of Contacts standing on Abel.
using Write = std::function<void(Connection&, Recordset&)>;

const QHash<QString, Write>& writes()
{
    static const QHash<QString, Write> table = {
        {"edit",
         [](Connection&, Recordset& rs) {
             rs.setField("FirstName", "Mine");
             rs.Update();
         }},
        {"add",
         [](Connection&, Recordset& rs) {
             rs.AddNew();
             rs.setField("LastName", "Mine");
             rs.Update();
         }},
        {"delete", [](Connection&, Recordset& rs) { rs.Delete(); }},
        {"transaction",
         [](Connection& c, Recordset&) {
             c.BeginTrans();
             c.Execute("UPDATE Contacts SET FirstName = 'Mine' WHERE LastName = 'Abel'");
             c.CommitTrans();
         }},
    };
    return table;
}

// What each write leaves in the table: Abel's first name (or "gone") and whether "Mine" was added.
QString stored(const Connection& c)
{
    Recordset rs = Connection(c).OpenRecordset("SELECT LastName, FirstName FROM Contacts ORDER BY LastName",
                                               CursorType::Static, LockType::ReadOnly);
    QStringList rows;
    for (; !rs.atEOF(); rs.MoveNext())
        rows << rs.fieldText("LastName") + "/" + rs.fieldTextOr("FirstName");
    return rows.join(" ");
}

} // namespace

class TestDbLocking : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writeWaitsForAnotherUsersLock_data();
    void writeWaitsForAnotherUsersLock();
    void lockHeldPastTheWaitIsInUseAndLosesNothing_data();
    void lockHeldPastTheWaitIsInUseAndLosesNothing();
    void twoUsersSavingTheirOwnRowsInALoop();

private:
    void writeRows();
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    Connection m_conn;
};

void TestDbLocking::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath("RolvekDB.mdb");
    makeDatabase(m_file, "pw",
                 {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT NOT NULL UNIQUE, "
                  "FirstName TEXT, City TEXT)",
                  "INSERT INTO Contacts (LastName, FirstName) VALUES ('Abel', 'Cy')",
                  "INSERT INTO Contacts (LastName, FirstName) VALUES ('Lee', 'Ann')"});
    m_conn = Connection();
    m_conn.Open(jetConnectionString(m_file, "pw"));
}

void TestDbLocking::writeRows()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("after");
    // clang-format off
    QTest::newRow("edit")        << "edit"        << "Abel/Mine Lee/Ann";
    QTest::newRow("add")         << "add"         << "Abel/Cy Lee/Ann Mine/";
    QTest::newRow("delete")      << "delete"      << "Lee/Ann";
    QTest::newRow("transaction") << "transaction" << "Abel/Mine Lee/Ann";
    // clang-format on
}

void TestDbLocking::writeWaitsForAnotherUsersLock_data()
{
    writeRows();
}

// The other user's write is short: ours waits for it and is stored.
void TestDbLocking::writeWaitsForAnotherUsersLock()
{
    QFETCH(QString, write);
    Recordset rs = m_conn.OpenRecordset("SELECT * FROM Contacts ORDER BY LastName");
    HeldWriteLock other(m_file, 300ms);
    QVERIFY2(other.held(), qPrintable(other.error()));
    const DbError e = errorOf([&] { writes()[write](m_conn, rs); });
    other.release();
    QVERIFY2(e.number == 0, qPrintable(e.description));
    QTEST(stored(m_conn), "after");
    QCOMPARE(m_conn.transactionLevel(), 0);
}

void TestDbLocking::lockHeldPastTheWaitIsInUseAndLosesNothing_data()
{
    writeRows();
}

// The other user holds the file longer than we wait: 3051, the table as it was, an edit still
// pending and no transaction left open; once the lock is free the same write goes through.
void TestDbLocking::lockHeldPastTheWaitIsInUseAndLosesNothing()
{
    QFETCH(QString, write);
    m_conn.setLockWait(200);
    Recordset rs = m_conn.OpenRecordset("SELECT * FROM Contacts ORDER BY LastName");
    const QString before = stored(m_conn);
    {
        HeldWriteLock other(m_file);
        QVERIFY2(other.held(), qPrintable(other.error()));
        const DbError e = errorOf([&] { writes()[write](m_conn, rs); });
        QCOMPARE(e.number, Err::DatabaseInUse);
        QCOMPARE(e.description,
                 QString("The database file is in use by someone else, or you need permission to use it."));
        QCOMPARE(m_conn.transactionLevel(), 0);
        if (write == "edit" || write == "add")
            QCOMPARE(rs.EditMode(), write == "add" ? adEditAdd : adEditInProgress);
    }
    QCOMPARE(stored(m_conn), before);
    if (write == "edit" || write == "add")
        rs.Update();
    else
        writes()[write](m_conn, rs);
    QTEST(stored(m_conn), "after");
}

// Two users, each on a connection of their own, save their own contact again and again with the
// other's saves in between: every save is stored, none is refused.
void TestDbLocking::twoUsersSavingTheirOwnRowsInALoop()
{
    constexpr int saves = 300;
    const auto user = [this](const QString& lastName, int* done, QString* failure) {
        Connection c;
        c.Open(jetConnectionString(m_file, "pw"));
        Recordset rs = c.OpenRecordset("SELECT * FROM Contacts WHERE LastName = ?", CursorType::Keyset,
                                       LockType::Optimistic, {lastName});
        for (int n = 1; n <= saves; ++n) {
            try {
                rs.setField("City", QString("City %1").arg(n));
                rs.Update();
                ++*done;
            } catch (const DbError& e) {
                *failure = QString("save %1 of %2: %3 %4").arg(n).arg(lastName).arg(e.number).arg(e.description);
                return;
            }
        }
    };
    int abelSaves = 0;
    int leeSaves = 0;
    QString abelFailure;
    QString leeFailure;
    std::thread abel(user, QString("Abel"), &abelSaves, &abelFailure);
    std::thread lee(user, QString("Lee"), &leeSaves, &leeFailure);
    abel.join();
    lee.join();
    QVERIFY2(abelFailure.isEmpty(), qPrintable(abelFailure));
    QVERIFY2(leeFailure.isEmpty(), qPrintable(leeFailure));
    QCOMPARE(abelSaves, saves);
    QCOMPARE(leeSaves, saves);
    Recordset rs =
        m_conn.OpenRecordset("SELECT City FROM Contacts ORDER BY LastName", CursorType::Static, LockType::ReadOnly);
    QCOMPARE(rs.fieldText("City"), QString("City %1").arg(saves));
    rs.MoveNext();
    QCOMPARE(rs.fieldText("City"), QString("City %1").arg(saves));
    qInfo("%d saves of each user stored, none refused", saves);
}

QTEST_GUILESS_MAIN(TestDbLocking)
#include "test_dblocking.moc"
