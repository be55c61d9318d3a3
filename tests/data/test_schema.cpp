/*
 * Checks the databases an installation ends up with: the local files in the program folder and the
 * MariaDB schema made by the install scripts or by the ready script of the build. Data-driven
 * cases first pin down the helpers that split a script and format a version. The later cases open
 * the fixture's contacts file, fill a database of their own on the server, and hold both to the
 * same expectation. Schemas are compared as maps with lower-case names, turned into text lines by
 * describe.
 */
#include "DataFixture.h"
#include "ServerFixture.h"

#include "common/ProgramIdentity.h"
#include "data/SqlDialect.h"
#include "data/modDbStatus.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <map>

using namespace rolvek;

namespace {

using Schema = std::map<QString, QStringList>;

// Tables and their columns, names compared without regard to case as the program uses them.
Schema schemaOf(const Connection& c)
{
    Schema schema;
    for (const QString& table : c.tableNames()) {
        if (table.startsWith("rolvek_", Qt::CaseInsensitive))
            continue; // the layer's own bookkeeping
        // Columns keep the order in which columnNames gives them, so two schemas are equal only if
        // their columns also stand in the same order.
        QStringList columns;
        for (const QString& column : c.columnNames(table))
            columns << column.toLower();
        schema[table.toLower()] = columns;
    }
    return schema;
}

// The server's own account of the tables of the connection's database.
Schema serverSchemaOf(Connection c)
{
    // Asks information_schema instead of Connection's own tableNames and columnNames, so the
    // result does not rest on the layer under test. Nothing is filtered out here: a table on the
    // server that the local side lacks shows up as a difference. The ORDER BY matters because each
    // row appends its column to its table's list.
    Schema schema;
    Recordset rs = c.OpenRecordset("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                   "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION",
                                   CursorType::Static, LockType::ReadOnly);
    for (; !rs.atEOF(); rs.MoveNext())
        schema[rs.field(0).toString().toLower()] << rs.field(1).toString().toLower();
    return schema;
}

// Gives one line for each table, such as "people(id, name)", so that a failed QCOMPARE can print
// the differing table. The map iterates in key order, which makes the lines of two schemas
// correspond.
QStringList describe(const Schema& s)
{
    QStringList lines;
    for (const auto& [table, columns] : s)
        lines << table + "(" + columns.join(", ") + ")";
    return lines;
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot whose name ends in
// _data supplies the rows for the slot it is named after.
class TestSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows fix the rules of the splitter: a semicolon ends a statement and is dropped, and a
    // comment runs from -- to the end of its line, even when it contains a semicolon.
    void splitStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // clang-format off
        QTest::newRow("two") << "CREATE TABLE A (X INT);\nINSERT INTO A VALUES (1);\n" << QStringList{"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (1)"};
        QTest::newRow("comments") << "-- a table; not a statement\nCREATE TABLE A (X INT); -- done\n" << QStringList{"CREATE TABLE A (X INT)"};
        // Inside quotes both signs are plain text. The doubled quote in 'it''s' does not end the
        // literal, so the last semicolon is the only separator and one statement comes out.
        QTest::newRow("; and -- inside quotes") << "INSERT INTO A VALUES ('a;b', 'c--d', 'it''s');" << QStringList{"INSERT INTO A VALUES ('a;b', 'c--d', 'it''s')"};
        QTest::newRow("last without ;") << "SELECT 1;\nSELECT 2" << QStringList{"SELECT 1", "SELECT 2"};
        // Semicolons with nothing between them give no empty statements, which a server would
        // refuse.
        QTest::newRow("empty") << "\n-- nothing\n;;" << QStringList{};
        // clang-format on
    }
    void splitStatements()
    {
        QFETCH(QString, script);
        QTEST(mkdb::splitStatements(script), "statements");
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("project form") << "1.00.0001" << "1.00.0001";
        // The second part is padded to two digits and the third to four: 3 becomes 03 and 9
        // becomes 0009.
        QTest::newRow("bare numbers") << "4.3.9" << "4.03.0009";
        // The widths are minimums for padding: 12 already fills its two places, while 123 gains
        // one zero.
        QTest::newRow("large") << "10.12.123" << "10.12.0123";
        // clang-format on
    }
    void versionText()
    {
        QFETCH(QString, given);
        QTEST(mkdb::versionText(given), "text");
    }

    // The build's own program folder: both databases there, private to their owner, with their
    // installation passwords.
    void installedDatabases()
    {
        const QString control = test::binDir() + "/rolvek.CFG";
        const QString contacts = test::binDir() + "/RolvekDB.mdb";
        for (const QString& file : {control, contacts}) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            // The mask picks out group read, other read and other write; the empty set on the
            // right means that none of the three may be set.
            QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
        Connection wrong;
        try {
            wrong.OpenLocal(control, "not the password");
            QFAIL("opened with a wrong password");
        } catch (const DbError& e) {
            // The number is compared because a missing or damaged file would throw as well, and
            // that must not pass for a refused password.
            QCOMPARE(e.number, int(Err::NotValidPassword));
        }

        Connection c;
        c.OpenLocal(control, test::installationPassword("ControlDbPassword"));
        Recordset rs = c.OpenRecordset("SELECT ID, ProviderName, IsSupported FROM DataProviders ORDER BY ID",
                                       CursorType::Static, LockType::ReadOnly);
        QList<int> ids;
        QList<bool> supported;
        for (rs.MoveFirst(); !rs.atEOF(); rs.MoveNext()) {
            ids << rs.fieldInt("ID");
            supported << rs.fieldBool("IsSupported");
            if (rs.fieldInt("ID") == 5)
                QVERIFY(rs.fieldText("ProviderName").contains("MySQL"));
        }
        QCOMPARE(ids, QList<int>({1, 2, 3, 4, 5}));
        // Runs parallel to ids, in ID order: providers 2, 3 and 5 are supported, 1 and 4 are not.
        QCOMPARE(supported, QList<bool>({false, true, true, false, true}));
        for (const QString& table : QStringList{"INIFile", "FormFieldsDisabled", "Reports"})
            QVERIFY2(c.tableExists(table), qPrintable(table));

        Connection book;
        book.OpenLocal(contacts, test::installationPassword("DefaultDbPassword"));
        Recordset row = book.OpenRecordset("SELECT * FROM INIFile", CursorType::Static, LockType::ReadOnly);
        row.MoveFirst();
        QCOMPARE(row.fieldText("ProgramName"), QString("rolvek"));
        // The row holds the padded form, so the build's version goes through versionText before
        // the comparison.
        QCOMPARE(row.fieldText("Version"), mkdb::versionText(ROLVEK_VERSION));
        QCOMPARE(row.fieldInt("FYStartMonth"), 1);
    }

    // Names sort as a person reads them, on the installed local file and on the server alike, each
    // in its dialect's name order.
    void namesSortAsAPersonReads()
    {
        // Neither case nor accents decide the order here: ALLCAPS stands between Ábrahám and da
        // Silva. Sorting by character code would put ALLCAPS before Aaron, and the lower-case and
        // accented names after Zyzzyx.
        const QStringList sorted{"Aaron",     "Ábrahám",     "ALLCAPS",  "da Silva", "de la Cruz",   "Émile",
                                 "lowercase", "Łukasiewicz", "Ödegaard", "Über",     "van der Berg", "Zyzzyx"};
        const auto orderIn = [&sorted](Connection c, short sqlType) {
            QStringList shuffled = sorted;
            // A fixed shuffle, so that a failure can be repeated. Reversing and then rotating by
            // five makes the insertion start at "lowercase" and end at "Łukasiewicz", so neither
            // insertion order nor its reverse is the expected order.
            std::reverse(shuffled.begin(), shuffled.end());
            std::rotate(shuffled.begin(), shuffled.begin() + 5, shuffled.end());
            // The first name sorttest marks these rows, which keeps other contacts in the table
            // out of the result.
            for (const QString& name : shuffled)
                c.Execute("INSERT INTO Contacts (LastName, FirstName) VALUES (?, ?)", {name, "sorttest"});
            QStringList names;
            Recordset rs =
                c.OpenRecordset("SELECT LastName FROM Contacts WHERE FirstName = 'sorttest'" + nameOrderFor(sqlType),
                                CursorType::Static, LockType::ReadOnly);
            for (; !rs.atEOF(); rs.MoveNext())
                names << rs.fieldText("LastName");
            return names;
        };
        test::DataFixture fx;
        Connection local;
        local.OpenLocal(fx.contactsFile(), settings().DefaultDbPassword);
        QCOMPARE(orderIn(local, SqlDialects::Jet), sorted);

        // The local file has been checked before a server is asked for, so that half does not
        // depend on one.
        test::OwnDatabase db("rolvek_names");
        REQUIRE_MARIADB(db.server());
        mkdb::runScripts(db.connection(), test::installScripts("mariadb"), test::installTokens());
        QCOMPARE(orderIn(db.connection(), SqlDialects::MySql), sorted);
    }

    // The unique name key takes two people whose names differ only in case, accents or a trailing
    // blank, on the local file and on the server alike, and refuses the same name twice.
    void nameKeyComparesNamesExactly_data()
    {
        QTest::addColumn<QString>("last1");
        QTest::addColumn<QString>("first1");
        QTest::addColumn<QString>("last2");
        QTest::addColumn<QString>("first2");
        QTest::addColumn<bool>("both");
        // clang-format off
        QTest::newRow("accents")          << "müller" << "Jürgen" << "Muller" << "Jurgen" << true;
        QTest::newRow("accents and case") << "Ñúñez"  << "José"   << "NÚÑEZ"  << "josé"   << true;
        QTest::newRow("case")             << "Smith"  << "Ann"    << "SMITH"  << "Ann"    << true;
        // Many SQL collations pad with blanks when they compare, which makes "Smith" and "Smith "
        // equal; the key must not follow such a rule.
        QTest::newRow("trailing blank")   << "Smith"  << "Ann"    << "Smith " << "Ann"    << true;
        QTest::newRow("the same name")    << "müller" << "Jürgen" << "müller" << "Jürgen" << false;
        // clang-format on
    }
    void nameKeyComparesNamesExactly()
    {
        QFETCH(QString, last1);
        QFETCH(QString, first1);
        QFETCH(QString, last2);
        QFETCH(QString, first2);
        QFETCH(bool, both);
        // Returns the number of contacts after both inserts: 2 if the key took the second name, 1
        // if it refused it. The first insert stands outside the try, so its failure fails the
        // test. The refusal of the second is swallowed because the count reports it.
        const auto stored = [&](Connection c) {
            c.Execute("INSERT INTO Contacts (LastName, FirstName) VALUES (?, ?)", {last1, first1});
            try {
                c.Execute("INSERT INTO Contacts (LastName, FirstName) VALUES (?, ?)", {last2, first2});
            } catch (const DbError&) {
            }
            Recordset rs =
                c.OpenRecordset("SELECT COUNT(*) AS n FROM Contacts", CursorType::Static, LockType::ReadOnly);
            return rs.fieldInt("n");
        };
        test::DataFixture fx;
        Connection local;
        local.OpenLocal(fx.contactsFile(), settings().DefaultDbPassword);
        // The count in stored has no WHERE clause, so contacts already in the file would be
        // counted too.
        local.Execute("DELETE FROM Contacts");
        QCOMPARE(stored(local), both ? 2 : 1);

        test::OwnDatabase db("rolvek_namekey");
        REQUIRE_MARIADB(db.server());
        mkdb::runScripts(db.connection(), test::installScripts("mariadb"), test::installTokens());
        QCOMPARE(stored(db.connection()), both ? 2 : 1);
    }

    // The server schema has the same tables and columns as the installed local file.
    void serverSchemaMatchesLocal()
    {
        test::DataFixture fx;
        Connection local;
        local.OpenLocal(fx.contactsFile(), settings().DefaultDbPassword);
        const Schema expected = schemaOf(local);
        // Without this, two empty schemas would compare equal and the test would prove nothing.
        QVERIFY(!expected.empty());

        test::OwnDatabase db("rolvek_schema");
        REQUIRE_MARIADB(db.server());
        mkdb::runScripts(db.connection(), test::installScripts("mariadb"), test::installTokens());
        QCOMPARE(describe(serverSchemaOf(db.connection())), describe(expected));

        // Besides creating the tables, the scripts have to fill in the row that names the program.
        Recordset row = db.connection().OpenRecordset("SELECT * FROM INIFile", CursorType::Static, LockType::ReadOnly);
        row.MoveFirst();
        QCOMPARE(row.fieldText("ProgramName"), QString("rolvek"));
        QCOMPARE(row.fieldInt("FYStartMonth"), 1);
    }

    // The server script the build writes is loaded as it is by the server's own client, and the
    // program's status gate lets the program work on it.
    void readyServerScriptLoadsAsItIs()
    {
        QFile script(ROLVEK_SERVER_SCRIPT);
        QVERIFY2(script.open(QIODevice::ReadOnly), ROLVEK_SERVER_SCRIPT);
        const QByteArray text = script.readAll();
        // The tokens must already have been replaced, since the client sends the text on without
        // filling them in.
        QVERIFY(!text.contains("@PROGRAM@") && !text.contains("@VERSION@"));

        test::DataFixture fx;
        Connection local;
        local.OpenLocal(fx.contactsFile(), settings().DefaultDbPassword);
        test::OwnDatabase db("rolvek_ready");
        REQUIRE_MARIADB(db.server());
        // Goes through the server's own client and not mkdb::runScripts, so the script has to be
        // valid without the help of splitStatements.
        QVERIFY(test::runMariaDbClient({"--socket=" + db.server().socket, "--user=root", db.name()}, {},
                                       ROLVEK_SERVER_SCRIPT));
        QCOMPARE(describe(serverSchemaOf(db.connection())), describe(schemaOf(local)));

        // Must come before the gate runs, so that the program's version is the one the build wrote
        // into the script.
        program().VersionText = mkdb::versionText(ROLVEK_VERSION); // the program the build made
        testDatabaseStatusOn(db.connection(), SqlDialects::MySql);
        QVERIFY2(MsgBoxScript::shown().isEmpty(), qPrintable(MsgBoxScript::last().text));
        QCOMPARE(fx.seams.endCount(), 0);
        QCOMPARE(settings().DbVersion, mkdb::versionText(ROLVEK_VERSION));
    }

    // The schema scripts loaded with their tokens left in: the gate finds no status row for the
    // program and says the database is not set up, with no fatal report.
    void scriptsWithTokensLeftInAreNotSetUp()
    {
        test::DataFixture fx;
        test::OwnDatabase db("rolvek_tokens");
        REQUIRE_MARIADB(db.server());
        // Each token is passed as its own replacement, so the text keeps it and the status row is
        // filed under @PROGRAM@ instead of the program's name.
        mkdb::runScripts(db.connection(), test::installScripts("mariadb"), {"@PROGRAM@", "@VERSION@"});
        testDatabaseStatusOn(db.connection(), SqlDialects::MySql);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QVERIFY(MsgBoxScript::last().text.startsWith("Database not set up for "));
        // One end of the program is counted here, against none for the ready script above.
        QCOMPARE(fx.seams.endCount(), 1);
    }
};

QTEST_MAIN(TestSchema)
#include "test_schema.moc"
