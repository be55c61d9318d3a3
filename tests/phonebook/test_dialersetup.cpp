/*
 * Checks how the stored dialer row becomes the global setup record and how its port text becomes a
 * port number. A test fills the Dialer table or the global record, calls LoadDialerSetup or
 * DialPortNumber, then compares the globals, the recorded message boxes or the count of program
 * ends. The boxes and the setup record are shared between tests, so the boxes are cleared before
 * each run and the record is given other values where a load must replace them.
 */
#include "DialFixture.h"
#include "TestSupport.h"

#include "framework/modFormControls.h"
#include "platform/windows/MainForm.h"
#include "postage/LoadDialerSetup.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

using namespace rolvek;
using test::DialFixture;

class TestDialerSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MsgBoxScript::clear(); }

    // The installed row: COM1, no local area, no area code on every call.
    void installedRow()
    {
        test::DataFixture fx;
        DataConn.OpenLocal(fx.contactsFile(), settings().DefaultDbPassword);
        // None of these values is in the installed row, so a field that the load leaves alone
        // fails its check.
        dialerSetup() = {"x", "x", true};
        LoadDialerSetup();
        QCOMPARE(dialerSetup().DialComPort, QString("1"));
        QCOMPARE(dialerSetup().DialLocalArea, QString());
        QCOMPARE(dialerSetup().DialUseAreaCode, false);
        QCOMPARE(test::boxesShown(), QStringList());
        DataConn.Close();
    }

    void storedRow_data()
    {
        QTest::addColumn<QVariant>("port");
        QTest::addColumn<QVariant>("area");
        QTest::addColumn<QVariant>("useAreaCode");
        QTest::addColumn<QString>("dialComPort");
        QTest::addColumn<QString>("dialLocalArea");
        QTest::addColumn<bool>("dialUseAreaCode");
        // clang-format off
        QTest::newRow("COM2, 505, always")  << QVariant("2") << QVariant("505") << QVariant(1)  << "2" << "505" << true;
        // Yes may be stored as 1 or as -1, so the flag must come out true for both.
        QTest::newRow("Yes stored as -1")   << QVariant("4") << QVariant("212") << QVariant(-1) << "4" << "212" << true;
        QTest::newRow("no port")            << QVariant("0") << QVariant("")    << QVariant(0)  << "0" << ""    << false;
        // Null must replace the preset x with empty text and the preset true with false.
        QTest::newRow("Null columns")       << QVariant()    << QVariant()      << QVariant()   << ""  << ""    << false;
        // clang-format on
    }
    void storedRow()
    {
        QFETCH(QVariant, port);
        QFETCH(QVariant, area);
        QFETCH(QVariant, useAreaCode);
        DialFixture fx;
        DataConn.Execute("UPDATE Dialer SET COMPort = ?, LocalArea = ?, UseAreaCode = ?", {port, area, useAreaCode});
        dialerSetup() = {"x", "x", true};
        LoadDialerSetup();
        QTEST(dialerSetup().DialComPort, "dialComPort");
        QTEST(dialerSetup().DialLocalArea, "dialLocalArea");
        QTEST(dialerSetup().DialUseAreaCode, "dialUseAreaCode");
        QCOMPARE(fx.data().seams.endCount(), 0);
    }

    void portNumbers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("port");
        // clang-format off
        QTest::newRow("COM3")            << "3"      << 3;
        QTest::newRow("none")            << "0"      << 0;
        // The leading number counts: blanks before it are passed over and text after it ends it,
        // so 4 COM gives 4, while COM1, which starts with letters, gives 0.
        QTest::newRow("blanks around")   << " 2 "    << 2;
        QTest::newRow("text after")      << "4 COM"  << 4;
        QTest::newRow("no number")       << "COM1"   << 0;
        QTest::newRow("empty")           << ""       << 0;
        QTest::newRow("beyond any port") << "999999" << 0;
        // clang-format on
    }
    void portNumbers()
    {
        QFETCH(QString, stored);
        dialerSetup().DialComPort = stored;
        QTEST(DialPortNumber(), "port");
    }

    // No row: the user is asked to enter the setup, each time, and the globals stay.
    void emptyTable()
    {
        DialFixture fx;
        DataConn.Execute("DELETE FROM Dialer");
        // The title expected in the boxes below comes from this object, which has to live through
        // both loads.
        const test::WindowInUse inUse("Program initialization");
        for (int i = 0; i < 2; ++i)
            LoadDialerSetup();
        const QString asked = "Program initialization|Please select 'setup' from the main menu to enter Modem Setup "
                              "information|" +
                              QString::number(vbInformation);
        QCOMPARE(test::boxesShown(), (QStringList{asked, asked}));
        QCOMPARE(dialerSetup().DialComPort, QString("1"));
        QCOMPARE(dialerSetup().DialLocalArea, QString("505"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // The status text goes to the main window's status bar.
    void statusOnTheMainWindow()
    {
        DialFixture fx;
        QMainWindow main;
        // LoadDialerSetup is handed no window; it finds the status bar through the main form
        // registered here.
        setMainForm(&main);
        main.statusBar()->setObjectName("StatusBar1");
        LoadDialerSetup();
        QLabel* panel = statusPanel(&main, 1);
        QVERIFY(panel);
        QCOMPARE(panel->text(), QString("Loading Stamp Dialer"));
    }

    // A database without the table: the fatal report names the procedure.
    void missingTableIsFatal()
    {
        DialFixture fx;
        DataConn.Execute("DROP TABLE Dialer");
        // The answer is queued before the load, because the report asks for it while
        // LoadDialerSetup is still running.
        MsgBoxScript::queueAnswer(vbCancel);
        LoadDialerSetup();
        QCOMPARE(fx.data().seams.endCount(), 1);
        // value(0) gives an empty entry when no box was shown, so the check fails instead of
        // reading past the list.
        QVERIFY(MsgBoxScript::shown().value(0).text.startsWith("Unexpected Error in LoadDialerSetup"));
    }
};

QTEST_MAIN(TestDialerSetup)
#include "test_dialersetup.moc"
