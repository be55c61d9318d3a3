#include "DataFixture.h"
#include "ScopedValue.h"
#include "ServerFixture.h"

#include "data/DataConnection.h"
#include "data/Services.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/Recordset.h"
#include "shell/frmDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

using namespace rolvek;

namespace {

// The user names the test server's database in the connection window; the server listens on its
// socket only, so it is named by that.
void typeServerConnection(frmDatabase& window, const test::MariaDbServer& server)
{
    auto* providers = window.findChild<QComboBox*>("cboDataProvider");
    providers->setCurrentIndex(providers->findText("MySQL or MariaDB database server"));
    QTest::keyClicks(window.findChild<QLineEdit*>("txtDataSource"), server.database);
    QTest::keyClicks(window.findChild<QLineEdit*>("txtServer"), server.socket);
    QTest::keyClicks(window.findChild<QLineEdit*>("txtLoginID"), server.user);
    QTest::keyClicks(window.findChild<QLineEdit*>("txtPassword"), server.password);
}

// The tables the install scripts make. Other tests share the server's database and make tables of
// their own in it meanwhile: a test drops only the install's tables, never theirs.
QStringList tablesTheScriptsMake(const QStringList& scripts)
{
    static const QRegularExpression create("^CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)",
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString& script : scripts)
        for (const QString& statement : mkdb::splitStatements(QString::fromUtf8(test::fileBytes(script))))
            if (const QRegularExpressionMatch found = create.match(statement); found.hasMatch())
                tables << found.captured(1);
    return tables;
}

} // namespace

// The MySQL dialect against the real MariaDB server, and the connection window pointed at it.
class TestMariaDb : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { REQUIRE_MARIADB(test::MariaDbServer()); }

    void cleanSqlRuns_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("rows");
        // clang-format off
        QTest::newRow("join with alias") << "SELECT Codes, LastName+', '+FirstName AS Name FROM Contacts ORDER BY ID" << QStringList{"F|Smith, John", "B|Jones, Mary", "F|Brown, Ann"};
        QTest::newRow("trimmed join, brackets, false") << "SELECT ID, trim(LastName & ' ' & FirstName) as FullName FROM [Contacts] WHERE IsInactive = False " "ORDER BY ID" << QStringList{"1|Smith John", "2|Jones Mary"};
        QTest::newRow("join without alias") << "SELECT ID, LastName + ', ' + FirstName, City FROM Contacts ORDER BY ID" << QStringList{"1|Smith|John|Springfield", "2|Jones|Mary|Shelbyville", "3|Brown|Ann|Ogdenville"};
        QTest::newRow("true is -1") << "SELECT ID FROM Contacts WHERE IsInactive=True" << QStringList{"3"};
        QTest::newRow("true inside a name stays") << "SELECT ID FROM Contacts WHERE TrueCount = 2 ORDER BY ID" << QStringList{"2"};
        QTest::newRow("fiscal year") << "SELECT FYStartMonth FROM INIFile" << QStringList{"7"};
        // clang-format on
    }
    void cleanSqlRuns()
    {
        QFETCH(QString, statement);
        test::OwnDatabase db("rolvek_dialect");
        Connection& c = db.connection();
        c.Execute("CREATE TABLE Contacts (ID INT PRIMARY KEY, LastName VARCHAR(40), FirstName VARCHAR(40), "
                  "Codes VARCHAR(4), City VARCHAR(40), IsInactive SMALLINT, TrueCount INT)");
        c.Execute("CREATE TABLE INIFile (FYStartMonth SMALLINT)");
        c.Execute("INSERT INTO INIFile VALUES (7)");
        const QVariantList rows[] = {{1, "Smith", "John", "F", "Springfield", 0, 1},
                                     {2, "Jones", "Mary", "B", "Shelbyville", 0, 2},
                                     {3, "Brown", "Ann", "F", "Ogdenville", -1, 3}};
        for (const QVariantList& row : rows)
            c.Execute("INSERT INTO Contacts VALUES (?, ?, ?, ?, ?, ?, ?)", row);

        Recordset rs = c.OpenRecordset(cleanSqlFor(5, statement), CursorType::Static, LockType::ReadOnly);
        QStringList got;
        for (; !rs.atEOF(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.field(i).toString();
            got << fields.join('|');
        }
        QTEST(got, "rows");
    }

    // The dates the program writes between the MySQL delimiters are read as dates by the server.
    void dateDelimiters()
    {
        test::OwnDatabase db("rolvek_dates");
        const auto dialect = dialectOfConnection("DRIVER=MySQL ODBC Driver;");
        Recordset rs = db.connection().OpenRecordset("SELECT DATE_FORMAT(" + dialect->dateDelimStart + "03/15/2011" +
                                                         dialect->dateDelimEnd + ", '%Y-%m-%d')",
                                                     CursorType::Static, LockType::ReadOnly);
        QCOMPARE(rs.field(0).toString(), QString("2011-03-15"));
    }

    // A connection knows the tables of its own database only, though its login sees others: a
    // Contacts table elsewhere on the server does not make this database a contacts database.
    void tablesAreThoseOfTheConnectedDatabase()
    {
        test::OwnDatabase mine("rolvek_mine");
        test::OwnDatabase elsewhere("rolvek_elsewhere");
        elsewhere.connection().Execute("CREATE TABLE Contacts (ID INT PRIMARY KEY)");
        mine.connection().Execute("CREATE TABLE Envelopes (ID INT PRIMARY KEY)");
        QCOMPARE(mine.connection().tableNames(), QStringList{"Envelopes"});
        QVERIFY(!mine.connection().tableExists("Contacts"));
    }

    // A server database without the installation's tables is no contacts database: the window
    // tells so, and nothing is connected or stored.
    void windowRefusesAServerDatabaseWithoutContacts()
    {
        const test::MariaDbServer server;
        test::DataFixture fx;
        QCOMPARE(OpenControlDatabase(), 0);
        const QString stored = fx.storedConnection();
        MsgBoxScript::clear();
        frmDatabase window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        typeServerConnection(window, server);
        MsgBoxScript::queueAnswer(vbOK);
        QTest::mouseClick(window.findChild<QPushButton*>("cmdBuildConnection"), Qt::LeftButton);
        QVERIFY(!MsgBoxScript::shown().isEmpty());
        QCOMPARE(MsgBoxScript::shown().first().text, QString("The database holds no Contacts table.\r\n"
                                                             "Respond 'OK' to try again, or 'CANCEL' to exit program"));
        QVERIFY(!DataConn.isOpen());
        QCOMPARE(fx.storedConnection(), stored);
        QCOMPARE(fx.seams.endCount(), 0);
    }

    // The user points the window at the server; the connection holds at the next start.
    void windowConnectsToServer()
    {
        const test::MariaDbServer server;
        test::DataFixture fx;
        // The installation's contacts tables on the server, for this test only: the database is
        // refused without them.
        Connection admin;
        admin.Open(server.rootConnection(server.database));
        const QStringList others = admin.tableNames();
        const QStringList scripts = test::installScripts("mariadb");
        mkdb::runScripts(admin, scripts, test::installTokens());
        QStringList installed;
        for (const QString& table : tablesTheScriptsMake(scripts))
            if (!others.contains(table, Qt::CaseInsensitive))
                installed << table;
        // Run from a destructor, so a table already gone must not throw (that would end the process).
        const auto dropInstalled = qScopeGuard([&] {
            for (const QString& table : installed)
                admin.Execute("DROP TABLE IF EXISTS " + table);
        });
        QVERIFY(installed.contains("Contacts"));
        QCOMPARE(OpenControlDatabase(), 0);
        MsgBoxScript::clear();
        frmDatabase window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        typeServerConnection(window, server);
        QTest::mouseClick(window.findChild<QPushButton*>("cmdBuildConnection"), Qt::LeftButton);
        QVERIFY2(MsgBoxScript::shown().isEmpty(), qPrintable(MsgBoxScript::last().text));
        QVERIFY(!window.isVisible());
        QCOMPARE(settings().ProviderID, 5);
        QCOMPARE(settings().DbLocation, server.database);
        QVERIFY(DataConn.isOpen());
        QCOMPARE(int(settings().SqlType), 5);

        test::startAgain();
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(settings().ProviderID, 5);
        QCOMPARE(settings().DbLocation, server.database);
        int gateRuns = 0;
        const test::ScopedValue gate(data::services.databaseStatusGate, [&] { ++gateRuns; });
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(DataConn.isOpen());
        QCOMPARE(gateRuns, 1);
        QCOMPARE(settings().NetworkDir, QString("localhost"));
        QCOMPARE(fx.labels[0], QString("Using Network Database"));
        QCOMPARE(fx.labels[1], QString("LOCALHOST"));
        QVERIFY(!test::fileBytes(fx.controlFile()).contains(server.password.toUtf8()));

        // Shown again, the window holds the server as the user named it; the password is not shown.
        frmDatabase again;
        QCOMPARE(again.findChild<QLineEdit*>("txtServer")->text(), server.socket);
        QCOMPARE(again.findChild<QLineEdit*>("txtDataSource")->text(), server.database);
        QCOMPARE(again.findChild<QLineEdit*>("txtLoginID")->text(), server.user);
        QVERIFY(again.findChild<QLineEdit*>("txtPassword")->text().isEmpty());
    }
};

QTEST_MAIN(TestMariaDb)
#include "test_mariadb.moc"
