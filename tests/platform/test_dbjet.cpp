/*
 * Runs Jet SQL through jetToSqlite and checks the result from two sides: as text against an
 * expected string, and by what the translated statement returns from an in-memory SQLite database.
 * Adding the name collation to ORDER BY is tested apart, on statements that are SQLite SQL
 * already. Malformed statements go through a Connection on a temporary file instead, since the
 * error number a caller gets is what counts there. Each test has a _data method that fills its
 * table, and Qt Test calls the test once per row of it.
 */
#include "platform/db/JetSql.h"
#include "platform/db/NameCollation.h"

#include "test_db_support.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace rolvek;

// The Jet SQL of the program, turned into SQLite SQL, and run against SQLite for what it returns.
class TestDbJet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void translates_data();
    void translates();
    void evaluates_data();
    void evaluates();
    void runsStatementsOfTheProgram_data();
    void runsStatementsOfTheProgram();
    void orderByTakesTheNameCollation_data();
    void orderByTakesTheNameCollation();
    void malformedStatementsAreSyntaxErrors_data();
    void malformedStatementsAreSyntaxErrors();

private:
    // Shared by the tests that run translated SQL. They leave its two rows as they are, so they
    // can run singly or in another order.
    QSqlDatabase m_db;
};

// The comparison is exact, so blanks and the case of keywords count too: what needs no change must
// come through as typed. Many rows are mere fragments starting at WHERE, which is enough because
// nothing is executed here.
void TestDbJet::translates_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");

    // clang-format off
    QTest::newRow("plain select") << "SELECT * FROM Contacts ORDER BY LastName, FirstName" << "SELECT * FROM Contacts ORDER BY LastName, FirstName";
    QTest::newRow("brackets") << "SELECT [Last Name], [ID] FROM [Contacts]" << "SELECT \"Last Name\", \"ID\" FROM \"Contacts\"";
    // Yes is stored as -1 and no as 0. SQLite's own TRUE is 1 and would miss the rows that hold
    // yes.
    QTest::newRow("true") << "SELECT ID FROM DataProviders WHERE IsSupported=True" << "SELECT ID FROM DataProviders WHERE IsSupported=-1";
    QTest::newRow("false any case") << "SELECT * FROM [Contacts] WHERE IsInactive = fAlSe" << "SELECT * FROM \"Contacts\" WHERE IsInactive = 0";
    // Only the whole word is a literal; TrueValue and IsTrue merely contain it.
    QTest::newRow("true inside a name stays") << "SELECT TrueValue FROM t WHERE IsTrue = 1" << "SELECT TrueValue FROM t WHERE IsTrue = 1";
    // The month comes first in a Jet date. The result is ISO text, whose alphabetical order is
    // also the order of the dates, so >= works on a TEXT column.
    QTest::newRow("date literal") << "SELECT * FROM Rates WHERE EffectiveDate >= #03/15/2024#" << "SELECT * FROM Rates WHERE EffectiveDate >= '2024-03-15'";
    // Month and day are padded to two digits, because as text '2024-3-5' would sort after
    // '2024-12-01'.
    QTest::newRow("date single digits") << "WHERE d = #3/5/2024#" << "WHERE d = '2024-03-05'";
    // Two-digit years get their century in the translation: 99 becomes 1999 and 05 becomes 2005.
    QTest::newRow("date two-digit year") << "WHERE d < #1/2/99# OR d > #1/2/05#" << "WHERE d < '1999-01-02' OR d > '2005-01-02'";
    QTest::newRow("date and time") << "WHERE d = #12/31/2023 11:30 PM#" << "WHERE d = '2023-12-31 23:30:00'";
    QTest::newRow("iso date") << "WHERE d = #2024-02-29#" << "WHERE d = '2024-02-29'";
    // In SQLite || gives NULL as soon as one operand is NULL, while & takes Null as empty text,
    // hence IFNULL around each operand, literals included. The outer parentheses keep the whole
    // join one operand.
    QTest::newRow("join with &") << "SELECT ID, trim(LastName & ' ' & FirstName) as FullName FROM [Contacts]" << "SELECT ID, TRIM((IFNULL(LastName, '') || IFNULL(' ', '') || IFNULL(FirstName, ''))) as FullName FROM " "\"Contacts\"";
    // A text literal beside + marks it as a join; SQLite's + would add the texts as numbers. The
    // operands get no IFNULL, because this join has to stay Null when one of them is.
    QTest::newRow("join with + beside text") << "SELECT Codes, LastName+', '+FirstName AS Name FROM Contacts" << "SELECT Codes, LastName||', '||FirstName AS Name FROM Contacts";
    QTest::newRow("+ between numbers stays") << "SELECT Postage + 1 FROM Stamps" << "SELECT Postage + 1 FROM Stamps";
    // SQLite's grammar has no star after DELETE. The blanks around it go as well, as the next row
    // shows.
    QTest::newRow("delete star") << "DELETE * FROM PhoneDirectory" << "DELETE FROM PhoneDirectory";
    QTest::newRow("delete star lower case") << "delete   *   from [PhoneDirectory]" << "delete from \"PhoneDirectory\"";
    QTest::newRow("delete without star") << "DELETE FROM Messages WHERE MsgID = 3" << "DELETE FROM Messages WHERE MsgID = 3";
    // SQLite's NOT yields 1 or 0, and the minus sign turns that into -1 or 0, the values a yes/no
    // column holds.
    QTest::newRow("not on yes/no") << "SELECT LastName FROM Contacts WHERE (HomePhone <> '' OR CarPhone <> '') AND NOT IsInactive ORDER BY " "LastName" << "SELECT LastName FROM Contacts WHERE (HomePhone <> '' OR CarPhone <> '') AND (-(NOT IsInactive)) ORDER BY " "LastName";
    // Here the result is stored. Without the minus sign a 1 would land in the column, and a later
    // IsInactive = True, which compares with -1, would not find it.
    QTest::newRow("not in set") << "UPDATE Contacts SET IsInactive = NOT IsInactive WHERE ID = 1" << "UPDATE Contacts SET IsInactive = (-(NOT IsInactive)) WHERE ID = 1";
    // In this row and the next two NOT is part of an operator (IS NOT NULL, NOT IN, NOT LIKE) and
    // must not be wrapped as a negation of its own.
    QTest::newRow("is not null stays") << "WHERE x IS NOT NULL" << "WHERE x IS NOT NULL";
    QTest::newRow("not in stays") << "WHERE x NOT IN (1, 2)" << "WHERE x NOT IN (1, 2)";
    QTest::newRow("not like stays") << "WHERE x NOT LIKE 'a*'" << "WHERE x NOT LIKE 'a%'";
    // NOT binds more loosely than =, so it negates the whole comparison. With x = 0 the condition
    // holds, whereas (-(NOT x)) = 1 would compare -1 with 1 and fail.
    QTest::newRow("not before comparison stays") << "WHERE NOT x = 1" << "WHERE NOT x = 1";
    QTest::newRow("isnull function") << "WHERE IsNull(Codes)" << "WHERE (-(Codes IS NULL))";
    // The argument of NOT is the call after its own translation, so both minus signs appear: a
    // Null gives -1 inside and 0 outside.
    QTest::newRow("not isnull") << "WHERE NOT ISNULL(Codes)" << "WHERE (-(NOT (-(Codes IS NULL))))";
    QTest::newRow("like star") << "WHERE LastName LIKE '*smi*'" << "WHERE LastName LIKE '%smi%'";
    // A pattern already written with SQLite's wildcard is passed on, so both notations work.
    QTest::newRow("like percent stays") << "WHERE LastName LIKE '%smi%'" << "WHERE LastName LIKE '%smi%'";
    QTest::newRow("like question mark") << "WHERE Zip LIKE '1234?'" << "WHERE Zip LIKE '1234_'";
    // A star in brackets means the character itself. It comes out bare, since * has no special
    // meaning in SQLite's LIKE; the outer stars become %.
    QTest::newRow("like bracketed literal") << "WHERE Note LIKE '*[*]*'" << "WHERE Note LIKE '%*%'";
    // A percent sign in brackets is a plain character too, but SQLite would read it as a wildcard,
    // so it is escaped and an ESCAPE clause added. Without the C++ escapes the pattern reads \%%:
    // a literal percent, then the wildcard from the star.
    QTest::newRow("like bracketed percent") << "WHERE Note LIKE '50[%]*'" << "WHERE Note LIKE '50\\%%' ESCAPE '\\'";
    // The pattern is not known until a value is bound, so the wildcards are replaced by SQL at run
    // time. The quoted '?' is text and adds no second parameter.
    QTest::newRow("like parameter") << "WHERE LastName LIKE ?" << "WHERE LastName LIKE REPLACE(REPLACE(?, '*', '%'), '?', '_')";
    // An ESCAPE clause marks the pattern as SQLite's own notation already, so neither a parameter
    // nor, in the next row, a literal is converted.
    QTest::newRow("like parameter with its escape") << "WHERE LastName LIKE ? ESCAPE '!'" << "WHERE LastName LIKE ? ESCAPE '!'";
    QTest::newRow("like text with its escape") << "WHERE Note LIKE '*?!%' ESCAPE '!'" << "WHERE Note LIKE '*?!%' ESCAPE '!'";
    QTest::newRow("double-quoted text") << "WHERE FormName = \"frmPersonal\"" << "WHERE FormName = 'frmPersonal'";
    // Changing the quotes changes which ones need doubling: the apostrophe becomes two, and each
    // doubled double quote becomes one.
    QTest::newRow("double-quoted text holding quotes") << "WHERE a = \"O'Brien \"\"Jr\"\"\"" << "WHERE a = 'O''Brien \"Jr\"'";
    // The literal holds something for nearly each rule above, and none may act inside it.
    QTest::newRow("text literal untouched") << "SELECT * FROM t WHERE a = '[True] & #1/1/2000# + DELETE * FROM x'" << "SELECT * FROM t WHERE a = '[True] & #1/1/2000# + DELETE * FROM x'";
    // The doubled apostrophe must not end the literal, or the True behind it would be taken for
    // text and left untranslated.
    QTest::newRow("doubled apostrophe") << "WHERE LastName = 'O''Brien' AND x = True" << "WHERE LastName = 'O''Brien' AND x = -1";
    QTest::newRow("parameters stay") << "INSERT INTO Messages (Message) VALUES (?)" << "INSERT INTO Messages (Message) VALUES (?)";
    QTest::newRow("ucase lcase") << "SELECT UCase(a), LCase$(b) FROM t" << "SELECT UPPER(a), LOWER(b) FROM t";
    // Left gains the start position 1 that SUBSTR needs; Mid maps directly, as both count from 1.
    QTest::newRow("left mid len") << "SELECT Left(Zip, 5), Mid(Zip, 7), Mid(Zip, 2, 3), Len(Zip) FROM t" << "SELECT SUBSTR(Zip, 1, 5), SUBSTR(Zip, 7), SUBSTR(Zip, 2, 3), LENGTH(Zip) FROM t";
    // A negative start makes SUBSTR count from the end. Zero needs the CASE, because a start of 0
    // would return the whole text instead of none. The parentheses keep a length such as n - 1
    // together under the minus sign.
    QTest::newRow("right") << "SELECT Right(Phone, 4) FROM t" << "SELECT (CASE WHEN (4) > 0 THEN SUBSTR(Phone, -(4)) ELSE '' END) FROM t";
    QTest::newRow("nested functions") << "SELECT UCase(Left(Trim(a), 1)) FROM t" << "SELECT UPPER(SUBSTR(TRIM(a), 1, 1)) FROM t";
    // CASE WHEN takes a value other than zero as true, so the stored -1 selects the first branch.
    // Nz without a second argument falls back to empty text.
    QTest::newRow("iif nz") << "SELECT IIf(IsInactive, 'no', 'yes'), Nz(Codes, -1), Nz(Note) FROM t" << "SELECT (CASE WHEN IsInactive THEN 'no' ELSE 'yes' END), IFNULL(Codes, -1), " "IFNULL(Note, '') FROM t";
    QTest::newRow("val cstr") << "SELECT Val(Zip), CStr(ID) FROM t" << "SELECT CAST(Zip AS NUMERIC), CAST(ID AS TEXT) FROM t";
    // SQLite's 'now' is UTC, so 'localtime' is needed to get the clock time of the machine.
    QTest::newRow("now date") << "SELECT Now(), Date() FROM t" << "SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), date('now', " "'localtime') FROM t";
    QTest::newRow("format date") << "SELECT Format(d, 'mm/dd/yyyy') FROM t" << "SELECT strftime('%m/%d/%Y', d) FROM t";
    QTest::newRow("format number") << "SELECT Format(Postage, '0.00') FROM t" << "SELECT printf('%.2f', Postage) FROM t";
    QTest::newRow("mod") << "SELECT ID Mod 2 FROM t" << "SELECT ID % 2 FROM t";
    // The same word as the function Left, but followed by JOIN and not by a parenthesis.
    QTest::newRow("left join keyword stays") << "SELECT * FROM a LEFT JOIN b ON a.ID = b.ID" << "SELECT * FROM a LEFT JOIN b ON a.ID = b.ID";
    // The count moves from the front to the very end, since LIMIT has to follow ORDER BY.
    QTest::newRow("top") << "SELECT TOP 1 * FROM Rates ORDER BY EffectiveDate DESC" << "SELECT * FROM Rates ORDER BY EffectiveDate DESC LIMIT 1";
    QTest::newRow("distinctrow") << "SELECT DISTINCTROW City FROM Contacts" << "SELECT DISTINCT City FROM Contacts";
    QTest::newRow("count alias") << "SELECT COUNT(HelpContextID) as cnt FROM FormFieldsDisabled" << "SELECT COUNT(HelpContextID) as cnt FROM FormFieldsDisabled";
    QTest::newRow("where with quote") << "SELECT * FROM FormFieldsDisabled WHERE FormName = 'frmPersonal'" << "SELECT * FROM FormFieldsDisabled WHERE FormName = 'frmPersonal'";
    QTest::newRow("unterminated literal kept") << "SELECT 'abc" << "SELECT 'abc'";
    // Read as code, the apostrophe in don't would open a literal and swallow [a]. Comments are
    // copied as they stand, so [b] keeps its brackets.
    QTest::newRow("comments are not read") << "-- don't\nSELECT [a] /* it's [b] */ FROM t" << "-- don't\nSELECT \"a\" /* it's [b] */ FROM t";
    // 100 levels are the most that is accepted; 101 are refused, as a row of the malformed
    // statements checks.
    QTest::newRow("deepest nesting translated") << "SELECT " + QString("(").repeated(100) + "1" + QString(")").repeated(100) << "SELECT " + QString("(").repeated(100) + "1" + QString(")").repeated(100);
    // clang-format on
}

void TestDbJet::translates()
{
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QCOMPARE(jetToSqlite(jet), sqlite);
}

// A plain column gets the name collation, and the whole list is then repeated with BINARY, so that
// names the collation holds equal still come in a fixed order. The repeat stands behind the last
// name key: a binary LastName placed before FirstName would decide too early.
void TestDbJet::orderByTakesTheNameCollation_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("collated");
    // clang-format off
    QTest::newRow("two columns") << "SELECT * FROM Contacts ORDER BY LastName, FirstName" << "SELECT * FROM Contacts ORDER BY LastName COLLATE rolvek_names, FirstName COLLATE rolvek_names, LastName COLLATE BINARY, FirstName COLLATE BINARY";
    // The direction has to follow COLLATE in SQLite's grammar, and the repeated keys carry it too.
    QTest::newRow("direction stays last") << "SELECT * FROM t ORDER BY LastName DESC , t.FirstName asc" << "SELECT * FROM t ORDER BY LastName COLLATE rolvek_names DESC , t.FirstName COLLATE rolvek_names asc, LastName COLLATE BINARY DESC, t.FirstName COLLATE BINARY asc";
    QTest::newRow("quoted name, limit") << "SELECT * FROM t ORDER BY \"Last Name\" LIMIT 5" << "SELECT * FROM t ORDER BY \"Last Name\" COLLATE rolvek_names, \"Last Name\" COLLATE BINARY LIMIT 5";
    // The expression gets no collation and is not repeated; the plain ID beside it gets both.
    QTest::newRow("expression left alone") << "SELECT * FROM t ORDER BY upper(LastName), ID" << "SELECT * FROM t ORDER BY upper(LastName), ID COLLATE rolvek_names, ID COLLATE BINARY";
    QTest::newRow("own collation kept") << "SELECT * FROM t ORDER BY LastName COLLATE NOCASE" << "SELECT * FROM t ORDER BY LastName COLLATE NOCASE";
    QTest::newRow("position left alone") << "SELECT a FROM t ORDER BY 1" << "SELECT a FROM t ORDER BY 1";
    // The closing parenthesis ends the list of the subquery, and the words ORDER BY within the
    // literal start none.
    QTest::newRow("inside a subquery") << "SELECT * FROM (SELECT a FROM t ORDER BY a) WHERE a = 'ORDER BY x'" << "SELECT * FROM (SELECT a FROM t ORDER BY a COLLATE rolvek_names, a COLLATE BINARY) WHERE a = 'ORDER BY x'";
    QTest::newRow("blanks before the end") << "SELECT * FROM t ORDER BY a ;" << "SELECT * FROM t ORDER BY a COLLATE rolvek_names, a COLLATE BINARY ;";
    QTest::newRow("no order") << "SELECT * FROM t WHERE b = 'order by c'" << "SELECT * FROM t WHERE b = 'order by c'";
    // clang-format on
}

void TestDbJet::orderByTakesTheNameCollation()
{
    QFETCH(QString, sql);
    QTEST(detail::withNameCollation(sql), "collated");
}

// Qt Test runs this before the tests and skips them if it fails. The database lives in memory, so
// the table lasts only as long as this connection stays open.
void TestDbJet::initTestCase()
{
    m_db = QSqlDatabase::addDatabase("QSQLITE", "jet");
    m_db.setDatabaseName(":memory:");
    QVERIFY(m_db.open());
    QSqlQuery q(m_db);
    QVERIFY(q.exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, FirstName TEXT, LastName TEXT, IsInactive INTEGER, "
                   "Zip TEXT, d TEXT, Postage REAL, Codes INTEGER)"));
    // The two rows are opposites on purpose of the expected values: ID 1 is inactive with Codes
    // Null, ID 2 is active with FirstName Null. The INSERTs name no columns and rely on the order
    // in CREATE TABLE.
    QVERIFY(q.exec("INSERT INTO t VALUES (1, 'Ann', 'Lee', -1, '12345-6789', '2024-03-15', 0.5, NULL)"));
    QVERIFY(q.exec("INSERT INTO t VALUES (2, NULL, 'Ngo', 0, '99', '2023-12-31', 1.25, 7)"));
}

void TestDbJet::cleanupTestCase()
{
    m_db.close();
}

// Only the first column of the first result row is compared. An empty QVariant stands for an
// expected Null.
void TestDbJet::evaluates_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QVariant>("expected");

    // clang-format off
    QTest::newRow("& joins Null as empty") << "SELECT FirstName & ' ' & LastName FROM t WHERE ID = 2" << QVariant(" Ngo");
    QTest::newRow("+ keeps Null") << "SELECT FirstName + ' ' + LastName FROM t WHERE ID = 2" << QVariant();
    QTest::newRow("not of yes is no") << "SELECT NOT IsInactive FROM t WHERE ID = 1" << QVariant(0);
    QTest::newRow("not of no is yes") << "SELECT NOT IsInactive FROM t WHERE ID = 2" << QVariant(-1);
    QTest::newRow("isnull is -1") << "SELECT IsNull(Codes) FROM t WHERE ID = 1" << QVariant(-1);
    // IsNull gives -1 for ID 1 and 0 for ID 2, so comparing with True, also -1, counts one row. A
    // plain IS NULL would give 1 and count none.
    QTest::newRow("isnull = true") << "SELECT COUNT(*) FROM t WHERE IsNull(Codes) = True" << QVariant(1);
    QTest::newRow("where not yes/no") << "SELECT LastName FROM t WHERE NOT IsInactive" << QVariant("Ngo");
    QTest::newRow("yes/no = true") << "SELECT LastName FROM t WHERE IsInactive = True" << QVariant("Lee");
    // The text has two characters, so the start -5 lies before its beginning, and SUBSTR returns
    // what there is.
    QTest::newRow("right longer than text") << "SELECT Right(Zip, 5) FROM t WHERE ID = 2" << QVariant("99");
    QTest::newRow("right of zero") << "SELECT Right(Zip, 0) FROM t WHERE ID = 1" << QVariant("");
    QTest::newRow("left") << "SELECT Left(Zip, 5) FROM t WHERE ID = 1" << QVariant("12345");
    QTest::newRow("mid") << "SELECT Mid(Zip, 7) FROM t WHERE ID = 1" << QVariant("6789");
    // The b at position 2 lies before the start. The next one is at 5, counted from the beginning
    // of the text and not from position 3.
    QTest::newRow("instr from") << "SELECT InStr(3, 'abcabc', 'b') FROM t WHERE ID = 1" << QVariant(5);
    QTest::newRow("like star any case") << "SELECT LastName FROM t WHERE LastName LIKE '*E*'" << QVariant("Lee");
    QTest::newRow("date compare") << "SELECT LastName FROM t WHERE d >= #01/01/2024#" << QVariant("Lee");
    QTest::newRow("val") << "SELECT Val('12abc') FROM t WHERE ID = 1" << QVariant(12);
    QTest::newRow("format number") << "SELECT Format(Postage, '0.00') FROM t WHERE ID = 2" << QVariant("1.25");
    QTest::newRow("format date") << "SELECT Format(d, 'mm/dd/yyyy') FROM t WHERE ID = 1" << QVariant("03/15/2024");
    QTest::newRow("iif") << "SELECT IIf(IsInactive, 'gone', 'here') FROM t WHERE ID = 1" << QVariant("gone");
    // Rounds down and not towards zero; a cast to INTEGER would give -1.
    QTest::newRow("int floors") << "SELECT Int(-1.5) FROM t WHERE ID = 1" << QVariant(-2);
    QTest::newRow("top") << "SELECT TOP 1 LastName FROM t ORDER BY d" << QVariant("Ngo");
    QTest::newRow("deep nesting") << "SELECT " + QString("(").repeated(40) + "1" + QString(")").repeated(40) + " FROM t WHERE ID = 1" << QVariant(1);
    // The innermost call cuts '12345-6789' to '12345', and the 19 around it leave that unchanged.
    QTest::newRow("deep calls") << "SELECT " + QString("Left(").repeated(20) + "Zip" + QString(", 5)").repeated(20) + " FROM t WHERE ID = 1" << QVariant("12345");
    // clang-format on
}

void TestDbJet::evaluates()
{
    QFETCH(QString, jet);
    QFETCH(QVariant, expected);
    QSqlQuery q(m_db);
    QVERIFY2(q.exec(jetToSqlite(jet)), qPrintable(q.lastError().text() + " in " + jetToSqlite(jet)));
    QVERIFY(q.next());
    const QVariant got = q.value(0);
    // Null is checked apart because its text form is empty and would pass for empty text. The
    // other values are compared as text, so that the integer type SQLite returns need not match
    // the one in the table.
    if (expected.isNull())
        QVERIFY(got.isNull());
    else
        QCOMPARE(got.toString(), expected.toString());
}

// Only whether SQLite accepts and runs the translated statement is checked here, not what it
// returns.
void TestDbJet::runsStatementsOfTheProgram_data()
{
    QTest::addColumn<QString>("jet");
    // clang-format off
    QTest::newRow("contacts") << "SELECT * FROM [t] ORDER BY LastName, FirstName";
    QTest::newRow("dialer list") << "SELECT LastName, FirstName FROM t WHERE (Zip <> '' OR d <> '') AND NOT IsInactive ORDER BY LastName";
    QTest::newRow("rates") << "SELECT * FROM t WHERE d >= #12/31/2023#";
    QTest::newRow("full name") << "SELECT ID, trim(LastName & ' ' & FirstName) as FullName FROM [t] WHERE " "IsInactive = False";
    // The IDs are 1 and 2, so this deletes nothing and the rows stay for the other tests.
    QTest::newRow("delete all") << "DELETE * FROM t WHERE ID = 99";
    // clang-format on
}

void TestDbJet::runsStatementsOfTheProgram()
{
    QFETCH(QString, jet);
    QSqlQuery q(m_db);
    QVERIFY2(q.exec(jetToSqlite(jet)), qPrintable(q.lastError().text()));
}

// No statement crashes the translator: malformed ones end in the data layer's syntax error, from the
// translator or from the database it hands the statement to.
void TestDbJet::malformedStatementsAreSyntaxErrors_data()
{
    QTest::addColumn<QString>("jet");
    // clang-format off
    QTest::newRow("open paren, operator") << "x(-";
    QTest::newRow("lone open")            << "SELECT (";
    QTest::newRow("lone close")           << "SELECT )";
    QTest::newRow("close before open")    << "SELECT ) (";
    QTest::newRow("unclosed condition")   << "SELECT * FROM t WHERE (LastName = 'Lee'";
    QTest::newRow("function, no args")    << "SELECT Left(";
    // The only closing parenthesis belongs to (2), so the call itself stays open.
    QTest::newRow("function, one arg")    << "SELECT Mid(LastName, 1, (2)";
    QTest::newRow("Format cut off")       << "SELECT Format(d, ";
    QTest::newRow("IIf cut off")          << "SELECT IIf(IsInactive, 'a'";
    QTest::newRow("NOT and open")         << "SELECT * FROM t WHERE NOT (";
    QTest::newRow("join and open")        << "SELECT LastName & (";
    QTest::newRow("join at the end")      << "SELECT LastName &";
    QTest::newRow("Like and open")        << "SELECT * FROM t WHERE LastName LIKE (";
    QTest::newRow("delete from open")     << "DELETE * FROM (";
    QTest::newRow("deep opens")           << "((((";
    QTest::newRow("unterminated date")    << "SELECT * FROM t WHERE d > #12/3";
    QTest::newRow("nested, one short")    << "SELECT UCase(Trim(LastName) FROM t";
    QTest::newRow("one level too deep")   << "SELECT " + QString("(").repeated(101) + "1" + QString(")").repeated(101);
    // Far beyond the accepted depth, the statement must still end in an ordinary error. The last
    // row does the same with nested calls.
    QTest::newRow("20000 parentheses")    << "SELECT " + QString("(").repeated(20000) + "1" + QString(")").repeated(20000);
    QTest::newRow("50000 Left calls")     << "SELECT " + QString("Left(").repeated(50000) + "LastName" + QString(", 1)").repeated(50000) + " FROM t";
    // clang-format on
}

void TestDbJet::malformedStatementsAreSyntaxErrors()
{
    QFETCH(QString, jet);
    QTemporaryDir dir;
    const QString file = dir.filePath("book.mdb");
    // The table has the columns the statements name, so an error cannot come from a missing table
    // or column.
    test::makeDatabase(file, {},
                       {"CREATE TABLE t (ID INTEGER PRIMARY KEY, LastName TEXT, d TEXT, IsInactive INTEGER)"});
    // Declared after dir and therefore destroyed before it, so the connection is gone when the
    // folder is deleted.
    Connection c;
    c.OpenLocal(file, {});
    const DbError e = test::errorOf([&] { c.Execute(jet); });
    QCOMPARE(e.number, Err::SyntaxError);
}

QTEST_GUILESS_MAIN(TestDbJet)
#include "test_dbjet.moc"
