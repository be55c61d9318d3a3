// The writer of a recordset's edits on a real local file and on the MariaDB test server: the row
// it writes is the one read, another user's change since the read is never overwritten, and the
// row written holds what the table made of it.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/RowWriter.h"

#include "AnotherUserSave.h"
#include "test_db_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace rolvek;
using namespace rolvek::test;
using detail::EditBuffer;
using detail::RowStore;
using detail::RowWriter;

namespace {

// A statement of one table as the recordset runs it: its shape, and the rows with their rowid (on
// a local file) or the table's key.
struct TableRows
{
    std::shared_ptr<detail::ConnectionState> conn;
    detail::SelectShape shape;
    RowStore store;

    TableRows(const Connection& connection, const QString& sql, bool byRowid) : conn(detail::stateOf(connection))
    {
        shape = detail::analyseSelect(sql);
        const QString run =
            byRowid ? sql.left(shape.fromAt).trimmed() + ", rowid AS rolvek_rowid " + sql.mid(shape.fromAt) : sql;
        QSqlQuery q = conn->run(run, {}, false);
        store.read(q, byRowid, [this] { return detail::primaryKeyColumns(*conn, shape.table); });
        store.rebuildView();
    }
    RowWriter writer() { return RowWriter(*conn, shape, store); }
    QVariant field(const QString& name) const { return store.row().values.value(store.fieldIndex(name)); }
    // The current row with one field set.
    void writeField(const QString& name, const QVariant& value)
    {
        EditBuffer edit;
        edit.beginEdit(store.row(), store.fieldCount());
        edit.set(store.fieldIndex(name), value);
        writer().writeEdit(edit);
    }
};

} // namespace

class TestDbRowWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void anotherUsersChangeIsNeverOverwritten_data();
    void anotherUsersChangeIsNeverOverwritten();
    void writtenRowHoldsWhatTheTableMade();
    void rowWithoutKeyOnAFile();
    void rowWithoutKeyOnAServer();

private:
    QVariant stored(const QString& sql) const;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    Connection m_conn;
};

void TestDbRowWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath("RolvekDB.mdb");
    makeDatabase(m_file, {},
                 {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT NOT NULL, City TEXT, "
                  "Zip INTEGER, Since TEXT DEFAULT '2024-01-01')",
                  "INSERT INTO Contacts (LastName, City) VALUES ('Adams', 'Rome'), ('Baker', 'Oslo')",
                  "CREATE TABLE Notes (Body TEXT)", "INSERT INTO Notes VALUES ('same'), ('same')"});
    m_conn = Connection();
    m_conn.Open(jetConnectionString(m_file));
}

QVariant TestDbRowWriter::stored(const QString& sql) const
{
    QSqlQuery q = detail::stateOf(m_conn)->run(sql, {}, false);
    return q.next() ? q.value(0) : QVariant();
}

void TestDbRowWriter::anotherUsersChangeIsNeverOverwritten_data()
{
    QTest::addColumn<bool>("byRowid");
    QTest::addColumn<bool>("deleteMine"); // else a change of City
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("city"); // Adams's afterwards, "-" when gone
    const QString change = "UPDATE Contacts SET City = 'Theirs' WHERE LastName = 'Adams'";
    const QString drop = "DELETE FROM Contacts WHERE LastName = 'Adams'";
    const QString other = "UPDATE Contacts SET City = 'Theirs' WHERE LastName = 'Baker'";
    for (const bool byRowid : {true, false}) {
        const char* by = byRowid ? "rowid" : "key";
        // clang-format off
        QTest::addRow("%s: change after their change", by)   << byRowid << false << change << true  << "Theirs";
        QTest::addRow("%s: change after their delete", by)   << byRowid << false << drop   << true  << "-";
        QTest::addRow("%s: delete after their change", by)   << byRowid << true  << change << true  << "Theirs";
        QTest::addRow("%s: change beside their change", by)  << byRowid << false << other  << false << "Mine";
        QTest::addRow("%s: delete beside their change", by)  << byRowid << true  << other  << false << "-";
        // clang-format on
    }
}

void TestDbRowWriter::anotherUsersChangeIsNeverOverwritten()
{
    QFETCH(bool, byRowid);
    QFETCH(bool, deleteMine);
    QFETCH(QString, theirs);
    QFETCH(bool, refused);
    QFETCH(QString, city);
    TableRows t(m_conn, "SELECT * FROM Contacts ORDER BY LastName", byRowid);
    QCOMPARE(t.store.hasRowid(), byRowid);
    QCOMPARE(t.field("LastName").toString(), QString("Adams"));
    QCOMPARE(saveByAnotherUser(m_file, theirs), QString());

    const DbError e = errorOf([&] {
        if (deleteMine)
            t.writer().deleteCurrent();
        else
            t.writeField("City", "Mine");
    });
    QCOMPARE(e.number, refused ? Err::RowNotFound : 0);
    const QVariant now = stored("SELECT City FROM Contacts WHERE LastName = 'Adams'");
    QCOMPARE(now.isValid() ? now.toString() : QString("-"), city);
    // A refused write leaves the list as it was read.
    QCOMPARE(t.store.onRow(), refused || !deleteMine);
    if (refused)
        QCOMPARE(t.field("City").toString(), QString("Rome"));
}

// The row written holds the table's own values (a number stored as a number, a default filled in),
// so the next save of it compares against what is stored and is no false conflict.
void TestDbRowWriter::writtenRowHoldsWhatTheTableMade()
{
    TableRows t(m_conn, "SELECT * FROM Contacts ORDER BY LastName", true);
    t.writeField("Zip", "0042");
    QCOMPARE(t.field("Zip").toString(), QString("42"));
    t.writeField("City", "Pisa");
    QCOMPARE(stored("SELECT City || Zip FROM Contacts WHERE LastName = 'Adams'").toString(), QString("Pisa42"));

    EditBuffer edit;
    edit.beginNew(t.store.fieldCount(), t.store.position());
    edit.set(t.store.fieldIndex("LastName"), "Cole");
    t.writer().writeNew(edit);
    QCOMPARE(t.store.rowCount(), 3);
    QCOMPARE(t.store.absolutePosition(), 3);
    QCOMPARE(t.field("LastName").toString(), QString("Cole"));
    QCOMPARE(t.field("ID"), stored("SELECT ID FROM Contacts WHERE LastName = 'Cole'"));
    QCOMPARE(t.field("Since").toString(), QString("2024-01-01"));
    t.writeField("City", "Bern");
    QCOMPARE(stored("SELECT City FROM Contacts WHERE LastName = 'Cole'").toString(), QString("Bern"));
}

// A table without a key on a local file: its rows are told apart by their rowid, so of two equal
// rows only the one read is written.
void TestDbRowWriter::rowWithoutKeyOnAFile()
{
    TableRows t(m_conn, "SELECT * FROM Notes", true);
    QVERIFY(t.store.keyFields().isEmpty());
    t.store.moveLast();
    t.writeField("Body", "mine");
    QCOMPARE(stored("SELECT group_concat(Body, ',') FROM (SELECT Body FROM Notes ORDER BY rowid)").toString(),
             QString("same,mine"));
    t.store.moveFirst();
    t.writer().deleteCurrent();
    QCOMPARE(stored("SELECT group_concat(Body, ',') FROM Notes").toString(), QString("mine"));
}

// On a server a table without a key has no rowid: a row is found by all its values, and only one of
// equal rows is written.
void TestDbRowWriter::rowWithoutKeyOnAServer()
{
    Connection server;
    if (!openMariaDbTestServer(server))
        QFAIL("No MariaDB test server: run the tests through scripts/run-tests (make test), which starts it.");
    const QString table = QString("rowwriter_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    server.Execute("CREATE TABLE " + table + " (Body VARCHAR(20), Note VARCHAR(20)) ENGINE=InnoDB");
    server.Execute("INSERT INTO " + table + " VALUES ('same', NULL), ('same', NULL), ('other', 'x')");
    const auto bodies = [&] {
        Recordset rs = server.OpenRecordset("SELECT Body FROM " + table + " ORDER BY Body", CursorType::Static,
                                            LockType::ReadOnly);
        QStringList all;
        for (; !rs.atEOF(); rs.MoveNext())
            all << rs.fieldText("Body");
        return all.join(",");
    };
    {
        TableRows t(server, "SELECT * FROM " + table + " ORDER BY Body", false);
        QVERIFY(!t.store.hasRowid() && t.store.keyFields().isEmpty());
        t.store.moveLast(); // one of the equal rows, with a Null
        t.writeField("Body", "mine");
        QCOMPARE(bodies(), QString("mine,other,same"));
        t.store.moveFirst();
        t.writer().deleteCurrent();
        QCOMPARE(bodies(), QString("mine,same"));
    }
    server.Execute("DROP TABLE " + table);
}

QTEST_GUILESS_MAIN(TestDbRowWriter)
#include "test_dbrowwriter.moc"
