#include "DataFixture.h"
#include "ScopedValue.h"

#include "data/ConnectSecrets.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "platform/MsgBox.h"
#include "platform/ProtectedText.h"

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
        const QString stored = protectConnectString(connection);
        QCOMPARE(stored, QString("UID=sa;PWD=;DRIVER={SQL Server};SERVER=db;DATABASE=book;"));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text,
                 QString("The desktop's keychain did not answer, so the database password "
                         "was not stored.\r\nIt will be asked for again at the next start."));
        QCOMPARE(MsgBoxScript::last().icon, int(vbInformation));
        QVERIFY(!MsgBoxScript::last().text.contains("s3cret"));
        // Told once a run.
        protectConnectString("DRIVER=MySQL ODBC Driver;SERVER=s;DATABASE=b;UID=u;PWD=other;OPTION=165932");
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QVERIFY(!test::fileBytes(fx.folder.file("rolvek.log")).contains("s3cret"));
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
        const QString restored = restoreConnectString("UID=sa;PWD=@rolvek-keychain@;DRIVER={SQL Server};SERVER=db;");
        QCOMPARE(restored, QString("UID=sa;PWD=;DRIVER={SQL Server};SERVER=db;"));
        QCOMPARE(fx.seams.endCount(), 0);
    }
};

int main(int argc, char** argv)
{
    // A session bus that is not there: the keychain cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/rolvek-test-bus");
    QApplication app(argc, argv);
    TestNoKeychain test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_nokeychain.moc"
