/*
 * Runs the storing of passwords, the rewriting of connect strings and the opening of the database
 * with a session bus address that leads nowhere. main sets that address first and then hands the
 * test object to QtTest. The cases share process-wide state, namely the settings and the recorded
 * message boxes, so they read the boxes by count and clear them where an earlier step may have
 * shown some. The cases that touch files build a DataFixture first.
 */
#include "DataFixture.h"
#include "ScopedValue.h"

#include "FreshRun.h"

#include "data/ConnectSecrets.h"
#include "data/ConnectString.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/ProtectedText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

using namespace rolvek;

// Where no keychain answers: the password is not stored, and the user is told so once.
class TestNoKeychain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noKeychainAnswersFast()
    {
        // One timer spans both calls: a store and a read may each use up their own timeout, hence
        // the factor of two.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ProtectedText::store("rolvek-test", "pw"), ProtectedText::Status::NoKeychain);
        QCOMPARE(ProtectedText::read("rolvek-test").status, ProtectedText::Status::NoKeychain);
        QVERIFY(timer.elapsed() < ProtectedText::timeoutMs() * 2);
    }

    void passwordIsNotStored()
    {
        test::DataFixture fx;
        settings().ControlDbPath = fx.controlFile();
        const QString connection = "UID=sa;PWD=s3cret;DRIVER={SQL Server};SERVER=db;DATABASE=book;";
        // The PWD value alone is exchanged for the marker; the other keys, their order and the
        // closing semicolon stay as given.
        const QString stored = protectConnectString(connection);
        QCOMPARE(stored, QString("UID=sa;PWD=@rolvek-not-kept@;DRIVER={SQL Server};SERVER=db;DATABASE=book;"));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text,
                 QString("The desktop's keyring did not answer, so the database password "
                         "was not stored.\r\nIt will be asked for again at the next start."));
        QCOMPARE(MsgBoxScript::last().icon, int(vbInformation));
        QVERIFY(!MsgBoxScript::last().text.contains("s3cret"));
        // Told once a run.
        protectConnectString("DRIVER=MySQL ODBC Driver;SERVER=s;DATABASE=b;UID=u;PWD=other;OPTION=165932");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        // The log is searched as raw bytes, so the password would be found in whatever entry it
        // had slipped into.
        QVERIFY(!test::fileBytes(fx.folder.file("rolvek.log")).contains("s3cret"));
    }

    // A server connection whose password no keyring kept: the next start says so once and asks
    // for the password in the database window, without trying the server first.
    void nextStartAsksForThePasswordOnce()
    {
        test::DataFixture fx;
        QCOMPARE(OpenControlDatabase(), 0);
        settings().ProviderIndex = 5;
        // The socket is named inside the fixture's folder and this test never creates it, so a
        // connection attempt could not succeed.
        settings().dbConnect = "DRIVER=MySQL ODBC Driver;SERVER=localhost;SOCKET=" + fx.folder.file("no.sock") +
                               ";DATABASE=book;UID=u;PWD=s3cret;OPTION=165932";
        rtnSaveINIData(SettingsGroup::DataConnection, 0);
        QVERIFY(!test::fileBytes(fx.controlFile()).contains("s3cret"));
        test::startAgain();
        QCOMPARE(OpenControlDatabase(), 0);
        QVERIFY(settings().DataConnString.contains("PWD=;"));
        // Drops what the save and the restart showed, so that the list compared below holds the
        // boxes of rtnOpenNetworkDatabase alone.
        MsgBoxScript::clear();
        int windows = 0;
        // Takes the place of the database window: it counts the call and leaves the settings as a
        // user who chose the local contacts file would.
        const test::ScopedValue window(
            data::services.showDatabaseWindow, std::function<void()>([&] {
                ++windows;
                // The user connects in the window.
                QString file = fx.contactsFile();
                QCOMPARE(BuildConnectString(Providers::Jet40, file, settings().DefaultDbPassword, {}, {}), 0);
                settings().DbLocation = file;
                settings().ProviderID = Providers::Jet40;
            }));
        // A gate that does nothing keeps the status check from adding boxes of its own.
        const test::ScopedValue gate(data::services.databaseStatusGate, std::function<void()>([] {}));
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QCOMPARE(windows, 1);
        QStringList boxes;
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            boxes << box.text;
        // The whole list is compared, not just the last box, so a message about an unreachable
        // server would fail the test too.
        QCOMPARE(boxes, QStringList{"The database password could not be kept, as no keyring answered.\r\n"
                                    "Please type it in the database window."});
    }

    // The installation's default password needs no keychain.
    void defaultDatabaseStartsWithoutKeychain()
    {
        test::DataFixture fx;
        QCOMPARE(OpenControlDatabase(), 0);
        const test::ScopedValue gate(data::services.databaseStatusGate, [] {});
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        test::startAgain();
        QCOMPARE(OpenControlDatabase(), 0);
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QVERIFY(DataConn.isOpen());
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // A reference the keychain cannot resolve gives an empty password, not a failure.
    void unreadableReferenceGivesEmptyPassword()
    {
        test::DataFixture fx;
        settings().ControlDbPath = fx.controlFile();
        // This marker refers to a password held in a keychain, unlike @rolvek-not-kept@. It must
        // not reach the server as if it were the password, so PWD=@rolvek-keychain@; comes back as
        // PWD=;.
        const QString restored = restoreConnectString("UID=sa;PWD=@rolvek-keychain@;DRIVER={SQL Server};SERVER=db;");
        QCOMPARE(restored, QString("UID=sa;PWD=;DRIVER={SQL Server};SERVER=db;"));
        QCOMPARE(fx.seams.endCount(), 0);
    }
};

// Written out in place of QTEST_MAIN because the environment has to be changed before QApplication
// is built, as Qt may connect to the session bus from then on.
int main(int argc, char** argv)
{
    // A session bus that is not there: the keychain cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/rolvek-test-bus");
    QApplication app(argc, argv);
    TestNoKeychain test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_nokeychain.moc"
