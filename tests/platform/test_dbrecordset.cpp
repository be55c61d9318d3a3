/*
 * Checks moves, edits, finds, filters, bookmarks and error numbers of a Recordset against a small
 * database built afresh before each test. Most tests open it through contacts(), whose sort gives
 * Abel, Lee, Ngo, Smith, and the expected names and positions follow that order, not the order of
 * insertion. A write is confirmed by opening a second Recordset, because the first could be
 * showing rows it already holds. Calls that must fail run inside errorOf, and the number of the
 * DbError it returns is compared.
 */
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include "test_db_support.h"

#include <QTest>
#include <QTemporaryDir>

using namespace rolvek;
using namespace rolvek::test;

// Recordsets on a real local database file, as the data windows use them.
class TestDbRecordset : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared, calling init before each test and
    // before each row of a data table. A slot ending in _data only fills the table for the slot of
    // the same name without that ending.
    void init();
    void emptyRecordsetStandsAtBothEnds();
    void movesStopAtTheEnds();
    void fieldsByNameIgnoreCase();
    void nullFields();
    void addNewWritesTheRow();
    void addNewCancelled();
    void editWritesOnlyThatRow();
    void moveSavesPendingEdit();
    void duplicateKeyLeavesTableAsItWas();
    void deleteMovesAsTheDeleteRoutineExpects();
    void newRowAfterADeleteIsTheCurrentRow();
    void deletingTheOnlyRow();
    void findsForwardAndBackward_data();
    void findsForwardAndBackward();
    void findNextWrapIsLeftToTheCaller();
    void findFromNoRecord();
    void filterShowsMatchingRows();
    void absolutePosition();
    void bookmarksSurviveRequery();
    void requeryShowsNewRows();
    void readOnlyRecordsetsRefuseWrites_data();
    void readOnlyRecordsetsRefuseWrites();
    void tableWithoutKey();
    void rowGoneFromTheTable();
    void lostUpdateIsAWriteConflict_data();
    void lostUpdateIsAWriteConflict();
    void ownWritesAreNoConflict();
    void copiesShareOneRecordset();
    void closedRecordset();
    void boundValuesStayValues();
    void jetStatementsOpen_data();
    void jetStatementsOpen();

private:
    // Declared before m_conn, so on destruction the connection goes first and the directory with
    // its database file is removed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    Connection m_conn;
    Recordset contacts(LockType lock = LockType::Optimistic);
    QStringList lastNames(Recordset& rs);
};

// The rows are stored as Lee, Ngo, Abel, Smith and get IDs 1 to 4, so the stored order differs
// from the sorted one. Ngo carries the Nulls and the only Yes (-1), Abel and Smith share code 7,
// the UNIQUE last name provokes duplicate errors, and Preferences has no key. Changing a row here
// shifts expected values in many tests.
void TestDbRecordset::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString f = m_dir->filePath("RolvekDB.mdb");
    makeDatabase(f, "pw",
                 {"CREATE TABLE Contacts (ID INTEGER PRIMARY KEY AUTOINCREMENT, LastName TEXT NOT NULL UNIQUE, "
                  "FirstName TEXT, IsInactive INTEGER NOT NULL DEFAULT 0, Codes INTEGER, DateOfLastUpdate TEXT)",
                  "INSERT INTO Contacts (LastName, FirstName, IsInactive, Codes) VALUES ('Lee', 'Ann', 0, 3)",
                  "INSERT INTO Contacts (LastName, FirstName, IsInactive, Codes) VALUES ('Ngo', NULL, -1, NULL)",
                  "INSERT INTO Contacts (LastName, FirstName, IsInactive, Codes) VALUES ('Abel', 'Cy', 0, 7)",
                  "INSERT INTO Contacts (LastName, FirstName, IsInactive, Codes, DateOfLastUpdate) VALUES ('Smith', "
                  "'Di', 0, 7, '2024-05-01')",
                  "CREATE TABLE Preferences (ReturnAddress TEXT, Envelope TEXT)",
                  "INSERT INTO Preferences VALUES ('Home', 'No. 10')",
                  "CREATE TABLE Codes (Code INTEGER PRIMARY KEY, Description TEXT)",
                  "INSERT INTO Codes VALUES (3, 'Family'), (7, 'Work')"});
    m_conn = Connection();
    m_conn.Open(jetConnectionString(f, "pw"));
}

// Writable unless told otherwise; tests pass ReadOnly for a recordset that only checks the table.
// Returning by value is fine because copies of a Recordset share one state.
Recordset TestDbRecordset::contacts(LockType lock)
{
    Recordset rs;
    rs.Open("SELECT * FROM Contacts ORDER BY LastName, FirstName", m_conn, CursorType::Keyset, lock);
    return rs;
}

// Walks the rows the recordset shows, so a filter limits the result. It moves the caller's
// recordset and leaves it at EOF, except that an empty one is not moved at all.
QStringList TestDbRecordset::lastNames(Recordset& rs)
{
    QStringList names;
    if (rs.RecordCount() == 0)
        return names;
    for (rs.MoveFirst(); !rs.atEOF(); rs.MoveNext())
        names << rs.fieldText("LastName");
    return names;
}

void TestDbRecordset::emptyRecordsetStandsAtBothEnds()
{
    Recordset rs;
    // IDs start at 1, so this matches nothing while still giving the recordset its columns.
    rs.Open("SELECT * FROM Contacts WHERE ID < 0", m_conn);
    QVERIFY(rs.atBOF());
    QVERIFY(rs.atEOF());
    QCOMPARE(rs.RecordCount(), 0);
    QCOMPARE(rs.AbsolutePosition(), adPosUnknown);
    // With no row to read, step from or mark, each of these raises an error instead of doing
    // nothing, unlike MoveFirst and MoveLast further down.
    QCOMPARE(errorOf([&] { rs.field("LastName"); }).number, Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs.MoveNext(); }).number, Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs.MovePrevious(); }).number, Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs.Bookmark(); }).number, Err::NoCurrentRecord);
    rs.MoveFirst(); // no error on an empty recordset, as ADO
    rs.MoveLast();
    QVERIFY(rs.atEOF());
    QCOMPARE(rs.fieldNames().size(), 6); // the fields are there without rows
}

void TestDbRecordset::movesStopAtTheEnds()
{
    Recordset rs = contacts();
    QCOMPARE(rs.RecordCount(), 4);
    QVERIFY(!rs.atBOF() && !rs.atEOF());
    QCOMPARE(rs.fieldText("LastName"), QString("Abel"));
    rs.MoveNext();
    QCOMPARE(rs.fieldText("LastName"), QString("Lee"));
    rs.MoveLast();
    QCOMPARE(rs.fieldText("LastName"), QString("Smith"));
    // The first step past the last row is allowed and reaches EOF; only a further step from there
    // raises the error. The beginning behaves the same way with BOF.
    rs.MoveNext();
    QVERIFY(rs.atEOF());
    QCOMPARE(rs.AbsolutePosition(), adPosEOF);
    QCOMPARE(errorOf([&] { rs.field("LastName"); }).number, Err::NoCurrentRecord);
    QCOMPARE(errorOf([&] { rs.MoveNext(); }).number, Err::NoCurrentRecord);
    // EOF counts as the place after the last row, so one step back lands on Smith, not on Ngo.
    rs.MovePrevious();
    QCOMPARE(rs.fieldText("LastName"), QString("Smith"));
    rs.MoveFirst();
    rs.MovePrevious();
    QVERIFY(rs.atBOF());
    QCOMPARE(rs.AbsolutePosition(), adPosBOF);
    QCOMPARE(errorOf([&] { rs.MovePrevious(); }).number, Err::NoCurrentRecord);
    // BOF is the place before the first row: from there one step is Abel and two are Lee.
    rs.Move(2);
    QCOMPARE(rs.fieldText("LastName"), QString("Lee"));
    // A jump beyond the end stops at EOF without an error, however far it would have gone.
    rs.Move(10);
    QVERIFY(rs.atEOF());
}

void TestDbRecordset::fieldsByNameIgnoreCase()
{
    Recordset rs = contacts();
    QCOMPARE(rs.field("lastname").toString(), QString("Abel"));
    QCOMPARE(rs.field("LASTNAME").toString(), QString("Abel"));
    // Field indexes start at 0, where ID stands, so 1 is LastName.
    QCOMPARE(rs.field(1).toString(), QString("Abel"));
    QCOMPARE(rs.fieldName(1), QString("LastName"));
    QVERIFY(rs.hasField("firstNAME"));
    // The message has to contain the name that was asked for, so a mistyped column can be
    // recognised from the error alone.
    const DbError e = errorOf([&] { rs.field("LastNam"); });
    QCOMPARE(e.number, Err::ItemNotFound);
    QVERIFY(e.description.contains("LastNam"));
    QCOMPARE(errorOf([&] { rs.setField("Nope", 1); }).number, Err::ItemNotFound);
    QCOMPARE(errorOf([&] { rs.field(99); }).number, Err::ItemNotFound);
}

void TestDbRecordset::nullFields()
{
    Recordset rs;
    rs.Open("SELECT * FROM Contacts WHERE LastName = ?", m_conn, {"Ngo"});
    QVERIFY(rs.field("FirstName").isNull());
    QVERIFY(rs.isNull("Codes"));
    // The plain typed readers refuse Null. Code that may meet one uses the Or form, which returns
    // the given default, or an empty text if none is given.
    QCOMPARE(errorOf([&] { rs.fieldText("FirstName"); }).number, Err::InvalidUseOfNull);
    QCOMPARE(errorOf([&] { rs.fieldInt("Codes"); }).number, Err::InvalidUseOfNull);
    QCOMPARE(rs.fieldTextOr("FirstName"), QString());
    QCOMPARE(rs.fieldTextOr("FirstName", "-"), QString("-"));
    // Yes is stored as -1, not 1, and fieldBool reads that as true.
    QCOMPARE(rs.fieldInt("IsInactive"), -1);
    QVERIFY(rs.fieldBool("IsInactive"));
}

void TestDbRecordset::addNewWritesTheRow()
{
    Recordset rs = contacts();
    // Standing on Lee rather than on the last row shows that the new row's place does not depend
    // on where AddNew was called.
    rs.MoveNext();
    rs.AddNew();
    QCOMPARE(rs.EditMode(), adEditAdd);
    // The quote and the semicolon would end the text early if the value were written into the
    // statement, so this passes only when the value is bound.
    rs.setField("LastName", "O'Brien; DROP TABLE Contacts");
    rs.setField("FirstName", "Eve");
    rs.setField("Codes", QVariant()); // Null
    rs.Update();
    QCOMPARE(rs.EditMode(), adEditNone);
    QCOMPARE(rs.RecordCount(), 5);
    QCOMPARE(rs.fieldText("LastName"), QString("O'Brien; DROP TABLE Contacts"));
    // IDs 1 to 4 are taken, so a larger one shows that the key was read back from the table after
    // the insert.
    QVERIFY(rs.fieldInt("ID") > 4);         // the table's own key
    QCOMPARE(rs.fieldInt("IsInactive"), 0); // its default
    QCOMPARE(rs.AbsolutePosition(), 5);     // new rows come last until a requery

    Recordset check;
    check.Open("SELECT * FROM Contacts WHERE LastName = ?", m_conn, {"O'Brien; DROP TABLE Contacts"});
    QCOMPARE(check.RecordCount(), 1);
    QCOMPARE(check.fieldText("FirstName"), QString("Eve"));
    QCOMPARE(check.fieldInt("ID"), rs.fieldInt("ID"));
}

void TestDbRecordset::addNewCancelled()
{
    Recordset rs = contacts();
    rs.MoveNext();
    // AddNew leaves the current row; the bookmark shows that cancelling returns to exactly that
    // row.
    const QVariant before = rs.Bookmark();
    rs.AddNew();
    rs.setField("LastName", "Zed");
    rs.CancelUpdate();
    QCOMPARE(rs.Bookmark(), before);
    QCOMPARE(rs.fieldText("LastName"), QString("Lee"));
    QCOMPARE(rs.RecordCount(), 4);
    // The count before this comes from the rows already held. Reading again shows that nothing of
    // the cancelled row reached the table.
    rs.Requery();
    QCOMPARE(rs.RecordCount(), 4);
}

void TestDbRecordset::editWritesOnlyThatRow()
{
    Recordset rs = contacts();
    rs.MoveNext(); // Lee
    rs.setField("FirstName", "Anne");
    rs.setField("IsInactive", true);
    QCOMPARE(rs.EditMode(), adEditInProgress);
    QCOMPARE(rs.fieldText("FirstName"), QString("Anne")); // pending values read back
    rs.Update();
    QCOMPARE(rs.fieldInt("IsInactive"), -1); // Yes is stored as -1

    Recordset check = contacts(LockType::ReadOnly);
    QStringList firsts;
    for (; !check.atEOF(); check.MoveNext())
        firsts << check.fieldTextOr("FirstName") + ":" + check.fieldTextOr("IsInactive");
    // In sorted order Abel, Lee, Ngo, Smith. Ngo's first name is Null, so its entry begins with
    // the colon.
    QCOMPARE(firsts, (QStringList{"Cy:0", "Anne:-1", ":-1", "Di:0"}));
}

void TestDbRecordset::moveSavesPendingEdit()
{
    Recordset rs = contacts();
    rs.setField("FirstName", "Cyril");
    // Moving off a row with a pending edit writes it as Update would, so a caller that wants to
    // drop the edit must call CancelUpdate before any move.
    rs.MoveNext();
    QCOMPARE(rs.EditMode(), adEditNone);
    Recordset check;
    // Abel is looked up by name because rs now stands on Lee.
    check.Open("SELECT FirstName FROM Contacts WHERE LastName = 'Abel'", m_conn);
    QCOMPARE(check.fieldText("FirstName"), QString("Cyril"));
}

void TestDbRecordset::duplicateKeyLeavesTableAsItWas()
{
    Recordset rs = contacts();
    rs.AddNew();
    rs.setField("LastName", "Lee");
    QCOMPARE(errorOf([&] { rs.Update(); }).number, Err::DuplicateKey);
    // A move saves a pending edit, so the refused row is dropped first; otherwise MoveLast could
    // try to write it again.
    rs.CancelUpdate();
    rs.MoveLast();
    // The same UNIQUE rule now has to stop a change to an existing row, not only an insert.
    rs.setField("LastName", "Abel");
    QCOMPARE(errorOf([&] { rs.Update(); }).number, Err::DuplicateKey);
    rs.CancelUpdate();
    QCOMPARE(rs.fieldText("LastName"), QString("Smith"));
    Recordset check = contacts(LockType::ReadOnly);
    QCOMPARE(lastNames(check), (QStringList{"Abel", "Lee", "Ngo", "Smith"}));
}

void TestDbRecordset::deleteMovesAsTheDeleteRoutineExpects()
{
    Recordset rs = contacts();
    rs.MoveNext(); // Lee
    rs.Delete();
    // After a Delete the recordset stands in the gap the row left: nothing can be read, yet it is
    // not at EOF. The next MoveNext goes to the following row without skipping one.
    QCOMPARE(errorOf([&] { rs.field("LastName"); }).number, Err::NoCurrentRecord);
    QVERIFY(!rs.atEOF());
    rs.MoveNext(); // the row after the deleted one
    QCOMPARE(rs.fieldText("LastName"), QString("Ngo"));
    QCOMPARE(rs.RecordCount(), 3);

    rs.MoveLast(); // Smith, the last row
    rs.Delete();
    rs.MoveNext();
    QVERIFY(rs.atEOF());
    // Smith is gone, so one step back from EOF reaches Ngo, now the last row.
    rs.MovePrevious();
    QCOMPARE(rs.fieldText("LastName"), QString("Ngo"));

    Recordset check = contacts(LockType::ReadOnly);
    QCOMPARE(lastNames(check), (QStringList{"Abel", "Ngo"}));
}

// The editor's New and Save right after a Delete: the written row is the one the recordset stands on.
void TestDbRecordset::newRowAfterADeleteIsTheCurrentRow()
{
    Recordset rs = contacts();
    rs.MoveNext(); // Lee
    rs.Delete();
    // AddNew has to work from the gap left by the Delete, where there is no current row. The count
    // ends at 4 again: one removed, one added.
    rs.AddNew();
    rs.setField("LastName", "Kim");
    rs.Update();
    QCOMPARE(rs.fieldText("LastName"), QString("Kim"));
    QCOMPARE(rs.RecordCount(), 4);
    Recordset check = contacts(LockType::ReadOnly);
    QCOMPARE(lastNames(check), (QStringList{"Abel", "Kim", "Ngo", "Smith"}));
}

void TestDbRecordset::deletingTheOnlyRow()
{
    Recordset rs;
    rs.Open("SELECT * FROM Contacts WHERE LastName = ?", m_conn, {"Lee"});
    rs.Delete();
    rs.MoveNext();
    QVERIFY(rs.atEOF());
    // No row is left to go back to: the delete routine takes this 3021 as the empty mode.
    QCOMPARE(errorOf([&] { rs.MovePrevious(); }).number, Err::NoCurrentRecord);
    // The failed step back still leaves the recordset reporting BOF, as an empty one does.
    QVERIFY(rs.atBOF());
    QCOMPARE(errorOf([&] { rs.Bookmark(); }).number, Err::NoCurrentRecord);
    QCOMPARE(rs.RecordCount(), 0);
}

void TestDbRecordset::findsForwardAndBackward_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("op");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("direction");
    // Counts the rows stepped over before comparing begins, whether they match or not. With 0 the
    // starting row itself is tested.
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("found"); // empty: not found

    const int fwd = int(SearchDirection::Forward);
    const int back = int(SearchDirection::Backward);
    const int first = int(FindStart::First);
    const int last = int(FindStart::Last);
    // clang-format off
    QTest::newRow("like star, from first") << "LastName" << int(CompareOp::Like) << QVariant("*e*") << first << fwd << 0 << "Abel";
    // Skipping one row passes Abel and starts at Lee, which also contains an e.
    QTest::newRow("like percent, skip one") << "LastName" << int(CompareOp::Like) << QVariant("%e%") << first << fwd << 1 << "Lee";
    QTest::newRow("like any case") << "LastName" << int(CompareOp::Like) << QVariant("*SMI*") << first << fwd << 0 << "Smith";
    QTest::newRow("equal ignores case") << "LastName" << int(CompareOp::Equal) << QVariant("ngo") << first << fwd << 0 << "Ngo";
    QTest::newRow("equal number") << "Codes" << int(CompareOp::Equal) << QVariant(7) << first << fwd << 0 << "Abel";
    QTest::newRow("number backward from last") << "Codes" << int(CompareOp::Equal) << QVariant(7) << last << back << 0 << "Smith";
    QTest::newRow("greater") << "Codes" << int(CompareOp::Greater) << QVariant(3) << first << fwd << 0 << "Abel";
    QTest::newRow("null") << "Codes" << int(CompareOp::IsNull) << QVariant() << first << fwd << 0 << "Ngo";
    QTest::newRow("nothing matches") << "LastName" << int(CompareOp::Equal) << QVariant("Zed") << first << fwd << 0 << "";
    QTest::newRow("nothing backward") << "LastName" << int(CompareOp::Equal) << QVariant("Zed") << last << back << 0 << "";
    // Ngo's code is Null, but an Equal search for Null finds nothing; only IsNull finds it.
    QTest::newRow("null never equals") << "Codes" << int(CompareOp::Equal) << QVariant() << first << fwd << 0 << "";
    // Starts at Lee (3), passes Ngo (Null) and stops at Smith (7). The 99 matches no row and does
    // no harm.
    QTest::newRow("in a list, skip one") << "Codes" << int(CompareOp::In) << QVariant(QVariantList{7, 99}) << first << fwd << 1 << "Smith";
    QTest::newRow("in a list of names") << "LastName" << int(CompareOp::In) << QVariant(QVariantList{"ngo", "Zed"}) << first << fwd << 0 << "Ngo";
    QTest::newRow("in an empty list") << "Codes" << int(CompareOp::In) << QVariant(QVariantList{}) << first << fwd << 0 << "";
    QTest::newRow("in a list, backward") << "Codes" << int(CompareOp::In) << QVariant(QVariantList{3, 7}) << last << back << 0 << "Smith";
    // Text in the list is not turned into a number for a numeric column, even when it would read
    // as 7 once trimmed.
    QTest::newRow("in a list, number as text") << "Codes" << int(CompareOp::In) << QVariant(QVariantList{" 7 "}) << first << fwd << 0 << "";
    // A number in the list does not get in the way of text entries, and these match in any case.
    QTest::newRow("in a list, text of a number") << "LastName" << int(CompareOp::In) << QVariant(QVariantList{7.0, "ABEL"}) << first << fwd << 0 << "Abel";
    // A whole number held as a double equals the integer in the column, so 3.0 finds Lee's 3.
    QTest::newRow("in a list, a number as a double") << "Codes" << int(CompareOp::In) << QVariant(QVariantList{3.0}) << first << fwd << 0 << "Lee";
    // The Null entry does not keep the 3 beside it from matching.
    QTest::newRow("in a list with a null") << "Codes" << int(CompareOp::In) << QVariant(QVariantList{QVariant(), 3}) << first << fwd << 0 << "Lee";
    // Abel comes first and his Cy matches "cY" in any case, so the search ends there.
    QTest::newRow("in a list of accented case") << "FirstName" << int(CompareOp::In) << QVariant(QVariantList{"ÁNN", "cY"}) << first << fwd << 0 << "Abel";
    // NameLike ignores accents as well as case: the Í matches the plain i in Smith.
    QTest::newRow("name like, case and accents aside") << "LastName" << int(CompareOp::NameLike) << QVariant("%MÍ%") << first << fwd << 0 << "Smith";
    QTest::newRow("name like, one character") << "LastName" << int(CompareOp::NameLike) << QVariant("_g_") << first << fwd << 0 << "Ngo";
    QTest::newRow("name like, backward") << "LastName" << int(CompareOp::NameLike) << QVariant("%e%") << last << back << 0 << "Lee";
    // The exclamation mark escapes the percent sign after it, so this looks for a real percent
    // sign, and no name has one.
    QTest::newRow("name like, escaped percent") << "LastName" << int(CompareOp::NameLike) << QVariant("%!%%") << first << fwd << 0 << "";
    // An escape with nothing after it makes the pattern match nothing; it is not dropped, or Lee
    // would be found.
    QTest::newRow("name like, a trailing escape") << "LastName" << int(CompareOp::NameLike) << QVariant("Lee!") << first << fwd << 0 << "";
    // Skipping two rows starts at Ngo. Even a pattern that takes any text does not match his Null
    // first name, so the search goes on to Smith.
    QTest::newRow("name like, null never matches") << "FirstName" << int(CompareOp::NameLike) << QVariant("%") << first << fwd << 2 << "Smith";
    // The column holds the text 2024-05-01, and a date value in the list has to match it.
    QTest::newRow("in a list of dates") << "DateOfLastUpdate" << int(CompareOp::In) << QVariant(QVariantList{QDate(2024, 5, 1)}) << first << fwd << 0 << "Smith";
    // clang-format on
}

void TestDbRecordset::findsForwardAndBackward()
{
    QFETCH(QString, column);
    QFETCH(int, op);
    QFETCH(QVariant, value);
    QFETCH(int, start);
    QFETCH(int, direction);
    QFETCH(int, skip);
    QFETCH(QString, found);
    Recordset rs = contacts();
    const bool hit = rs.Find({column, CompareOp(op), value}, skip, SearchDirection(direction), FindStart(start));
    // A find that fails leaves no current row: it ends at EOF when searching forward and at BOF
    // when searching backward. Callers that want to stay put must keep a bookmark beforehand.
    QCOMPARE(hit, !found.isEmpty());
    if (hit)
        QCOMPARE(rs.fieldText("LastName"), found);
    else if (direction == int(SearchDirection::Forward))
        QVERIFY(rs.atEOF());
    else
        QVERIFY(rs.atBOF());
    QCOMPARE(rs.RecordCount(), 4); // a find filters nothing
}

void TestDbRecordset::findNextWrapIsLeftToTheCaller()
{
    // Find next: move on, then search from that row's bookmark; at the end start again.
    Recordset rs = contacts();
    const Criterion c{"Codes", CompareOp::Equal, 7};
    QVERIFY(rs.Find(c, 0, SearchDirection::Forward, FindStart::First));
    QCOMPARE(rs.fieldText("LastName"), QString("Abel"));
    // A search from a bookmark tests the marked row too, so without this step it would find Abel
    // again.
    rs.MoveNext();
    QVERIFY(rs.Find(c, 0, SearchDirection::Forward, rs.Bookmark()));
    QCOMPARE(rs.fieldText("LastName"), QString("Smith"));
    rs.MoveNext();
    QVERIFY(rs.atEOF());
    // At EOF there is no row to bookmark. The search does not wrap by itself, so the caller has to
    // begin again from FindStart::First.
    QCOMPARE(errorOf([&] { rs.Find(c, 0, SearchDirection::Forward, rs.Bookmark()); }).number, Err::NoCurrentRecord);
    QVERIFY(rs.Find(c, 0, SearchDirection::Forward, FindStart::First));
    QCOMPARE(rs.fieldText("LastName"), QString("Abel"));
}

void TestDbRecordset::findFromNoRecord()
{
    Recordset rs = contacts();
    rs.MoveLast();
    rs.MoveNext();
    // Without a FindStart or bookmark the search begins at the current row, and past the end there
    // is none.
    QCOMPARE(errorOf([&] { rs.Find({"LastName", CompareOp::Equal, "Lee"}); }).number, Err::NoCurrentRecord);
    // FindStart::First needs no current row, so here the unknown column is what raises the error.
    QCOMPARE(errorOf([&] {
                 rs.Find({"Nope", CompareOp::Equal, "Lee"}, 0, SearchDirection::Forward, FindStart::First);
             }).number,
             Err::ItemNotFound);
}

void TestDbRecordset::filterShowsMatchingRows()
{
    Recordset rs = contacts();
    // All criteria must hold: not inactive leaves Abel, Lee and Smith, and code 7 then removes
    // Lee.
    rs.setFilter({{"IsInactive", CompareOp::Equal, 0}, {"Codes", CompareOp::Equal, 7}});
    QVERIFY(rs.isFiltered());
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(lastNames(rs), (QStringList{"Abel", "Smith"}));
    rs.MoveLast();
    // Positions count within the filtered rows, so Smith is 2 here and not 4.
    QCOMPARE(rs.AbsolutePosition(), 2);
    // A new filter replaces the old one instead of narrowing it: Ngo is inactive and has no code,
    // yet shows.
    rs.setFilter({{"LastName", CompareOp::Like, "N*"}});
    QCOMPARE(lastNames(rs), QStringList{"Ngo"});
    rs.setFilter({{"LastName", CompareOp::Equal, "nobody"}});
    QVERIFY(rs.atBOF() && rs.atEOF());
    QCOMPARE(rs.RecordCount(), 0);
    rs.clearFilter();
    QCOMPARE(rs.RecordCount(), 4);
    QCOMPARE(rs.fieldText("LastName"), QString("Abel"));
    // A filter on an unknown column is refused and leaves no filter in force.
    QCOMPARE(errorOf([&] { rs.setFilter({{"Nope", CompareOp::Equal, 1}}); }).number, Err::ItemNotFound);
    QVERIFY(!rs.isFiltered());
}

void TestDbRecordset::absolutePosition()
{
    Recordset rs = contacts();
    QCOMPARE(rs.AbsolutePosition(), 1);
    rs.setAbsolutePosition(3);
    QCOMPARE(rs.fieldText("LastName"), QString("Ngo"));
    QCOMPARE(rs.AbsolutePosition(), 3);
    // Valid positions run from 1 to the record count, here 4. A refused value leaves the recordset
    // where it was.
    QCOMPARE(errorOf([&] { rs.setAbsolutePosition(0); }).number, Err::ArgumentOutOfRange);
    QCOMPARE(errorOf([&] { rs.setAbsolutePosition(5); }).number, Err::ArgumentOutOfRange);
    QCOMPARE(rs.AbsolutePosition(), 3);
}

void TestDbRecordset::bookmarksSurviveRequery()
{
    Recordset rs = contacts();
    rs.MoveNext();
    const QVariant lee = rs.Bookmark();
    rs.MoveLast();
    rs.setBookmark(lee);
    QCOMPARE(rs.fieldText("LastName"), QString("Lee"));
    // Baker sorts between Abel and Lee, so Lee moves from position 2 to 3. The old bookmark must
    // still find Lee, which it could not if it stored a position.
    m_conn.Execute("INSERT INTO Contacts (LastName) VALUES (?)", {"Baker"});
    rs.Requery();
    rs.setBookmark(lee);
    QCOMPARE(rs.fieldText("LastName"), QString("Lee"));
    QCOMPARE(rs.AbsolutePosition(), 3);

    // A bookmark belongs to the recordset that gave it. Another one refuses it even when opened
    // with the same statement.
    Recordset other = contacts();
    QCOMPARE(errorOf([&] { other.setBookmark(lee); }).number, Err::ArgumentOutOfRange);
    QCOMPARE(errorOf([&] { rs.setBookmark(QVariant()); }).number, Err::ArgumentOutOfRange);
}

void TestDbRecordset::requeryShowsNewRows()
{
    Recordset rs = contacts();
    rs.setFilter({{"Codes", CompareOp::Equal, 7}});
    m_conn.Execute("INSERT INTO Contacts (LastName, Codes) VALUES (?, ?)", {"Baker", 7});
    m_conn.Execute("INSERT INTO Contacts (LastName, Codes) VALUES (?, ?)", {"Cole", 3});
    // Rows inserted through the connection stay unseen until the Requery, which keeps the filter:
    // Baker with code 7 appears, Cole with code 3 does not.
    QCOMPARE(rs.RecordCount(), 2);
    rs.Requery();
    QCOMPARE(lastNames(rs), (QStringList{"Abel", "Baker", "Smith"}));
}

void TestDbRecordset::readOnlyRecordsetsRefuseWrites_data()
{
    // The first case is refused because of its lock. The rest ask for a writable lock and are
    // refused because their result rows do not each stand for one row of a single table.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("lock");
    // clang-format off
    QTest::newRow("read-only lock") << "SELECT * FROM Contacts" << int(LockType::ReadOnly);
    QTest::newRow("join") << "SELECT Contacts.LastName, Codes.Description FROM Contacts INNER JOIN Codes ON " "Contacts.Codes = Codes.Code" << int(LockType::Optimistic);
    QTest::newRow("two tables") << "SELECT LastName FROM Contacts, Codes" << int(LockType::Optimistic);
    QTest::newRow("aggregate") << "SELECT COUNT(*) AS cnt FROM Contacts" << int(LockType::Optimistic);
    QTest::newRow("distinct") << "SELECT DISTINCT Codes FROM Contacts" << int(LockType::Optimistic);
    // clang-format on
}

void TestDbRecordset::readOnlyRecordsetsRefuseWrites()
{
    QFETCH(QString, sql);
    QFETCH(int, lock);
    Recordset rs = m_conn.OpenRecordset(sql, CursorType::Static, LockType(lock));
    // A current row must exist, otherwise the refusals below could come from there being none.
    QVERIFY(rs.RecordCount() > 0);
    QCOMPARE(errorOf([&] { rs.setField(rs.fieldName(0), "x"); }).number, Err::OperationNotSupported);
    QCOMPARE(errorOf([&] { rs.AddNew(); }).number, Err::OperationNotSupported);
    QCOMPARE(errorOf([&] { rs.Delete(); }).number, Err::OperationNotSupported);
    Recordset check = contacts(LockType::ReadOnly);
    QCOMPARE(check.RecordCount(), 4);
}

void TestDbRecordset::tableWithoutKey()
{
    Recordset rs;
    rs.Open("SELECT * FROM Preferences", m_conn);
    rs.setField("Envelope", "No. 9");
    rs.Update();
    // The edited row now has an exact twin. Column values cannot tell the two apart, so the next
    // Update has to find its row some other way and change only one of them.
    m_conn.Execute("INSERT INTO Preferences VALUES ('Home', 'No. 9')"); // an equal row
    rs.Requery();
    QCOMPARE(rs.RecordCount(), 2);
    rs.setField("ReturnAddress", "Office");
    rs.Update();
    Recordset check;
    check.Open("SELECT ReturnAddress FROM Preferences ORDER BY ReturnAddress", m_conn);
    QCOMPARE(check.fieldText("ReturnAddress"), QString("Home"));
    check.MoveNext();
    QCOMPARE(check.fieldText("ReturnAddress"), QString("Office"));
}

void TestDbRecordset::rowGoneFromTheTable()
{
    Recordset rs = contacts();
    // Removes the row behind the recordset, which goes on showing the Abel it read earlier.
    m_conn.Execute("DELETE FROM Contacts WHERE LastName = ?", {"Abel"});
    rs.setField("FirstName", "Lost");
    QCOMPARE(errorOf([&] { rs.Update(); }).number, Err::RowNotFound);
    // Drops the edit that could not be written, so the Delete below is tested by itself.
    rs.CancelUpdate();
    QCOMPARE(errorOf([&] { rs.Delete(); }).number, Err::RowNotFound);
    rs.Requery();
    QCOMPARE(lastNames(rs), (QStringList{"Lee", "Ngo", "Smith"}));
}

// Two users on one file: the first reads, the second changes the row, the first writes. The
// second user's change must not vanish without a word.
void TestDbRecordset::lostUpdateIsAWriteConflict_data()
{
    QTest::addColumn<QString>("theirs"); // what the second user does to Abel's row
    QTest::addColumn<bool>("deleteMine");
    // clang-format off
    QTest::newRow("update after theirs")        << "UPDATE Contacts SET FirstName = 'Theirs' WHERE LastName = 'Abel'" << false;
    QTest::newRow("update, another column")     << "UPDATE Contacts SET Codes = 3 WHERE LastName = 'Abel'"            << false;
    // Abel's date was Null when it was read, so the conflict has to be noticed even when one of
    // the compared values is Null.
    QTest::newRow("update, Null to value")      << "UPDATE Contacts SET DateOfLastUpdate = '2026-01-02' WHERE LastName = 'Abel'" << false;
    QTest::newRow("delete after their update")  << "UPDATE Contacts SET FirstName = 'Theirs' WHERE LastName = 'Abel'" << true;
    QTest::newRow("update after their delete")  << "DELETE FROM Contacts WHERE LastName = 'Abel'"                     << false;
    // clang-format on
}

void TestDbRecordset::lostUpdateIsAWriteConflict()
{
    QFETCH(QString, theirs);
    QFETCH(bool, deleteMine);
    Recordset rs = contacts();
    QCOMPARE(rs.fieldText("LastName"), QString("Abel"));
    // A second connection to the same file plays the other user.
    Connection other;
    other.Open(m_conn.ConnectionString());
    other.Execute(theirs);
    // Reads through the other user's connection, so it shows what is stored in the file and not
    // what rs still holds.
    auto storedRows = [&] {
        Recordset check;
        check.Open("SELECT LastName, FirstName, Codes FROM Contacts ORDER BY LastName", other);
        QStringList rows;
        for (; !check.atEOF(); check.MoveNext())
            rows << check.fieldText("LastName") + "/" + check.fieldTextOr("FirstName") + "/" +
                        check.fieldTextOr("Codes");
        return rows;
    };
    // Taken after their change and before ours, so equal lists at the end mean that the refused
    // write altered nothing.
    const QStringList before = storedRows();

    const DbError e = writeAfterTheirs(rs, deleteMine);
    QCOMPARE(e.number, Err::RowNotFound);
    QCOMPARE(e.description, QString("Row cannot be located for updating. Some values may have been changed since it "
                                    "was last read."));
    QCOMPARE(storedRows(), before);
    // The write left no transaction open: the other user can still write.
    QCOMPARE(other.Execute("UPDATE Contacts SET Codes = 9 WHERE LastName = 'Lee'"), 1);
}

// The values the table makes of ours (a number typed as text, a Yes/No) are what a second write of
// our own compares against: no conflict with oneself.
void TestDbRecordset::ownWritesAreNoConflict()
{
    Recordset rs = contacts();
    rs.setField("Codes", "12");
    rs.setField("IsInactive", true);
    rs.Update();
    // Written without a Requery in between, so the comparison has to use the stored 12 and -1 and
    // not the text and the bool that were set.
    rs.setField("FirstName", "Again");
    rs.Update();
    rs.Delete();
    rs.MoveFirst();
    QCOMPARE(lastNames(rs), (QStringList{"Lee", "Ngo", "Smith"}));
}

void TestDbRecordset::copiesShareOneRecordset()
{
    Recordset a = contacts();
    // Copying a Recordset copies a reference, not the rows or the position, so a move through
    // either one moves both.
    Recordset b = a;
    b.MoveLast();
    QCOMPARE(a.fieldText("LastName"), QString("Smith"));
    a.Open("SELECT * FROM Codes", m_conn); // reopening is seen through every reference
    QCOMPARE(b.fieldText("Description"), QString("Family"));
}

void TestDbRecordset::closedRecordset()
{
    Recordset never;
    QCOMPARE(never.State(), adStateClosed);
    QCOMPARE(errorOf([&] { never.MoveFirst(); }).number, Err::ObjectClosed);
    // Closing what is not open is an error and not a silent no-op, both for a recordset never
    // opened and for one closed twice.
    QCOMPARE(errorOf([&] { never.Close(); }).number, Err::ObjectClosed);
    Recordset rs = contacts();
    QCOMPARE(rs.State(), adStateOpen);
    rs.Close();
    QCOMPARE(rs.State(), adStateClosed);
    QCOMPARE(errorOf([&] { rs.field("LastName"); }).number, Err::ObjectClosed);
    QCOMPARE(errorOf([&] { rs.RecordCount(); }).number, Err::ObjectClosed);
    QCOMPARE(errorOf([&] { rs.Close(); }).number, Err::ObjectClosed);
    Connection closed;
    QCOMPARE(errorOf([&] { rs.Open("SELECT 1", closed); }).number, Err::ObjectClosed);
}

void TestDbRecordset::boundValuesStayValues()
{
    // Written into the statement, this would make the condition true for all four rows. Bound as a
    // value it is only an odd name, which no row has.
    const QString typed = "x' OR '1'='1";
    Recordset rs;
    rs.Open("SELECT * FROM Contacts WHERE LastName = ?", m_conn, {typed});
    QCOMPARE(rs.RecordCount(), 0);
    QCOMPARE(m_conn.Execute("UPDATE Contacts SET FirstName = ? WHERE LastName = ?", {typed, "Lee"}), 1);
    rs.Open("SELECT * FROM Contacts WHERE FirstName = ?", m_conn, {typed});
    QCOMPARE(rs.fieldText("LastName"), QString("Lee"));
    // The star is the Jet wildcard, and it has to work in a bound LIKE value as well as in the
    // statement's own text.
    rs.Open("SELECT * FROM Contacts WHERE LastName LIKE ?", m_conn, {"*e*"});
    QCOMPARE(rs.RecordCount(), 2); // Abel, Lee
}

void TestDbRecordset::jetStatementsOpen_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    // clang-format off
    QTest::newRow("brackets and false") << "SELECT * FROM [Contacts] WHERE IsInactive = False" << 3;
    QTest::newRow("not yes/no") << "SELECT LastName FROM Contacts WHERE NOT IsInactive ORDER BY LastName" << 3;
    // True has to mean -1, the stored Yes. Compared with 1 it would miss Ngo, the only inactive
    // row.
    QTest::newRow("true") << "SELECT * FROM Contacts WHERE IsInactive=True" << 1;
    // The ampersand joins text, as in Jet. Ngo's first name is Null, and the row must still be
    // returned.
    QTest::newRow("join text") << "SELECT ID, trim(LastName & ' ' & FirstName) as FullName FROM [Contacts]" << 4;
    QTest::newRow("like") << "SELECT * FROM Contacts WHERE LastName LIKE '%e%'" << 2;
    // IsNull is used here as a Jet function with one argument, and it picks out Ngo.
    QTest::newRow("isnull") << "SELECT * FROM Contacts WHERE IsNull(FirstName)" << 1;
    // clang-format on
}

void TestDbRecordset::jetStatementsOpen()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    Recordset rs;
    rs.Open(sql, m_conn);
    QCOMPARE(rs.RecordCount(), rows);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDbRecordset)
#include "test_dbrecordset.moc"
