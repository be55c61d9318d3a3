/*
 * Checks connection strings as they are parsed into pairs, resolved to a provider kind with a
 * local file or an ODBC string, and built from typed values. The table tests compare parser and
 * resolver results with literal expectations, while the builder tests send a value out through a
 * builder and back in, so quoting and unquoting must agree. No connection is opened, so neither a
 * server nor a driver is needed.
 */
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

#include <QTest>

using namespace rolvek;

// Lets the enum be a test data column and be fetched again. The macro has to stand at global
// scope, with the type's full name.
Q_DECLARE_METATYPE(rolvek::ProviderKind)

// Connection strings as the program builds and stores them, and what reaches the drivers.
class TestDbConnString : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void resolves_data();
    void resolves();
    void bracesKeepTypedTextInItsValue_data();
    void bracesKeepTypedTextInItsValue();
    void oleDbQuotingRoundTrips_data();
    void oleDbQuotingRoundTrips();
    void rejectsKeysThatWouldSplit();
};

void TestDbConnString::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs"); // key, value, key, value …

    // clang-format off
    QTest::newRow("jet 4.0 as built") << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/data/Book.mdb;JET OLEDB:Database " "Password=pw;Mode=ReadWrite" << QStringList{"Provider", "Microsoft.Jet.OLEDB.4.0", "Persist Security Info", "False", "Data Source", "/data/Book.mdb", "JET OLEDB:Database Password", "pw", "Mode", "ReadWrite"};
    // Inside braces the semicolon and the equals sign are plain text, so the password stays one
    // value and no key "b" appears.
    QTest::newRow("odbc braces") << "DRIVER={MySQL ODBC Driver};SERVER=db;PWD={a;b=c}" << QStringList{"DRIVER", "MySQL ODBC Driver", "SERVER", "db", "PWD", "a;b=c"};
    // A doubled closing brace stands for one and the next single brace ends the value: {x}}y}
    // gives x}y.
    QTest::newRow("doubled closing brace") << "PWD={x}}y};UID=u" << QStringList{"PWD", "x}y", "UID", "u"};
    // Quotes follow the same doubling rule: each "" inside the quoted path yields one quote mark,
    // and the semicolon in it does not split.
    QTest::newRow("double quotes") << "Data Source=\"/a;b/\"\"c\"\".mdb\";Mode=Read" << QStringList{"Data Source", "/a;b/\"c\".mdb", "Mode", "Read"};
    QTest::newRow("single quotes") << "Password='it''s';User ID=me" << QStringList{"Password", "it's", "User ID", "me"};
    // Only the blanks around keys and values go; the one inside "/x y.mdb" stays.
    QTest::newRow("blanks trimmed") << "  Data Source =  /x y.mdb  ; Mode = Read " << QStringList{"Data Source", "/x y.mdb", "Mode", "Read"};
    QTest::newRow("empty values") << "UID=;PWD=;OPTION=165932" << QStringList{"UID", "", "PWD", "", "OPTION", "165932"};
    // Empty pieces between semicolons make no pair, unlike a key without an equals sign, which is
    // kept with an empty value.
    QTest::newRow("trailing and doubled semicolons") << ";;A=1;;B=2;" << QStringList{"A", "1", "B", "2"};
    QTest::newRow("key without value") << "A;B=2" << QStringList{"A", "", "B", "2"};
    QTest::newRow("empty") << "" << QStringList{};
    // A missing closing brace raises no error. The value takes everything left, so UID is not seen
    // as a key.
    QTest::newRow("unterminated brace runs to the end") << "PWD={abc;UID=x" << QStringList{"PWD", "abc;UID=x"};
    // clang-format on
}

void TestDbConnString::parses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);
    const ConnectionPairs got = parseConnectionString(text);
    // Flattened to match the expected column, so the comparison also covers the order of the
    // pairs, the spelling of the keys and any extra pair.
    QStringList flat;
    for (const auto& p : got)
        flat << p.first << p.second;
    QCOMPARE(flat, pairs);
}

void TestDbConnString::resolves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ProviderKind>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("readOnly");
    // Filled only for the SQL Server and ODBC driver kinds. The file and password columns are
    // filled only for Jet; for the server kinds the password travels inside this string.
    QTest::addColumn<QString>("odbc");

    // clang-format off
    QTest::newRow("jet 3.51") << "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=/d/a.mdb" ";Mode=ReadWrite" << ProviderKind::Jet << "/d/a.mdb" << "" << false << "";
    // Unquoted, the password ends at its semicolon: "se" is the value and "cret" becomes a key of
    // its own. The next row quotes the same text and keeps it whole.
    QTest::newRow("jet 4.0 password") << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/d/a.mdb;JET OLEDB:Database " "Password=se;cret;Mode=ReadWrite" << ProviderKind::Jet << "/d/a.mdb" << "se" << false << "";
    QTest::newRow("jet quoted password") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;Jet OLEDB:Database Password=\"se;cret\";Mode=Read" << ProviderKind::Jet << "/d/a.mdb" << "se;cret" << true << "";
    QTest::newRow("control database form") << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/p/rolvek.CFG;JET OLEDB:Database " "Password=x;Mode=ReadWrite;" << ProviderKind::Jet << "/p/rolvek.CFG" << "x" << false << "";
    // With no Provider key, the driver name decides the kind. DRIVER moves to the front, the other
    // keys keep their order, and each value comes out in braces.
    QTest::newRow("provider 3 as built") << "UID=sa;PWD=pw;DRIVER={SQL Server};SERVER=srv;DATABASE=book;" << ProviderKind::SqlServer << "" << "" << false << "DRIVER={SQL Server};UID={sa};PWD={pw};SERVER={srv};DATABASE={book}";
    // OLE DB keys are translated to their ODBC names: Data Source to SERVER, Initial Catalog to
    // DATABASE, User ID to UID and Password to PWD. The DRIVER entry is added.
    QTest::newRow("sqloledb") << "Provider=SQLOLEDB;Data Source=srv;Initial Catalog=book;User ID=sa;Password=p;w" << ProviderKind::SqlServer << "" << "" << false << "DRIVER={SQL Server};SERVER={srv};DATABASE={book};UID={sa};PWD={p}";
    QTest::newRow("oracle") << "Provider=MSDAORA.1;Password=p;User ID=u;Data Source=ORCL;Persist Security Info=True" << ProviderKind::Oracle << "" << "" << false << "";
    // OPTION is not passed on as given: 165932 becomes 165928, the same number with the bit of
    // value 4 cleared. The 3 in the next row lacks that bit and stays as it is.
    QTest::newRow("provider 5 as built") << "DRIVER={MySQL ODBC Driver};SERVER=db;DATABASE=book;UID=u;PWD=p;OPTION=165932" << ProviderKind::OdbcDriver << "" << "" << false << "DRIVER={MySQL ODBC Driver};SERVER={db};DATABASE={book};UID={u};PWD={p};OPTION={165928}";
    QTest::newRow("provider 5 driver name without braces") << "DRIVER=MySQL ODBC 3.51 Driver;SERVER=db;DATABASE=book;UID=;PWD=;OPTION=3" << ProviderKind::OdbcDriver << "" << "" << false << "DRIVER={MySQL ODBC 3.51 Driver};SERVER={db};DATABASE={book};UID={};PWD={};OPTION={3}";
    QTest::newRow("dsn") << "DSN=book;UID=u" << ProviderKind::OdbcDriver << "" << "" << false << "DSN={book};UID={u}";
    // An unknown provider is reported as None with empty fields, not as an exception.
    QTest::newRow("unknown provider") << "Provider=Foo.1;Data Source=x" << ProviderKind::None << "" << "" << false << "";
    QTest::newRow("empty") << "" << ProviderKind::None << "" << "" << false << "";
    QTest::newRow("provider names without regard to case") << "provider=microsoft.jet.oledb.4.0;data source=/d/b.mdb" << ProviderKind::Jet << "/d/b.mdb" << "" << false << "";
    // clang-format on
}

void TestDbConnString::resolves()
{
    QFETCH(QString, text);
    QFETCH(ProviderKind, kind);
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(bool, readOnly);
    QFETCH(QString, odbc);
    const ConnectionTarget t = resolveConnectionString(text);
    QCOMPARE(t.kind, kind);
    QCOMPARE(t.file, file);
    QCOMPARE(t.password, password);
    QCOMPARE(t.readOnly, readOnly);
    QCOMPARE(t.odbc, odbc);
}

void TestDbConnString::bracesKeepTypedTextInItsValue_data()
{
    QTest::addColumn<QString>("typed");
    // clang-format off
    QTest::newRow("semicolon and key") << "book;UID=root";
    // The hard case for braces: a lone closing brace would end the value at "a" and let PWD in as
    // a key. Doubled, the text travels as {a}}b;PWD=x}.
    QTest::newRow("closing brace") << "a}b;PWD=x";
    QTest::newRow("apostrophe and quotes") << "O'Brien \"db\"";
    QTest::newRow("braces") << "{x}";
    // clang-format on
}

void TestDbConnString::bracesKeepTypedTextInItsValue()
{
    QFETCH(QString, typed);
    const QString built =
        buildOdbcConnectionString({{"DRIVER", "MySQL ODBC Driver"}, {"DATABASE", typed}, {"UID", "u"}});
    const ConnectionPairs back = parseConnectionString(built);
    // The count proves that no part of the typed text became a pair of its own.
    QCOMPARE(back.size(), 3);
    QCOMPARE(connectionValue(back, "DATABASE"), typed);
    QCOMPARE(connectionValue(back, "UID"), QString("u"));
    // And through the resolver, as the program opens it.
    const ConnectionPairs again = parseConnectionString(resolveConnectionString(built).odbc);
    // The resolver writes the string anew, so the value must survive a second round of quoting.
    QCOMPARE(again.size(), 3);
    QCOMPARE(connectionValue(again, "DATABASE"), typed);
}

void TestDbConnString::oleDbQuotingRoundTrips_data()
{
    QTest::addColumn<QString>("value");
    // clang-format off
    QTest::newRow("semicolon") << "/data/a;b.mdb";
    QTest::newRow("double quote") << "/data/\"x\".mdb";
    QTest::newRow("apostrophe") << "/data/O'Brien.mdb";
    // Unquoted, this blank would be trimmed by the parser and the password would change.
    QTest::newRow("leading blank") << " pw";
    QTest::newRow("plain") << "/data/Book.mdb";
    // clang-format on
}

void TestDbConnString::oleDbQuotingRoundTrips()
{
    QFETCH(QString, value);
    // The same value serves as path and password, so one row tests the quoting in the middle and
    // at the end of the string.
    const QString built = buildOleDbConnectionString(
        {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", value}, {"Jet OLEDB:Database Password", value}});
    const ConnectionTarget t = resolveConnectionString(built);
    QCOMPARE(t.kind, ProviderKind::Jet);
    QCOMPARE(t.file, value);
    QCOMPARE(t.password, value);
}

void TestDbConnString::rejectsKeysThatWouldSplit()
{
    // Quoting protects values, not keys: written out, this key would read back as an empty UID
    // followed by PWD=x, so the builder throws instead.
    QVERIFY_THROWS_EXCEPTION(DbError, buildOdbcConnectionString({{"UID;PWD", "x"}}));
    QVERIFY_THROWS_EXCEPTION(DbError, buildOleDbConnectionString({{"A=B", "x"}}));
}

QTEST_GUILESS_MAIN(TestDbConnString)
#include "test_dbconnstring.moc"
