/*
 * Checks how SQL is fitted to a database in two steps: a connection string yields a dialect (type
 * number, date delimiters, wildcard), and a statement is rewritten for a type number. Most tests
 * are tables, where a slot ending in _data fills the rows and the slot of the same name runs once
 * per row. dialectOfConnection and cleanSqlFor take their input as arguments, while SetSQLGlobals
 * and CleanSQL work through the shared settings(), so the tests fill the fields there before
 * calling them.
 */
#include "TestSupport.h"

#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"

#include <QtTest>

using namespace rolvek;

// Which dialect a connection names, and how statements are rewritten for it.
class TestDialect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Columns are looked up by these strings at run time, so a renamed or retyped column must be
    // changed in the QFETCH and QTEST calls as well.
    void dialectOfConnection_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<int>("sqlType");
        QTest::addColumn<QString>("dateStart");
        QTest::addColumn<QString>("dateEnd");
        QTest::addColumn<QString>("wildcard");
        // clang-format off
        QTest::newRow("empty") << "" << 1 << "'" << "'" << "%";
        QTest::newRow("neither provider nor driver") << "DSN=Book;UID=a;" << 1 << "'" << "'" << "%";
        // A provider key without a value counts as no provider and gives type 1. A value that is
        // present but unknown is fatal instead, see unknownProviderIsFatal.
        QTest::newRow("empty provider value") << "Provider=;Data Source=x" << 1 << "'" << "'" << "%";
        QTest::newRow("jet 3.51") << "Provider=Microsoft.Jet.OLEDB.3.51;Data Source=/a.mdb" << 2 << "#" << "#" << "%";
        QTest::newRow("jet 4.0") << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/a.mdb" << 2 << "#" << "#" << "%";
        QTest::newRow("key in any case") << "PROVIDER=Microsoft.Jet.OLEDB.4.0;" << 2 << "#" << "#" << "%";
        QTest::newRow("oracle") << "Provider=MSDAORA.1;Password=p;User ID=u;Data Source=ORCL;" << 4 << "TO_DATE('" << "','MM-DD-YYYY')" << "%";
        QTest::newRow("sql server") << "UID=u;PWD=p;DRIVER={SQL Server};SERVER=db;DATABASE=book;" << 3 << "'" << "'" << "%";
        // The two delimiters close around a date text to form a whole call: 03/15/2011 becomes
        // STR_TO_DATE('03/15/2011','%m/%d/%Y').
        QTest::newRow("mysql driver") << "DRIVER=MySQL ODBC Driver;SERVER=s;DATABASE=b;" << 5 << "STR_TO_DATE('" << "','%m/%d/%Y')" << "%";
        QTest::newRow("mysql in any case, braced") << "driver={mysql odbc 3.51 driver};server=s;" << 5 << "STR_TO_DATE('" << "','%m/%d/%Y')" << "%";
        // clang-format on
    }
    void dialectOfConnection()
    {
        QFETCH(QString, connection);
        QFETCH(int, sqlType);
        const auto dialect = rolvek::dialectOfConnection(connection);
        // QVERIFY leaves the slot on failure, so the optional is dereferenced below only when it
        // holds a value.
        QVERIFY(dialect.has_value());
        QCOMPARE(int(dialect->sqlType), sqlType);
        QTEST(dialect->dateDelimStart, "dateStart");
        QTEST(dialect->dateDelimEnd, "dateEnd");
        QTEST(dialect->wildcardAny, "wildcard");
    }

    // The MySQL dialect sets its own values instead of keeping those of the dialect before it.
    void mySqlSetsItsOwnValues()
    {
        test::Seams seams;
        // Oracle goes first so that its TO_DATE delimiters are in the settings; a delimiter the
        // MySQL call failed to set would still show them.
        settings().DataConnString = "Provider=MSDAORA.1;Data Source=ORCL;";
        SetSQLGlobals();
        QCOMPARE(settings().DateDelimStart, QString("TO_DATE('"));
        settings().DataConnString = "DRIVER=MySQL ODBC Driver;SERVER=s;DATABASE=b;UID=;PWD=;OPTION=165932";
        SetSQLGlobals();
        QCOMPARE(int(settings().SqlType), 5);
        QCOMPARE(settings().DateDelimStart, QString("STR_TO_DATE('"));
        QCOMPARE(settings().DateDelimEnd, QString("','%m/%d/%Y')"));
        QCOMPARE(settings().WildcardAny, QString("%"));
        QCOMPARE(seams.endCount(), 0);
    }

    // An unknown provider ends the program, and the report shows nothing of the connection string.
    void unknownProviderIsFatal()
    {
        test::Seams seams;
        // A known type is set beforehand, so the last check can tell that the failed call left it
        // untouched.
        settings().SqlType = 2;
        settings().DataConnString = "Provider=SQLOLEDB.1;Password=TopSecret;Data Source=srv";
        SetSQLGlobals();
        QCOMPARE(seams.endCount(), 1);
        const auto shown = MsgBoxScript::shown();
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.first().text.contains("SetSQLGlobals"));
        // Every box is searched, since a later one could show the password as well.
        for (const MsgBoxRecord& box : shown)
            QVERIFY(!box.text.contains("TopSecret"));
        QCOMPARE(int(settings().SqlType), 2);
    }

    void cleanSql_data()
    {
        QTest::addColumn<int>("sqlType");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        // The brackets and the False give the other dialects something to rewrite, so an unchanged
        // result means that types 1 and 2 pass the text through.
        const QString jet = "SELECT * FROM [Contacts] WHERE IsInactive = False";
        // clang-format off
        QTest::newRow("jet unchanged") << 2 << jet << jet;
        QTest::newRow("no provider unchanged") << 1 << jet << jet;
        // Oracle loses the brackets and the closing semicolon.
        QTest::newRow("oracle") << 4 << "SELECT [Name] FROM Envelopes;" << "SELECT Name FROM Envelopes";
        QTest::newRow("oracle keeps the rest") << 4 << "SELECT [A] FROM T WHERE B = True AND C & D" << "SELECT A FROM T WHERE B = True AND C & D";
        QTest::newRow("mysql join with alias") << 5 << "SELECT Codes, LastName+', '+FirstName AS Name FROM Contacts" << "SELECT Codes, concat(LastName,', ',FirstName) AS Name FROM Contacts";
        // concat goes inside trim, around the joined parts only, and each & becomes a comma with
        // its spaces kept.
        QTest::newRow("mysql trimmed join") << 5 << "SELECT ID, trim(LastName & ' ' & FirstName) as FullName FROM [Contacts] WHERE IsInactive = False" << "SELECT ID, trim(concat(LastName , ' ' , FirstName)) AS FullName FROM Contacts WHERE IsInactive = 0";
        // Without an alias there is no concat: the one joined column becomes two, so City moves
        // from index 2 to index 3.
        QTest::newRow("mysql join without alias drops the literal") << 5 << "SELECT ID, LastName + ', ' + FirstName, City FROM Contacts" << "SELECT ID, LastName , FirstName, City FROM Contacts";
        // True is -1 for MySQL but 1 for SQL Server.
        QTest::newRow("mysql true") << 5 << "WHERE IsInactive=True" << "WHERE IsInactive=-1";
        QTest::newRow("mysql true and false as whole words only") << 5 << "SELECT TrueName, IsFalsePositive FROM T WHERE A = TRUE OR B = false" << "SELECT TrueName, IsFalsePositive FROM T WHERE A = -1 OR B = 0";
        QTest::newRow("mysql first column joined") << 5 << "SELECT LastName+', '+FirstName AS Name FROM Contacts" << "SELECT concat(LastName,', ',FirstName) AS Name FROM Contacts";
        QTest::newRow("mysql two joins") << 5 << "SELECT ID, LastName & ', ' & FirstName AS Name, City & ' ' & State AS Place FROM Contacts" << "SELECT ID, concat(LastName , ', ' , FirstName) AS Name, concat(City , ' ' , State) AS Place FROM " "Contacts";
        QTest::newRow("mysql trailing literal without comma") << 5 << "SELECT ID, LastName & ' '" << "SELECT ID, LastName ";
        QTest::newRow("mysql nothing to join") << 5 << "SELECT FYStartMonth FROM INIFile" << "SELECT FYStartMonth FROM INIFile";
        // SQL Server keeps the brackets and joins with +, so only the operator and the truth value
        // change.
        QTest::newRow("sql server") << 3 << "SELECT [ID], LastName & ', ' & FirstName FROM Contacts WHERE A = True" << "SELECT [ID], LastName + ', ' + FirstName FROM Contacts WHERE A = 1";
        QTest::newRow("sql server leaves literals alone") << 3 << "SELECT * FROM T WHERE Name = 'Smith & True' AND B = FALSE" << "SELECT * FROM T WHERE Name = 'Smith & True' AND B = 0";
        // clang-format on
    }
    void cleanSql()
    {
        QFETCH(int, sqlType);
        QFETCH(QString, statement);
        // Kept to prove that cleanSqlFor leaves its argument alone, which also means that CleanSQL
        // below gets the same input.
        const QString given = statement;
        QTEST(cleanSqlFor(short(sqlType), statement), "expected");
        QCOMPARE(statement, given);
        // CleanSQL takes the type from the settings, so it must be set first.
        settings().SqlType = short(sqlType);
        QTEST(CleanSQL(statement), "expected");
    }
};

QTEST_MAIN(TestDialect)
#include "test_dialect.moc"
