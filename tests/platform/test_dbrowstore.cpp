// The rows of a recordset as read from a real local file: where the user stands, the view a
// filter leaves, Find over it, and bookmarks and the current row across a read of the statement
// again, with another user's saves in between.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionState.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"

#include "AnotherUserSave.h"
#include "test_db_support.h"

#include <QTemporaryDir>
#include <QTest>

using namespace rolvek;
using namespace rolvek::test;
using detail::RowStore;

namespace {

const QString WithRowid = "SELECT *, rowid AS rolvek_rowid FROM Contacts ORDER BY LastName";
const QString WithoutRowid = "SELECT * FROM Contacts ORDER BY LastName";

} // namespace

class TestDbRowStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void filterThenFind_data();
    void filterThenFind();
    void bookmarksSurviveAReadAgain_data();
    void bookmarksSurviveAReadAgain();
    void markedRowKeepsItsValuesAsRead_data();
    void markedRowKeepsItsValuesAsRead();
    void movesAroundADeletedRow();

private:
    // The store read from the statement: by rowid, or by the table's key.
    void read(RowStore& store, bool byRowid);
    QString lastName(const RowStore& store) const;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    Connection m_conn;
};

void TestDbRowStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath("RolvekDB.mdb");
    makeDatabase(m_file, {},
                 {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT, City TEXT)",
                  "INSERT INTO Contacts (LastName, City) VALUES ('Baker', 'Oslo'), ('Adams', 'Rome'), "
                  "('Dunn', 'Oslo'), ('Cole', 'Rome'), ('Evans', 'Oslo'), ('Fry', NULL)"});
    m_conn = Connection();
    m_conn.Open(jetConnectionString(m_file));
}

void TestDbRowStore::read(RowStore& store, bool byRowid)
{
    QSqlQuery q = detail::stateOf(m_conn)->run(byRowid ? WithRowid : WithoutRowid, {}, false);
    store.read(q, byRowid, [] { return QStringList{"ID"}; });
}

QString TestDbRowStore::lastName(const RowStore& store) const
{
    return store.onRow() ? store.row().values.value(store.fieldIndex("LastName")).toString() : QString("-");
}

void TestDbRowStore::filterThenFind_data()
{
    QTest::addColumn<QString>("city"); // the filter
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("found"); // "-" for none
    QTest::addColumn<int>("position");  // after the search
    // clang-format off
    QTest::newRow("forward, in the view")        << "Oslo" << "Evans" << 0 << 1  << "Evans" << 3;
    QTest::newRow("filtered out")                << "Oslo" << "Cole"  << 0 << 1  << "-"     << adPosEOF;
    QTest::newRow("backward from the last")      << "Rome" << "Adams" << 1 << -1 << "Adams" << 1;
    QTest::newRow("backward, past the found")    << "Rome" << "Cole"  << 0 << -1 << "-"     << adPosBOF;
    QTest::newRow("no filter")                   << ""     << "Cole"  << 0 << 1  << "Cole"  << 3;
    // clang-format on
}

// Find walks the view the filter leaves, in the statement's order, never the rows behind it.
void TestDbRowStore::filterThenFind()
{
    QFETCH(QString, city);
    QFETCH(QString, sought);
    QFETCH(int, from);
    QFETCH(int, step);
    QFETCH(QString, found);
    QFETCH(int, position);
    RowStore store;
    read(store, true);
    store.rebuildView();
    store.setFilter(city.isEmpty() ? QList<Criterion>() : QList<Criterion>{{"city", CompareOp::Equal, city}});
    QCOMPARE(store.visibleCount(), city.isEmpty() ? 6 : city == "Oslo" ? 3 : 2);
    QCOMPARE(store.absolutePosition(), 1);
    QCOMPARE(store.find({"LastName", CompareOp::Equal, sought}, from, step), found != "-");
    QCOMPARE(lastName(store), found);
    QCOMPARE(store.absolutePosition(), position);
    // Another criterion walks the same view from its start.
    QCOMPARE(store.find({"LastName", CompareOp::Like, "*"}, 0, 1), true);
    QCOMPARE(store.absolutePosition(), 1);
}

void TestDbRowStore::bookmarksSurviveAReadAgain_data()
{
    QTest::addColumn<bool>("byRowid");
    QTest::newRow("by rowid") << true;
    QTest::newRow("by key") << false;
}

// A row still in the table keeps its bookmark when the statement is read again, wherever it now
// stands; a row gone has none, and a new row a bookmark of its own.
void TestDbRowStore::bookmarksSurviveAReadAgain()
{
    QFETCH(bool, byRowid);
    RowStore store;
    read(store, byRowid);
    store.rebuildView();
    store.setAbsolutePosition(3); // Cole
    const quint64 cole = store.row().serial;
    store.setAbsolutePosition(1); // Adams
    const quint64 adams = store.row().serial;
    QCOMPARE(saveByAnotherUser(m_file, "INSERT INTO Contacts (LastName) VALUES ('Aaron'); "
                                       "DELETE FROM Contacts WHERE LastName = 'Adams'"),
             QString());

    read(store, byRowid);
    store.rebuildView();
    QCOMPARE(store.rowCount(), 6);
    QCOMPARE(lastName(store), QString("Aaron"));
    QVERIFY(store.row().serial != cole && store.row().serial != adams);
    const qsizetype at = store.viewIndexOf(QVariant::fromValue(cole));
    QCOMPARE(at, 2);
    store.standAt(at);
    QCOMPARE(lastName(store), QString("Cole"));
    QCOMPARE(store.viewIndexOf(QVariant::fromValue(adams)), -1);
    QCOMPARE(store.viewIndexOf(QVariant("not a bookmark")), -1);
}

void TestDbRowStore::markedRowKeepsItsValuesAsRead_data()
{
    QTest::addColumn<QString>("theirs"); // another user's save between the reads
    QTest::addColumn<int>("position");   // where the marked row then stands
    QTest::addColumn<int>("rows");
    // clang-format off
    QTest::newRow("changed")          << "UPDATE Contacts SET City = 'Theirs' WHERE LastName = 'Cole'" << 3 << 6;
    QTest::newRow("deleted")          << "DELETE FROM Contacts WHERE LastName = 'Cole'"                << 3 << 6;
    QTest::newRow("row put before")   << "INSERT INTO Contacts (LastName) VALUES ('Aaron')"            << 4 << 7;
    // clang-format on
}

// The row the user stands on comes back with the values it was read with, so a save of it still
// meets another user's change as a conflict; a row gone from the table stays in its place.
void TestDbRowStore::markedRowKeepsItsValuesAsRead()
{
    QFETCH(QString, theirs);
    QFETCH(int, position);
    QFETCH(int, rows);
    RowStore store;
    read(store, true);
    store.rebuildView();
    store.setAbsolutePosition(3);
    QCOMPARE(lastName(store), QString("Cole"));
    const RowStore::CurrentRowMark mark = store.markCurrentRow();
    QCOMPARE(saveByAnotherUser(m_file, theirs), QString());

    read(store, true);
    store.rebuildView();
    store.returnToMarkedRow(mark);
    QCOMPARE(store.rowCount(), rows);
    QCOMPARE(lastName(store), QString("Cole"));
    QCOMPARE(store.row().serial, mark.row->serial);
    QCOMPARE(store.row().values.value(store.fieldIndex("City")).toString(), QString("Rome"));
    QCOMPARE(store.absolutePosition(), position);
}

// A deleted row has no place of its own: the next row takes it, the previous one is before it.
void TestDbRowStore::movesAroundADeletedRow()
{
    RowStore store;
    read(store, true);
    store.rebuildView();
    store.setAbsolutePosition(2); // Baker
    store.removeCurrent();
    QVERIFY(!store.onRow());
    QVERIFY(!store.atBOF() && !store.atEOF());
    QCOMPARE(store.absolutePosition(), adPosUnknown);
    RowStore::CurrentRowMark none = store.markCurrentRow();
    QVERIFY(!none.row);
    store.moveNext();
    QCOMPARE(lastName(store), QString("Cole"));
    store.removeCurrent();
    store.movePrevious();
    QCOMPARE(lastName(store), QString("Adams"));
    store.moveLast();
    store.removeCurrent();
    store.move(1);
    QVERIFY(store.atEOF());
    QCOMPARE(errorOf([&] { store.moveNext(); }).number, Err::NoCurrentRecord);
    store.moveFirst();
    QCOMPARE(errorOf([&] {
                 store.movePrevious();
                 store.movePrevious();
             }).number,
             Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { store.setAbsolutePosition(4); }).number, Err::ArgumentOutOfRange);
    QCOMPARE(store.visibleCount(), 3);
}

QTEST_GUILESS_MAIN(TestDbRowStore)
#include "test_dbrowstore.moc"
