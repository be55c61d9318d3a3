/*
 * Checks that connection strings are built and read back without loss. Table-driven slots feed
 * connectStringFor with a provider number and typed fields, compare the text with the expected
 * string, and read single keys back with ParseDBConnect. Two further slots send awkward typed
 * values through building and parsing, so that a separator or quote inside a value cannot turn
 * into a key. The last slot hands a built Jet string to resolveConnectionString and checks the
 * target that comes out.
 */
#include "data/ConnectString.h"
#include "platform/db/ConnectionString.h"

#include <QtTest>

using namespace rolvek;

// Connection strings as the providers expect them, and reading their keys back.
class TestConnectString : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The final pair ends without a semicolon on purpose, and the string holds a key that ends
        // in "Password=" but is not that key; rows below rely on both.
        const QString jet = "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/d/Book.mdb;"
                            "JET OLEDB:Database Password=pw;Mode=ReadWrite";
        // clang-format off
        QTest::newRow("provider, other case") << jet << "provider=" << "Microsoft.Jet.OLEDB.4.0";
        QTest::newRow("data source") << jet << "Data Source=" << "/d/Book.mdb";
        QTest::newRow("last pair without ;") << jet << "Mode=" << "ReadWrite";
        // A plain search for "Password=" would hit the tail of "JET OLEDB:Database Password=" and
        // return pw. The empty result shows that a key has to match as a whole.
        QTest::newRow("password is not the database password") << jet << "Password=" << "";
        QTest::newRow("database password") << jet << "JET OLEDB:Database Password=" << "pw";
        QTest::newRow("absent key") << jet << "Server=" << "";
        QTest::newRow("empty string") << "" << "Data Source=" << "";
        QTest::newRow("odbc server in upper case") << "DRIVER={SQL Server};SERVER=dbhost;DATABASE=b;" << "Server=" << "dbhost";
        QTest::newRow("braced driver") << "DRIVER={SQL Server};SERVER=dbhost;" << "driver=" << "SQL Server";
        QTest::newRow("empty login") << "UID=;PWD=;DRIVER={SQL Server};" << "UID=" << "";
        QTest::newRow("quoted path with ; and '") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/d/it's;here.mdb\";Mode=ReadWrite" << "Data Source=" << "/d/it's;here.mdb";
        // The braces make ";PWD=x" part of the server value, so splitting at each semicolon would
        // give "{a" and a false PWD key.
        QTest::newRow("braced value with ;") << "DRIVER=D;SERVER={a;PWD=x};DATABASE=b;" << "SERVER=" << "a;PWD=x";
        QTest::newRow("key inside a value is no key") << "Data Source=/srv/server=1/a.mdb;" << "Server=" << "";
        // clang-format on
    }
    void parse()
    {
        QFETCH(QString, connection);
        QFETCH(QString, key);
        QTEST(ParseDBConnect(connection, key), "value");
    }

    void build_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("expected");
        // connectStringFor takes the source by reference and may replace it, so each row also
        // states what the variable holds after the call.
        QTest::addColumn<QString>("sourceAfter");
        // clang-format off
        QTest::newRow("jet 4.0, no password") << 2 << "C:\\A.mdb" << "" << "" << "" << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=C:\\A.mdb;Mode=ReadWrite" << "C:\\A.mdb";
        // The server "s" and login "l" are passed but do not appear in the result: a Jet string
        // carries only file, password and mode.
        QTest::newRow("jet 3.51 with password") << 1 << "/d/a.mdb" << "pw" << "s" << "l" << "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=/d/a.mdb;" "JET OLEDB:Database Password=pw;Mode=ReadWrite" << "/d/a.mdb";
        QTest::newRow("sql server") << 3 << "book" << "pw" << "dbhost" << "sa" << "UID=sa;PWD=pw;DRIVER={SQL Server};SERVER=dbhost;DATABASE=book;" << "book";
        QTest::newRow("sql server, empty login and password") << 3 << "book" << "" << "dbhost" << "" << "UID=;PWD=;DRIVER={SQL Server};SERVER=dbhost;DATABASE=book;" << "book";
        // For provider 4 the server takes the place of the source: "ignored" is dropped, ORCL
        // becomes the Data Source and is also written back to the caller's variable.
        QTest::newRow("oracle gives back the server") << 4 << "ignored" << "" << "ORCL" << "" << "Provider=MSDAORA.1;Password=;User ID=;Data Source=ORCL;Persist Security Info=True" << "ORCL";
        QTest::newRow("named driver") << 5 << "B" << "" << "S" << "" << "DRIVER=D;SERVER=S;DATABASE=B;UID=;PWD=;OPTION=165932" << "B";
        // A server given as a socket path becomes two pairs, SERVER=localhost and SOCKET with the
        // path.
        QTest::newRow("named driver, a server of this machine by its socket") << 5 << "B" << "" << "/run/mysqld/mysqld.sock" << "" << "DRIVER=D;SERVER=localhost;SOCKET=/run/mysqld/mysqld.sock;DATABASE=B;UID=;PWD=;OPTION=165932" << "B";
        QTest::newRow("named driver, host and port") << 5 << "B" << "" << "db.example:3307" << "" << "DRIVER=D;SERVER=db.example;PORT=3307;DATABASE=B;UID=;PWD=;OPTION=165932" << "B";
        // The brackets separate the address from the port. They are removed, so "[::1]:3307" gives
        // SERVER=::1 and PORT=3307, with the address's own colons left intact.
        QTest::newRow("named driver, IPv6 address and port") << 5 << "B" << "" << "[::1]:3307" << "" << "DRIVER=D;SERVER=::1;PORT=3307;DATABASE=B;UID=;PWD=;OPTION=165932" << "B";
        // A provider number without a format of its own yields an empty string and leaves the
        // source as it was.
        QTest::newRow("outside 1 to 5") << 6 << "B" << "pw" << "S" << "L" << "" << "B";
        QTest::newRow("provider 0") << 0 << "B" << "" << "" << "" << "" << "B";
        // clang-format on
    }
    void build()
    {
        QFETCH(int, provider);
        QFETCH(QString, source);
        QFETCH(QString, password);
        QFETCH(QString, server);
        QFETCH(QString, login);
        // This has to run before the check of source below, because the call is what may change
        // it. The driver name "D" shows up only in the provider 5 rows.
        QTEST(connectStringFor(provider, source, password, server, login, "D"), "expected");
        QTEST(source, "sourceAfter");
    }

    // The database window shows the server as the user typed it.
    void serverAsTyped_data()
    {
        QTest::addColumn<QString>("server");
        // clang-format off
        QTest::newRow("host") << "db.example";
        QTest::newRow("host and port") << "db.example:3307";
        QTest::newRow("IPv6 address and port") << "[::1]:3307";
        QTest::newRow("socket") << "/run/mysqld/mysqld.sock";
        // clang-format on
    }
    void serverAsTyped()
    {
        QFETCH(QString, server);
        QString source = "B";
        // Building splits the server into several pairs and serverOfConnection has to join them
        // again: "db.example:3307" is stored as SERVER=db.example;PORT=3307 and must come back
        // with its colon, as the IPv6 form must with its brackets.
        QCOMPARE(serverOfConnection(connectStringFor(5, source, "pw", server, "u", "MySQL ODBC Driver")), server);
    }

    // What a user types stays the value it was typed for: a ";" or a quote adds no key.
    void typedValuesStayValues_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("typed");
        // clang-format off
        QTest::newRow("jet path with ; and '") << 2 << "/home/o'neil/book;PWD=x.mdb";
        QTest::newRow("jet path starting with a quote") << 2 << "'quoted'.mdb";
        QTest::newRow("jet path with a double quote") << 2 << "/d/a\"b.mdb";
        // Blanks at the ends of a bare value are easily trimmed by a parser; the comparison is
        // exact, so they must survive.
        QTest::newRow("jet path with outer blanks") << 2 << " /d/a.mdb ";
        QTest::newRow("odbc database with ;") << 5 << "book;UID=root";
        // The value has a closing brace in the middle and at its end, so a reader that stops at
        // the first one would return too little.
        QTest::newRow("odbc database with braces") << 5 << "{b}ook}";
        QTest::newRow("sql server database with '") << 3 << "o'neil";
        // clang-format on
    }
    void typedValuesStayValues()
    {
        QFETCH(int, provider);
        QFETCH(QString, typed);
        // Each typed text is tried in all four fields in turn while the others hold a harmless
        // letter, so the 7 rows make 28 strings.
        for (const QString& field : QStringList{"source", "password", "server", "login"}) {
            QString source = field == QLatin1String("source") ? typed : QString("b");
            const QString password = field == QLatin1String("password") ? typed : QString("p");
            const QString server = field == QLatin1String("server") ? typed : QString("s");
            const QString login = field == QLatin1String("login") ? typed : QString("l");
            const QString s = connectStringFor(provider, source, password, server, login, "MySQL ODBC Driver");
            // Keys are collected in upper case so that spellings differing only in case count as
            // the same key.
            const ConnectionPairs pairs = parseConnectionString(s);
            QStringList keys;
            for (const auto& p : pairs)
                keys << p.first.toUpper();
            // If the Jet path "/home/o'neil/book;PWD=x.mdb" were written unprotected, its PWD
            // would count beside the real database password and make two.
            QVERIFY2(keys.count("PWD") + keys.count("JET OLEDB:DATABASE PASSWORD") <= 1, qPrintable(s));
            // Jet strings have no UID, hence the first condition. In an ODBC string an unprotected
            // "book;UID=root" would add a second one.
            QVERIFY2(!keys.contains("UID") || keys.count("UID") == 1, qPrintable(s));
            const QString sourceKey = provider == 2 ? "Data Source=" : "DATABASE=";
            const QString passwordKey = provider == 2 ? "JET OLEDB:Database Password=" : "PWD=";
            if (field == QLatin1String("source"))
                QCOMPARE(ParseDBConnect(s, sourceKey), typed);
            if (field == QLatin1String("password"))
                QCOMPARE(ParseDBConnect(s, passwordKey), typed);
            // Server and login are left out of a Jet string, so there is nothing to read back for
            // provider 2.
            if (field == QLatin1String("server") && provider != 2)
                QCOMPARE(ParseDBConnect(s, "SERVER="), typed);
            if (field == QLatin1String("login") && provider != 2)
                QCOMPARE(ParseDBConnect(s, "UID="), typed);
        }
    }

    // The database layer reads the file a Jet string names exactly as it was typed.
    void jetFileReachesTheDatabaseLayer()
    {
        // The name contains both an apostrophe and text that looks like a Mode pair; the mode
        // check at the end shows that this text did not make the target read-only.
        QString source = "/home/o'neil/book;Mode=Read.mdb";
        const QString s = connectStringFor(2, source, "pw;x", {}, {}, {});
        const ConnectionTarget target = resolveConnectionString(s);
        QCOMPARE(target.kind, ProviderKind::Jet);
        QCOMPARE(target.file, source);
        QCOMPARE(target.password, QString("pw;x"));
        QVERIFY(!target.readOnly);
    }
};

QTEST_GUILESS_MAIN(TestConnectString)
#include "test_connectstring.moc"
