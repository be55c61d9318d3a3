/*
 * Checks that the password in a connection string moves to the desktop's keychain and comes back.
 * protectConnectString returns a form without the password, fit for storing, and
 * restoreConnectString turns that form back into the full string. The tests go from plain
 * ProtectedText calls through the round trip for each kind of connection to a restart with a real
 * control database. Tests that call protectConnectString directly set settings().ControlDbPath
 * first, because the keychain entry's name begins with it.
 */
#include "DataFixture.h"
#include "ScopedValue.h"

#include "data/ConnectSecrets.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/ProtectedText.h"
#include "platform/db/Recordset.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace rolvek;

// Passwords of stored connections in the desktop's keychain: the real gnome-keyring of the test run.
class TestKeychain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // When this slot fails, Qt Test runs none of the tests, so a missing bus is reported once with
    // its cause.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("No session bus: run the tests through scripts/run-tests (scripts/test-servers/keyring-start)");
        ProtectedText::setTimeoutMs(10000);
    }
    // Runs before each test and each data row, so none starts with the zero wait that lateAnswer
    // sets.
    void init() { ProtectedText::setTimeoutMs(10000); }

    void lateAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("stored");
        // clang-format off
        QTest::newRow("waited for") << int(vbRetry) << "The database password was stored in the desktop's keyring." << true;
        QTest::newRow("not waited for") << int(vbCancel) << "The desktop's keyring did not answer, so the database password was not stored.\r\nIt will be asked for again at the next start." << false;
        // clang-format on
    }
    // The keychain answers only after the program stopped waiting for it, as it does when it asks
    // for its own password first: the user is asked to wait, and told what came of it.
    void lateAnswer()
    {
        QFETCH(int, answer);
        QFETCH(QString, told);
        QFETCH(bool, stored);
        test::DataFixture fx;
        settings().ControlDbPath = fx.controlFile();
        // With no time to wait, the store call gives up at once and the question box appears
        // without a slow keychain being needed.
        ProtectedText::setTimeoutMs(0);
        // The box opens inside protectConnectString, so its answer has to be queued before that
        // call.
        MsgBoxScript::queueAnswer(answer);
        const QString connection = "DRIVER=MySQL ODBC Driver;SERVER=s;DATABASE=b;UID=u;PWD=late-pw;OPTION=165932";
        const QString protectedForm = protectConnectString(connection);
        // The restore calls below read the keychain too and need time for its answer.
        ProtectedText::setTimeoutMs(10000);

        const QList<MsgBoxRecord> boxes = MsgBoxScript::shown();
        // One box for the question and one for the outcome; the size is checked before the list is
        // indexed.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, QString("The desktop's keyring has not answered yet: it may be asking for its own "
                                        "password.\r\nAnswer it, then choose Retry.  Cancel goes on without storing "
                                        "the database password."));
        QCOMPARE(boxes[0].buttons, int(vbRetryCancel));
        QCOMPARE(boxes[1].text, told);
        QVERIFY(!protectedForm.contains("late-pw"));
        // One line serves both rows: after Retry the strings must be equal, after Cancel they must
        // differ.
        QCOMPARE(restoreConnectString(protectedForm) == connection, stored);
        // After Cancel the password part comes back empty, not as some placeholder that could be
        // sent to the server.
        QCOMPARE(ParseDBConnect(restoreConnectString(protectedForm), "PWD=").isEmpty(), !stored);
        QCOMPARE(storedPasswordWasNotKept(restoreConnectString(protectedForm)), !stored);
    }

    void storeReadRemove()
    {
        // The process id keeps test runs going on at the same time from sharing an entry.
        const QString key = QString("rolvek-test-%1").arg(QCoreApplication::applicationPid());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ProtectedText::store(key, "first"), ProtectedText::Status::Ok);
        // A second store under the same key replaces the first text. The accent, semicolon and
        // quotes must survive unchanged.
        QCOMPARE(ProtectedText::store(key, QString::fromUtf8("sécond; 'pw'")), ProtectedText::Status::Ok);
        const auto read = ProtectedText::read(key);
        QCOMPARE(read.status, ProtectedText::Status::Ok);
        QCOMPARE(read.text, QString::fromUtf8("sécond; 'pw'"));
        QCOMPARE(ProtectedText::remove(key), ProtectedText::Status::Ok);
        QCOMPARE(ProtectedText::read(key).status, ProtectedText::Status::NotFound);
        // Ten seconds is the limit for a single call, so the whole sequence fails if even one call
        // waits it out.
        QVERIFY(timer.elapsed() < 10000);
    }

    void protectAndRestore_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("key");
        // clang-format off
        QTest::newRow("jet") << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/d/a.mdb;" "JET OLEDB:Database Password=s3cret;Mode=ReadWrite" << "JET OLEDB:Database Password=";
        // The quoted password holds a semicolon, which otherwise separates parts: cutting at the
        // first one would leave b" behind in the stored string.
        QTest::newRow("jet, quoted password") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;" "JET OLEDB:Database Password=\"a;b\";Mode=ReadWrite" << "JET OLEDB:Database Password=";
        QTest::newRow("sql server") << "UID=sa;PWD=s3cret;DRIVER={SQL Server};SERVER=db;DATABASE=book;" << "PWD=";
        // Inside ODBC braces a doubled }} stands for one }, so the value ends at the last brace,
        // not at the first.
        QTest::newRow("mysql, braced password") << "DRIVER=MySQL ODBC Driver;SERVER=s;DATABASE=b;UID=u;PWD={x;y}}z};OPTION=165932" << "PWD=";
        QTest::newRow("oracle") << "Provider=MSDAORA.1;Password=s3cret;User ID=u;Data Source=ORCL;Persist Security " "Info=True" << "Password=";
        // clang-format on
    }
    // Stored, the string holds no password; read back, it is the string it was.
    void protectAndRestore()
    {
        QFETCH(QString, connection);
        QFETCH(QString, key);
        test::DataFixture fx;
        settings().ControlDbPath = fx.controlFile();
        // If the key matched nothing, the password would be empty, and the first check below would
        // fail because every string contains the empty one.
        const QString password = ParseDBConnect(connection, key);
        const QString stored = protectConnectString(connection);
        QVERIFY(!stored.contains(password));
        QVERIFY(ParseDBConnect(stored, key) != password);
        QCOMPARE(restoreConnectString(stored), connection);
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // A connection with a password holds at the next start, and the settings row never shows it.
    void passwordHoldsAtNextStart()
    {
        test::DataFixture fx;
        QTemporaryDir dir;
        const QString other = fx.makeContactsDatabase(dir.filePath("Private.mdb"), "only-mine");
        QCOMPARE(OpenControlDatabase(), 0);
        // Drops boxes from the first opening, so they cannot count in later checks.
        MsgBoxScript::clear();
        QString source = other;
        QCOMPARE(BuildConnectString(2, source, "only-mine", {}, {}), 0);
        QVERIFY(!fx.storedConnection().contains("only-mine"));
        // The raw bytes are searched as well, which also finds a copy left in the file outside the
        // settings row.
        QVERIFY(!test::fileBytes(fx.controlFile()).contains("only-mine"));

        // From here on the password has to come from what OpenControlDatabase loads and restores,
        // before rtnOpenNetworkDatabase uses it.
        test::startAgain();
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(ParseDBConnect(settings().DataConnString, "JET OLEDB:Database Password="), QString("only-mine"));
        // rtnOpenNetworkDatabase runs this gate, so an empty function takes its place here.
        const test::ScopedValue gate(data::services.databaseStatusGate, [] {});
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QCOMPARE(DataConn.databaseFile(), other);
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(!test::fileBytes(fx.folder.file("rolvek.log")).contains("only-mine"));
    }

    // The installation's default password is no secret of the user's: it stays an installation setting.
    void defaultPasswordStaysInstallationSetting()
    {
        test::DataFixture fx;
        settings().ControlDbPath = fx.controlFile();
        const QString connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + fx.contactsFile() +
                                   ";JET OLEDB:Database Password=" + settings().DefaultDbPassword + ";Mode=ReadWrite";
        // An entry left by an earlier run would spoil the NotFound check below; whether there was
        // one does not matter.
        ProtectedText::remove(settings().ControlDbPath + "|dbConnect|JET OLEDB:Database Password");
        const QString stored = protectConnectString(connection);
        QVERIFY(ParseDBConnect(stored, "JET OLEDB:Database Password=") != settings().DefaultDbPassword);
        QCOMPARE(ProtectedText::read(settings().ControlDbPath + "|dbConnect|JET OLEDB:Database Password").status,
                 ProtectedText::Status::NotFound);
        // The full string returns although the keychain holds no entry for it.
        QCOMPARE(restoreConnectString(stored), connection);
    }
};

QTEST_MAIN(TestKeychain)
#include "test_keychain.moc"
