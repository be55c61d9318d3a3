// A long ordered list on a local file is read in parts: the first rows at once and the rest when
// the user goes past them. It must move, count, keep bookmarks, find and write as a list read
// whole, and hold no read open that keeps another user from saving.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/PartialReader.h"
#include "platform/db/Recordset.h"

#include "AnotherUserSave.h"
#include "WorkAside.h"
#include "test_db_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// More rows than a first part; pairs of equal names, one pair across the part's end, and names
// whose order needs the name collation (case, accents).
constexpr int RowCount = 250;

QStringList contactRows()
{
    QStringList statements{"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT, "
                           "FirstName TEXT, City TEXT)"};
    const QStringList stems{"Ölund", "adams", "Baker", "émile", "Zed"};
    for (int i = 0; i < RowCount - 1; ++i)
        statements << QString("INSERT INTO Contacts (LastName, FirstName) VALUES ('%1%2', 'Ann')")
                          .arg(stems[(i / 2) % stems.size()])
                          .arg(i / 10, 2, 10, QChar('0'));
    // First in the order, stored last: the pairs after it stand at odd places.
    statements << "INSERT INTO Contacts (LastName, FirstName) VALUES ('Aaron', 'Al')";
    return statements;
}

const QString BrowseSql = "SELECT * FROM Contacts ORDER BY LastName, FirstName";

qint64 idOf(const Recordset& rs)
{
    return rs.field("ID").toLongLong();
}

} // namespace

class TestDbPartialRead : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void movesAsAListReadWhole_data();
    void movesAsAListReadWhole();
    void anotherUserSavesWhileTheListIsOpen_data();
    void anotherUserSavesWhileTheListIsOpen();
    void ownWriteReadsTheRestAsItStoodBefore_data();
    void ownWriteReadsTheRestAsItStoodBefore();
    void restReadAsideJoinsBetweenEvents();
    void longRestJoinsAPartAnEvent_data();
    void longRestJoinsAPartAnEvent();

private:
    // The IDs in the statement's order, read whole front to back.
    QList<qint64> idsInOrder();
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    Connection m_conn;
};

void TestDbPartialRead::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath("RolvekDB.mdb");
    makeDatabase(m_file, {}, contactRows());
    m_conn = Connection();
    m_conn.Open(jetConnectionString(m_file));
}

QList<qint64> TestDbPartialRead::idsInOrder()
{
    Recordset rs = m_conn.OpenRecordset(BrowseSql, CursorType::ForwardOnly, LockType::ReadOnly);
    QList<qint64> ids;
    for (; !rs.atEOF(); rs.MoveNext())
        ids << idOf(rs);
    return ids;
}

// Where the recordset stands: "id@position", or "EOF".
QString at(const Recordset& rs)
{
    return rs.atEOF() ? QString("EOF") : QString("%1@%2").arg(idOf(rs)).arg(rs.AbsolutePosition());
}

using Walk = std::function<QStringList(Recordset&)>;

void TestDbPartialRead::movesAsAListReadWhole_data()
{
    QTest::addColumn<bool>("aside"); // the rest read aside on a worker before the walk
    QTest::addColumn<Walk>("walk");
    // Where each walk stands in turn, as positions in the list read whole; 0 for EOF.
    QTest::addColumn<QList<int>>("positions");
    QList<int> all;
    for (int i = 1; i <= RowCount; ++i)
        all << i;
    for (const bool aside : {false, true}) {
        const QByteArray way = aside ? " (rest read aside)" : "";
        // clang-format off
        QTest::newRow(QByteArray("next to the end") + way)     << aside << Walk([](Recordset& rs) { QStringList s; for (; !rs.atEOF(); rs.MoveNext()) s << at(rs); return s << at(rs); }) << all + QList<int>{0};
        QTest::newRow(QByteArray("last, then previous") + way) << aside << Walk([](Recordset& rs) { rs.MoveLast(); QStringList s{at(rs)}; rs.MovePrevious(); return s << at(rs); }) << QList<int>{250, 249};
        QTest::newRow(QByteArray("absolute position") + way)   << aside << Walk([](Recordset& rs) { rs.setAbsolutePosition(180); return QStringList{at(rs)}; }) << QList<int>{180};
        QTest::newRow(QByteArray("move past the part") + way)  << aside << Walk([](Recordset& rs) { rs.Move(99); QStringList s{at(rs)}; rs.Move(1); s << at(rs); rs.Move(149); s << at(rs); rs.Move(1); return s << at(rs); }) << QList<int>{100, 101, 250, 0};
        QTest::newRow(QByteArray("bookmark kept") + way)       << aside << Walk([](Recordset& rs) { rs.Move(4); const QVariant mark = rs.Bookmark(); rs.MoveLast(); rs.setBookmark(mark); return QStringList{at(rs)}; }) << QList<int>{5};
        QTest::newRow(QByteArray("find a late row") + way)     << aside << Walk([](Recordset& rs) { const QVariant first = rs.field("ID"); rs.Find({"ID", CompareOp::Equal, 245}); QStringList s{at(rs)}; rs.Find({"ID", CompareOp::Equal, first}, 1, SearchDirection::Backward); return s << at(rs); }) << QList<int>{-245, 1};
        // clang-format on
    }
}

void TestDbPartialRead::movesAsAListReadWhole()
{
    QFETCH(bool, aside);
    QFETCH(Walk, walk);
    QFETCH(QList<int>, positions);
    const QList<qint64> order = idsInOrder();
    QCOMPARE(order.size(), RowCount);

    Recordset rs = m_conn.OpenRecordset(BrowseSql);
    QCOMPARE(rs.RecordCount(), RowCount);
    if (aside)
        rs.readRestAside();
    QCOMPARE(at(rs), QString("%1@1").arg(order.first()));
    const QStringList got = walk(rs);
    QCOMPARE(rs.RecordCount(), RowCount);

    QStringList expected;
    for (int p : positions) {
        if (p < 0) // the row of ID -p
            p = int(order.indexOf(-p)) + 1;
        expected << (p == 0 ? QString("EOF") : QString("%1@%2").arg(order[p - 1]).arg(p));
    }
    QCOMPARE(got, expected);
}

void TestDbPartialRead::anotherUserSavesWhileTheListIsOpen_data()
{
    QTest::addColumn<bool>("aside"); // the rest read aside on a worker after their save
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<int>("countAfterRest");
    for (const bool aside : {false, true}) {
        const QByteArray way = aside ? " (rest read aside)" : "";
        // clang-format off
        QTest::newRow("insert" + way)           << aside << "INSERT INTO Contacts (LastName, FirstName) VALUES ('aaa', 'Ann')" << RowCount + 1;
        QTest::newRow("update the shown" + way) << aside << "UPDATE Contacts SET City = 'Theirs' WHERE ID = %1"                << RowCount;
        QTest::newRow("delete the shown" + way) << aside << "DELETE FROM Contacts WHERE ID = %1"                             << RowCount;
        // clang-format on
    }
}

void TestDbPartialRead::anotherUserSavesWhileTheListIsOpen()
{
    QFETCH(bool, aside);
    QFETCH(QString, theirs);
    QFETCH(int, countAfterRest);
    Recordset rs = m_conn.OpenRecordset(BrowseSql);
    rs.Move(3);
    const qint64 shown = idOf(rs);

    // Nothing of the open list keeps the other user from saving at once.
    QCOMPARE(saveByAnotherUser(m_file, QString(theirs).replace("%1", QString::number(shown))), QString());
    if (aside)
        rs.readRestAside();

    // The shown row stays as it was read; writing it after their change fails and loses theirs not.
    const DbError e = writeAfterTheirs(rs, false);
    if (theirs.startsWith("INSERT")) {
        QCOMPARE(e.number, 0);
        rs.MoveLast();
    } else {
        QCOMPARE(e.number, Err::RowNotFound);
        QCOMPARE(idOf(rs), shown);
        QCOMPARE(rs.AbsolutePosition(), 4);
    }
    QCOMPARE(rs.RecordCount(), countAfterRest);
    // And the other user can still save afterwards.
    QCOMPARE(saveByAnotherUser(m_file, "UPDATE Contacts SET City = 'Again' WHERE ID = 1"), QString());
}

void TestDbPartialRead::ownWriteReadsTheRestAsItStoodBefore_data()
{
    QTest::addColumn<bool>("aside");
    QTest::newRow("rest read on need") << false;
    QTest::newRow("rest read aside") << true;
}

void TestDbPartialRead::ownWriteReadsTheRestAsItStoodBefore()
{
    QFETCH(bool, aside);
    const QList<qint64> order = idsInOrder();
    Recordset rs = m_conn.OpenRecordset(BrowseSql, CursorType::Static, LockType::ReadOnly);
    if (aside)
        rs.readRestAside();
    // A write on the same connection: the open list still shows the rows as they were.
    QCOMPARE(m_conn.Execute("DELETE FROM Contacts WHERE ID = ?", {order.last()}), 1);
    rs.MoveLast();
    QCOMPARE(rs.RecordCount(), RowCount);
    QCOMPARE(idOf(rs), order.last());
    rs.Requery();
    QCOMPARE(rs.RecordCount(), RowCount - 1);
}

// The rest read on a worker joins the list between events, with nothing asking for it: the count is
// exact again, the row shown and its bookmark stay, and what another user saved meanwhile shows.
void TestDbPartialRead::restReadAsideJoinsBetweenEvents()
{
    Recordset rs = m_conn.OpenRecordset(BrowseSql);
    const QVariant firstMark = rs.Bookmark();
    rs.Move(3);
    const qint64 shown = idOf(rs);
    QCOMPARE(saveByAnotherUser(m_file, "INSERT INTO Contacts (LastName, FirstName) VALUES ('aaa', 'Ann')"), QString());
    QCOMPARE(saveByAnotherUser(m_file, QString("UPDATE Contacts SET City = 'Theirs' WHERE ID = %1").arg(shown)),
             QString());
    rs.readRestAside();
    // While it is read the list answers as before, and another user still saves at once.
    QCOMPARE(rs.RecordCount(), RowCount);
    QCOMPARE(saveByAnotherUser(m_file, "UPDATE Contacts SET City = 'Later' WHERE ID = 1"), QString());

    QTRY_COMPARE(rs.RecordCount(), RowCount + 1);
    QCOMPARE(idOf(rs), shown);
    QCOMPARE(rs.AbsolutePosition(), 5); // their new row stands first
    QVERIFY(rs.isNull("City"));         // as it was read: writing it would overwrite theirs
    QCOMPARE(writeAfterTheirs(rs, false).number, Err::RowNotFound);
    rs.setBookmark(firstMark);
    QCOMPARE(rs.AbsolutePosition(), 2);
    rs.MoveFirst();
    QCOMPARE(rs.fieldText("LastName"), QString("aaa"));
    rs.MoveLast();
    QCOMPARE(rs.AbsolutePosition(), RowCount + 1);
}

using Use = std::function<void(Recordset&)>;

void TestDbPartialRead::longRestJoinsAPartAnEvent_data()
{
    // What the user does while the rest joins, once its first part has.
    QTest::addColumn<Use>("use");
    // clang-format off
    QTest::newRow("nothing")         << Use([](Recordset&) {});
    QTest::newRow("moves last")      << Use([](Recordset& rs) { rs.MoveLast(); });
    QTest::newRow("moves far")       << Use([](Recordset& rs) { rs.Move(detail::PartialReader::HandOverPart + 50); });
    QTest::newRow("filters")         << Use([](Recordset& rs) { rs.setFilter({{"FirstName", CompareOp::Equal, "Ann"}}); });
    QTest::newRow("reads it again")  << Use([](Recordset& rs) { rs.Requery(); });
    QTest::newRow("closes")          << Use([](Recordset& rs) { rs.Close(); });
    // clang-format on
}

// A rest of several parts joins the list one part an event, so no event waits for all of it:
// between the parts the list answers as it did before, and a use that needs every row joins the
// rest at once; either way the list ends as one read whole, with the row shown and its bookmark.
void TestDbPartialRead::longRestJoinsAPartAnEvent()
{
    QFETCH(Use, use);
    constexpr int LongCount = 2 * detail::PartialReader::HandOverPart + 1000;
    const QString file = m_dir->filePath("Long.mdb");
    makeDatabase(file, {},
                 {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT, FirstName TEXT)",
                  QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO Contacts (LastName, FirstName) SELECT printf('Name%06d', (i * 7919) % %1), "
                          "'Ann' FROM n")
                      .arg(LongCount)});
    Connection conn;
    conn.Open(jetConnectionString(file));
    Recordset rs = conn.OpenRecordset(BrowseSql);
    rs.Move(3);
    const qint64 shown = idOf(rs);
    const QVariant shownMark = rs.Bookmark();
    QCOMPARE(saveByAnotherUser(file, "INSERT INTO Contacts (LastName, FirstName) VALUES ('aaa', 'Ann')"), QString());

    rs.readRestAside();
    waitForWorkAside();
    QCoreApplication::processEvents();     // the first part joins
    QCOMPARE(rs.RecordCount(), LongCount); // the list is as it was until all has joined
    QCOMPARE(idOf(rs), shown);
    QCOMPARE(rs.AbsolutePosition(), 4);

    use(rs);
    if (rs.State() == adStateClosed) {
        QTest::qWait(20); // the parts left find the list gone
        return;
    }
    QTRY_COMPARE(rs.RecordCount(), LongCount + 1);
    const qint64 standing = idOf(rs);
    rs.setBookmark(shownMark);
    QCOMPARE(idOf(rs), shown);
    QCOMPARE(rs.AbsolutePosition(), 5); // their new row stands first
    rs.MoveFirst();
    QCOMPARE(rs.fieldText("LastName"), QString("aaa"));
    QList<qint64> ids;
    for (; !rs.atEOF(); rs.MoveNext())
        ids << idOf(rs);
    QCOMPARE(ids.size(), LongCount + 1);
    QVERIFY(ids.contains(standing));
    QVERIFY(std::is_sorted(ids.begin() + 1, ids.end(), [&](qint64 a, qint64 b) {
        return QString("Name%1").arg((a * 7919) % LongCount, 6, 10, QChar('0')) <
               QString("Name%1").arg((b * 7919) % LongCount, 6, 10, QChar('0'));
    }));
}

QTEST_GUILESS_MAIN(TestDbPartialRead)
#include "test_dbpartialread.moc"
