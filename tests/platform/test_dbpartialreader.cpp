// The reader of a long list in parts, on a real local file and on the MariaDB test server: the
// first part with the count of all, the rest read on a worker with a connection of its own, and
// its hand-over a part at a time, which leaves the list as it was until the whole rest has joined
// and then keeps the row shown and every bookmark.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionState.h"
#include "platform/db/PartialReader.h"
#include "platform/db/RowWriter.h"

#include "AnotherUserSave.h"
#include "WorkAside.h"
#include "test_db_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace rolvek;
using namespace rolvek::test;
using detail::PartialReader;
using detail::RowStore;

namespace {

constexpr int RowCount = 250;
const QString FileRows = "SELECT *, rowid AS rolvek_rowid FROM Contacts ORDER BY LastName, rowid";
const QString FileCount = "SELECT COUNT(*) FROM Contacts";

QString nameOf(const RowStore& store)
{
    return store.row().values.value(store.fieldIndex("LastName")).toString();
}

// A list being read: its rows and its reader.
struct List
{
    std::shared_ptr<detail::ConnectionState> conn;
    QString rowsSql;
    bool byRowid;
    RowStore store;
    PartialReader reader;
    std::atomic<int> readsAside{0};

    List(const Connection& connection, const QString& rows, const QString& count, bool rowid)
        : conn(detail::stateOf(connection)), rowsSql(rows), byRowid(rowid)
    {
        const QString table = detail::analyseSelect(rows).table;
        const bool read = reader.readFirstPart(
            *conn, rows, count, {}, byRowid, [this, table] { return detail::primaryKeyColumns(*conn, table); }, store);
        if (!read)
            qFatal("the first part could not be read");
        store.rebuildView();
    }
    // Starts the read aside and waits for it to end.
    void readAside()
    {
        reader.readAside(*conn, rowsSql, {}, store.fieldCount(), [this](const auto&) { ++readsAside; });
        waitForWorkAside();
    }
};

} // namespace

class TestDbPartialReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstPartAndTheCountOfAll_data();
    void firstPartAndTheCountOfAll();
    void handOverKeepsTheRowShownAndTheBookmarks_data();
    void handOverKeepsTheRowShownAndTheBookmarks();
    void failedReadAsideLeavesTheListToReadItself();
    void nothingIsReadAsideInsideATransaction();
    void serverRestIsReadAsideByKey();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    Connection m_conn;
};

void TestDbPartialReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath("RolvekDB.mdb");
    makeDatabase(m_file, {},
                 {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT, City TEXT)",
                  QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO Contacts (LastName) SELECT printf('Name%03d', i) FROM n")
                      .arg(RowCount)});
    m_conn = Connection();
    m_conn.Open(jetConnectionString(m_file));
}

void TestDbPartialReader::firstPartAndTheCountOfAll_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("partial");
    QTest::newRow("more than a part") << RowCount << true;
    QTest::newRow("one more than a part") << Recordset::FirstPart + 1 << true;
    QTest::newRow("a part") << Recordset::FirstPart << false;
    QTest::newRow("none") << 0 << false;
}

void TestDbPartialReader::firstPartAndTheCountOfAll()
{
    QFETCH(int, rows);
    QFETCH(bool, partial);
    m_conn.Execute("DELETE FROM Contacts WHERE ID > ?", {rows});
    List list(m_conn, FileRows, FileCount, true);
    QCOMPARE(list.reader.partial(), partial);
    QCOMPARE(list.store.rowCount(), std::min(rows, Recordset::FirstPart));
    if (partial)
        QCOMPARE(list.reader.wholeCount(), rows);
    if (rows > 0)
        QCOMPARE(nameOf(list.store), QString("Name001"));
}

void TestDbPartialReader::handOverKeepsTheRowShownAndTheBookmarks_data()
{
    QTest::addColumn<int>("part"); // rows a hand-over's step takes
    QTest::newRow("in one") << PartialReader::HandOverPart;
    QTest::newRow("in parts") << 40;
}

// Another user saves a row that sorts first and changes the row shown before the rest is read: once
// it has joined, the list holds their new row, stands on the row it stood on with the values that
// row was read with, and every bookmark of the first part still names its row.
void TestDbPartialReader::handOverKeepsTheRowShownAndTheBookmarks()
{
    QFETCH(int, part);
    List list(m_conn, FileRows, FileCount, true);
    const quint64 firstMark = list.store.row().serial;
    list.store.setAbsolutePosition(4);
    const quint64 shownMark = list.store.row().serial;
    QCOMPARE(saveByAnotherUser(m_file, "INSERT INTO Contacts (LastName) VALUES ('Aaron'); "
                                       "UPDATE Contacts SET City = 'Theirs' WHERE LastName = 'Name004'"),
             QString());

    list.readAside();
    QCOMPARE(list.readsAside.load(), 1);
    QVERIFY(list.reader.beginHandOver(list.store));
    int steps = 1;
    while (!list.reader.handOverPart(list.store, part)) {
        ++steps;
        // The list is as it was until the whole rest has joined.
        QCOMPARE(list.store.rowCount(), Recordset::FirstPart);
        QCOMPARE(nameOf(list.store), QString("Name004"));
    }
    QCOMPARE(steps, part >= RowCount + 1 ? 1 : (RowCount + 1 + part - 1) / part);
    list.reader.joinHandedOver(list.store);

    QVERIFY(!list.reader.partial());
    QCOMPARE(list.store.rowCount(), RowCount + 1);
    QCOMPARE(nameOf(list.store), QString("Name004"));
    QCOMPARE(list.store.row().serial, shownMark);
    QVERIFY(list.store.row().values.value(list.store.fieldIndex("City")).isNull());
    QCOMPARE(list.store.absolutePosition(), 5); // their row stands first
    QCOMPARE(list.store.viewIndexOf(QVariant::fromValue(firstMark)), 1);
    list.store.moveFirst();
    QCOMPARE(nameOf(list.store), QString("Aaron"));
    list.store.moveLast();
    QCOMPARE(nameOf(list.store), QString("Name%1").arg(RowCount));
}

// The worker's read fails (here its statement): nothing is handed over, and the list, still as
// its first part, reads the rest itself when it needs it.
void TestDbPartialReader::failedReadAsideLeavesTheListToReadItself()
{
    List list(m_conn, FileRows, FileCount, true);
    list.rowsSql = "SELECT * FROM NoSuchTable";
    list.readAside();
    QCOMPARE(list.readsAside.load(), 1);
    QVERIFY(!list.reader.beginHandOver(list.store));
    QVERIFY(!list.reader.restAside());
    QVERIFY(list.reader.partial());
    QCOMPARE(list.store.rowCount(), Recordset::FirstPart);
}

// Rows the connection's own transaction has written are seen only on that connection: no worker
// reads the rest meanwhile.
void TestDbPartialReader::nothingIsReadAsideInsideATransaction()
{
    List list(m_conn, FileRows, FileCount, true);
    m_conn.BeginTrans();
    list.readAside();
    QCOMPARE(list.readsAside.load(), 0);
    QVERIFY(!list.reader.restAside());
    m_conn.RollbackTrans();
    list.readAside();
    QCOMPARE(list.readsAside.load(), 1);
    QVERIFY(list.reader.beginHandOver(list.store));
}

// On a server the rest is read on a connection of the worker's own, and the rows are known again
// by the table's key.
void TestDbPartialReader::serverRestIsReadAsideByKey()
{
    Connection server;
    if (!openMariaDbTestServer(server))
        QFAIL("No MariaDB test server: run the tests through scripts/run-tests (make test), which starts it.");
    const QString table = QString("partial_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    server.Execute("CREATE TABLE " + table +
                   " (ID INT AUTO_INCREMENT PRIMARY KEY, LastName VARCHAR(20)) ENGINE=InnoDB");
    for (int i = 1; i <= RowCount; ++i)
        server.Execute("INSERT INTO " + table + " (LastName) VALUES (?)",
                       {QString("Name%1").arg(i, 3, 10, QChar('0'))});
    {
        List list(server, "SELECT * FROM " + table + " ORDER BY LastName, ID", "SELECT COUNT(*) FROM " + table, false);
        QVERIFY(list.reader.partial());
        QCOMPARE(list.store.keyFields().size(), 1);
        list.store.setAbsolutePosition(7);
        const quint64 shownMark = list.store.row().serial;
        server.Execute("INSERT INTO " + table + " (LastName) VALUES ('Aaron')");
        list.readAside();
        QVERIFY(list.reader.beginHandOver(list.store));
        QVERIFY(list.reader.handOverPart(list.store, PartialReader::HandOverPart));
        list.reader.joinHandedOver(list.store);
        QCOMPARE(list.store.rowCount(), RowCount + 1);
        QCOMPARE(nameOf(list.store), QString("Name007"));
        QCOMPARE(list.store.row().serial, shownMark);
        QCOMPARE(list.store.absolutePosition(), 8);
    }
    server.Execute("DROP TABLE " + table);
}

QTEST_GUILESS_MAIN(TestDbPartialReader)
#include "test_dbpartialreader.moc"
