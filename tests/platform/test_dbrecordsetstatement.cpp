// How a recordset's statement is run on a real local file and on the MariaDB test server: which
// statements read each row's rowid, which long lists are read in parts and what their count
// statement counts, and a table without a rowid read again by its key.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionState.h"
#include "platform/db/RecordsetStatement.h"

#include "test_db_support.h"

#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace rolvek;
using namespace rolvek::test;
using detail::RecordsetStatement;

// QTest::addColumn and QFETCH carry their values through QMetaType, so both enums are declared to
// it before the data table uses them.
Q_DECLARE_METATYPE(CursorType)
Q_DECLARE_METATYPE(LockType)

class TestDbRecordsetStatement : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one, so no
    // row sees a file that another has used.
    void init();
    void localStatements_data();
    void localStatements();
    void serverTablesAreReadInPartsByTheirKey();

private:
    // Declared before the connection, so it is destroyed after it: members go in reverse order,
    // and the directory is deleted with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    Connection m_conn;
};

void TestDbRecordsetStatement::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString file = m_dir->filePath("RolvekDB.mdb");
    // ID is an INTEGER PRIMARY KEY, which SQLite makes another name for the rowid, so a test can
    // check the rowid against it. Contacts are inserted as 7, 5, 9, so Adams comes first only when
    // the order is applied. Keyed has no rowid at all.
    makeDatabase(
        file, {},
        {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT, City TEXT, Code INTEGER)",
         "INSERT INTO Contacts (ID, LastName, City, Code) VALUES (7, 'Baker', 'Oslo', 3), "
         "(5, 'Adams', 'Rome', 3), (9, 'Cole', 'Oslo', 4)",
         "CREATE TABLE Codes (Code INTEGER PRIMARY KEY, Description TEXT)",
         "INSERT INTO Codes VALUES (3, 'Family'), (4, 'Work')",
         "CREATE TABLE Keyed (Name TEXT PRIMARY KEY, Note TEXT) WITHOUT ROWID",
         "INSERT INTO Keyed VALUES ('b', 'x'), ('a', 'y')"});
    m_conn = Connection();
    m_conn.Open(jetConnectionString(file));
}

void TestDbRecordsetStatement::localStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<CursorType>("cursor");
    QTest::addColumn<LockType>("lock");
    QTest::addColumn<bool>("rowid"); // read with each row's rowid, once run
    QTest::addColumn<bool>("parts"); // as prepared: a table without rowid is found so only at the run
    QTest::addColumn<int>("count");  // what the count statement gives, -1 without one
    // False for the join and for the read-only lock; a missing rowid alone does not make it false,
    // as the last row shows.
    QTest::addColumn<bool>("updatable");
    const CursorType keyset = CursorType::Keyset;
    const LockType optimistic = LockType::Optimistic;
    // clang-format off
    QTest::newRow("one table, ordered")     << "SELECT * FROM Contacts ORDER BY LastName" << keyset << optimistic << true << true << 3 << true;
    // Baker and Cole live in Oslo, so the count must keep the condition: 2, not 3.
    QTest::newRow("with a condition")       << "SELECT * FROM Contacts WHERE City = 'Oslo' ORDER BY LastName" << keyset << optimistic << true << true << 2 << true;
    QTest::newRow("with an alias")          << "SELECT c.* FROM Contacts AS c ORDER BY c.LastName" << keyset << optimistic << true << true << 3 << true;
    QTest::newRow("forward only")           << "SELECT * FROM Contacts ORDER BY LastName" << CursorType::ForwardOnly << optimistic << true << false << -1 << true;
    // The lock takes away updating only; the rowid and the reading in parts stay.
    QTest::newRow("read only")              << "SELECT * FROM Contacts ORDER BY LastName" << CursorType::Static << LockType::ReadOnly << true << true << 3 << false;
    QTest::newRow("unordered")              << "SELECT * FROM Contacts" << keyset << optimistic << true << false << -1 << true;
    // The statement has its own limit, so it is read whole and has no count statement, though it
    // is ordered.
    QTest::newRow("ordered, then limited")  << "SELECT * FROM Contacts ORDER BY LastName LIMIT 2" << keyset << optimistic << true << false << -1 << true;
    QTest::newRow("a join")                 << "SELECT c.LastName, k.Description FROM Contacts c JOIN Codes k ON k.Code = c.Code ORDER BY c.LastName" << keyset << optimistic << false << false << -1 << false;
    // Prepared as a statement in parts like any ordered table, yet the run ends without a rowid
    // and the count still gives 2.
    QTest::newRow("a table without rowid")  << "SELECT * FROM Keyed ORDER BY Name" << keyset << optimistic << false << true << 2 << true;
    // clang-format on
}

void TestDbRecordsetStatement::localStatements()
{
    QFETCH(QString, sql);
    QFETCH(CursorType, cursor);
    QFETCH(LockType, lock);
    QFETCH(bool, rowid);
    QFETCH(bool, parts);
    QFETCH(int, count);
    QFETCH(bool, updatable);
    const auto conn = detail::stateOf(m_conn);
    RecordsetStatement statement{sql, {}, cursor, lock};
    statement.prepare(*conn);
    // Checked between prepare and run, because the expected value describes the prepared
    // statement; hasRowid is compared only after the run, which can still change it.
    QCOMPARE(statement.readsInParts, parts);
    QCOMPARE(statement.updatable(), updatable);
    QSqlQuery q = statement.run(*conn);
    QCOMPARE(statement.hasRowid, rowid);
    QVERIFY(q.next());
    const QSqlRecord record = q.record();
    if (rowid) {
        // The rowid comes last, beside the statement's own columns, and is the row's.
        QCOMPARE(record.fieldName(record.count() - 1), QString("rolvek_rowid"));
        QCOMPARE(q.value(record.count() - 1), q.value("ID"));
        // Only the rows read in parts have their first record checked. Of the Oslo contacts Baker
        // sorts first, of all three Adams does.
        if (parts)
            QCOMPARE(q.value("LastName").toString(), QString(sql.contains("Oslo") ? "Baker" : "Adams"));
    } else {
        QVERIFY(!record.contains("rolvek_rowid"));
    }
    // A row with -1 has no count statement to run, so the test ends here.
    if (count < 0)
        return;
    QSqlQuery counted = conn->run(statement.countSql, {}, false);
    QVERIFY(counted.next());
    QCOMPARE(counted.value(0).toInt(), count);
}

// A server table is read in parts only where its key tells its rows apart: the key ends the order,
// so every part is read in the same order.
void TestDbRecordsetStatement::serverTablesAreReadInPartsByTheirKey()
{
    Connection server;
    if (!openMariaDbTestServer(server))
        QFAIL("No MariaDB test server: run the tests through scripts/run-tests (make test), which starts it.");
    // Eight hex digits padded with zeros, so 255 gives 000000ff. The random tag keeps the table
    // names of separate runs on one server apart.
    const QString tag = QString("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    const QString keyed = "stmt_keyed_" + tag;
    const QString bare = "stmt_bare_" + tag;
    server.Execute("CREATE TABLE " + keyed + " (ID INT PRIMARY KEY, LastName VARCHAR(20)) ENGINE=InnoDB");
    server.Execute("CREATE TABLE " + bare + " (LastName VARCHAR(20)) ENGINE=InnoDB");
    // Two rows share the name Same, with ID 2 inserted before ID 1, so LastName alone leaves their
    // order open.
    server.Execute("INSERT INTO " + keyed + " VALUES (2, 'Same'), (1, 'Same'), (3, 'Abel')");
    server.Execute("INSERT INTO " + bare + " VALUES ('Same'), ('Abel')");
    const auto conn = detail::stateOf(server);

    RecordsetStatement byKey{"SELECT * FROM " + keyed + " ORDER BY LastName"};
    byKey.prepare(*conn);
    QVERIFY(!byKey.hasRowid);
    QVERIFY(byKey.readsInParts);
    QSqlQuery q = byKey.run(*conn);
    QList<int> ids;
    while (q.next())
        ids << q.value("ID").toInt();
    // Abel (3) sorts first, then the tie on Same is settled by the key: 1 before 2.
    QCOMPARE(ids, QList<int>({3, 1, 2}));
    QSqlQuery counted = conn->run(byKey.countSql, {}, false);
    QVERIFY(counted.next());
    QCOMPARE(counted.value(0).toInt(), 3);

    // Without a key, equal names could change places between parts, so an ordered statement is not
    // enough and keyColumns comes back empty.
    RecordsetStatement withoutKey{"SELECT * FROM " + bare + " ORDER BY LastName"};
    withoutKey.prepare(*conn);
    QVERIFY(!withoutKey.readsInParts);
    QVERIFY(withoutKey.keyColumns(*conn).isEmpty());

    // The next run picks new names, so these tables are dropped here rather than replaced later.
    server.Execute("DROP TABLE " + keyed);
    server.Execute("DROP TABLE " + bare);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDbRecordsetStatement)
#include "test_dbrecordsetstatement.moc"
