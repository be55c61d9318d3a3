/*
 * Checks the path of a call from number to modem: DialText turns a listed number into what is
 * dialled, judgeModemReply reads the modem's text, and DialNumber opens the port, sends the
 * command, waits, tells the user and hangs up. The two helpers are tested on plain strings. Whole
 * calls run against a FakeModem whose reply is set beforehand, since DialNumber returns only when
 * its wait is over. That wait runs the event loop, so timers set before the call can act in the
 * middle of it.
 */
#include "DialFixture.h"

#include "common/ProgramIdentity.h"
#include "framework/RecordState.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest>

using namespace rolvek;
using test::DialFixture;
using test::FakeModem;

// QFETCH and addColumn carry a Reply inside a QVariant, which needs the type known to Qt's meta
// type system.
Q_DECLARE_METATYPE(FakeModem::Reply)

namespace {

const QString Title = QStringLiteral("Personal Phone List");

QString box(const QString& title, const QString& text, int icon)
{
    return title + "|" + text + "|" + QString::number(icon);
}

} // namespace

class TestDialNumber : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MsgBoxScript::clear(); }

    // The first three characters are taken as the area code and compared with the local area. If
    // they match and the code is not forced, the first four characters go and up to eight of the
    // rest are dialled: 505 555-1234 gives 555-1234. Otherwise the whole number is sent behind 1-.
    void dialText_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("localArea");
        QTest::addColumn<bool>("useAreaCode");
        QTest::addColumn<QString>("dialText");
        // clang-format off
        QTest::newRow("own area")                 << "505 555-1234" << "505" << false << "555-1234";
        QTest::newRow("own area, always code")    << "505 555-1234" << "505" << true  << "1-505 555-1234";
        QTest::newRow("other area")               << "505 555-1234" << "212" << false << "1-505 555-1234";
        QTest::newRow("no local area set")        << "505 555-1234" << ""    << false << "1-505 555-1234";
        // The split goes by position alone: 555-1234 with local area 555 loses 555- and leaves
        // 1234.
        QTest::newRow("8 characters, own area")   << "555-1234"     << "555" << false << "1234";
        // The first three characters here are (50, which cannot equal 505, so the call goes out as
        // long distance.
        QTest::newRow("parentheses never local")  << "(505)555-1234" << "505" << false << "1-(505)555-1234";
        // A leading blank means that no area code is stored; the number then goes out without 1-,
        // even when the code is asked for.
        QTest::newRow("no area code")             << " 555-1234"    << "505" << false << "555-1234";
        QTest::newRow("no area code, always")     << " 555-1234"    << "505" << true  << "555-1234";
        QTest::newRow("blank area code")          << "  555-1234"   << "555" << false << "555-1234";
        QTest::newRow("local part cut at 8")      << "505 555-1234 x9" << "505" << false << "555-1234";
        // clang-format on
    }
    void dialText()
    {
        QFETCH(QString, number);
        QFETCH(QString, localArea);
        QFETCH(bool, useAreaCode);
        QTEST(DialText(number, localArea, useAreaCode), "dialText");
    }

    // Only a line closed by a carriage return is judged, so text that has arrived in part stays
    // Waiting. Echo, RING and unknown lines are passed over, and a single digit that is a known
    // result code is translated to its word answer: 6 and a carriage return give Failed with NO
    // DIALTONE.
    void judgeModemReply_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("answer");
        const int waiting = int(ModemVerdict::Waiting);
        const int dialled = int(ModemVerdict::Dialled);
        const int failed = int(ModemVerdict::Failed);
        // clang-format off
        QTest::newRow("nothing yet")              << ""                                 << waiting << "";
        QTest::newRow("echo alone")               << "ATDT555-1234;\r"                  << waiting << "";
        QTest::newRow("echo and OK")              << "ATDT555-1234;\r\r\nOK\r\n"        << dialled << "OK";
        QTest::newRow("ok in lower case")         << "\r\nok\r\n"                       << dialled << "ok";
        QTest::newRow("numeric 0, OK")            << "ATDT555-1234;\r0\r"               << dialled << "OK";
        QTest::newRow("numeric 1, connect")       << "1\r"                              << failed  << "CONNECT";
        QTest::newRow("numeric 2, ring")          << "2\r"                              << waiting << "";
        QTest::newRow("numeric 3, no carrier")    << "3\r"                              << failed  << "NO CARRIER";
        QTest::newRow("numeric 4, error")         << "ATDT555-1234;\r4\r"               << failed  << "ERROR";
        QTest::newRow("numeric 5, connect 1200")  << "5\r"                              << failed  << "CONNECT 1200";
        QTest::newRow("numeric 6, no dialtone")   << "6\r"                              << failed  << "NO DIALTONE";
        QTest::newRow("numeric 7, busy")          << "7\r\n"                            << failed  << "BUSY";
        QTest::newRow("numeric 8, no answer")     << "8\r"                              << failed  << "NO ANSWER";
        QTest::newRow("numeric 9, not a result")  << "9\r"                              << waiting << "";
        QTest::newRow("two digits, not a result") << "66\r"                             << waiting << "";
        QTest::newRow("ring, then numeric OK")    << "2\r0\r"                           << dialled << "OK";
        QTest::newRow("echo, answer still coming") << "ATDT555-1234;\r\r\nNO CAR"       << waiting << "";
        QTest::newRow("OK not yet whole")         << "ATDT555-1234;\r\r\nOK"            << waiting << "";
        QTest::newRow("no carrier")               << "ATDT555-1234;\r\r\nNO CARRIER\r\n" << failed << "NO CARRIER";
        QTest::newRow("error")                    << "\r\nERROR\r\n"                    << failed  << "ERROR";
        QTest::newRow("busy")                     << "\r\nBUSY\r\n"                     << failed  << "BUSY";
        QTest::newRow("no dialtone")              << "\r\nNO DIALTONE\r\n"              << failed  << "NO DIALTONE";
        QTest::newRow("other line passed over")   << "\r\nRING\r\n"                     << waiting << "";
        // The line must be the whole word; a search for OK inside the text would take BOOK for
        // success.
        QTest::newRow("OK inside a line")         << "\r\nBOOK\r\n"                     << waiting << "";
        // clang-format on
    }
    void judgeModemReply()
    {
        QFETCH(QString, received);
        // The namespace is needed: inside this slot the bare name finds the slot itself, not the
        // function under test.
        const ModemReply reply = rolvek::judgeModemReply(received);
        QTEST(int(reply.verdict), "verdict");
        QTEST(reply.answer, "answer");
    }

    // What reaches the modem, what the user is told, and the result, for each kind of answer.
    void dialThroughModem_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("useAreaCode");
        QTest::addColumn<FakeModem::Reply>("reply");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("result");
        const QString pickUp = box(Title, test::PickUp, vbInformation);
        // clang-format off
        QTest::newRow("local, OK")             << "505 555-1234" << false << FakeModem::ok()
                                               << "ATDT555-1234;" << pickUp << true;
        QTest::newRow("long distance, OK")     << "505 555-1234" << true << FakeModem::ok()
                                               << "ATDT1-505 555-1234;" << pickUp << true;
        QTest::newRow("echo, OK later")        << "212 555-9876" << false << FakeModem::echoThen("OK")
                                               << "ATDT1-212 555-9876;" << pickUp << true;
        QTest::newRow("echo and OK at once")   << "505 555-1234" << false << FakeModem::echoThen("OK", 0)
                                               << "ATDT555-1234;" << pickUp << true;
        // Neither piece is a finished line by itself; the verdict can come only once NO CAR and
        // RIER with its line end are joined.
        QTest::newRow("answer split in reads") << "505 555-1234" << false
                                               << FakeModem::Reply{{"@echo"}, {"\r\nNO CAR"}, {"RIER\r\n", 150}}
                                               << "ATDT555-1234;" << box(Title, "Error: NO CARRIER", vbExclamation)
                                               << false;
        QTest::newRow("no carrier")            << "505 555-1234" << false << FakeModem::answer("NO CARRIER")
                                               << "ATDT555-1234;" << box(Title, "Error: NO CARRIER", vbExclamation)
                                               << false;
        QTest::newRow("error")                 << "505 555-1234" << false << FakeModem::echoThen("ERROR")
                                               << "ATDT555-1234;" << box(Title, "Error: ERROR", vbExclamation)
                                               << false;
        QTest::newRow("numeric no dial tone")  << "505 555-1234" << false << FakeModem::answer("6")
                                               << "ATDT555-1234;" << box(Title, "Error: NO DIALTONE", vbExclamation)
                                               << false;
        QTest::newRow("numeric OK after echo") << "505 555-1234" << false << FakeModem::echoThen("0")
                                               << "ATDT555-1234;" << pickUp << true;
        QTest::newRow("no area code")          << " 555-1234" << true << FakeModem::ok()
                                               << "ATDT555-1234;" << pickUp << true;
        // clang-format on
    }
    void dialThroughModem()
    {
        QFETCH(QString, number);
        QFETCH(bool, useAreaCode);
        QFETCH(FakeModem::Reply, reply);
        DialFixture fx(DialFixture::ModemOnly);
        fx.setDialer("1", "505", useAreaCode);
        fx.modem.setDialReply(reply);

        // Blocks until the modem's answer is judged, so the reply has to be set before this line.
        QTEST(DialNumber(number), "result");
        // The hang-up may still be on its way to the fake modem when DialNumber returns, so both
        // commands are awaited before they are compared.
        QVERIFY(fx.modem.waitForCommands(2));
        QFETCH(QString, command);
        QCOMPARE(fx.modem.commands(), (QStringList{command, "ATH"}));
        QTEST(test::boxesShown().join("\n"), "shown");
        // The port must be closed after success and failure alike, or the next call would find it
        // open.
        QVERIFY(!MSComm1().portOpen());
        QVERIFY(!QApplication::overrideCursor());
    }

    // Nothing is sent when a number is shorter than eight characters or holds a character that a
    // number may not have. A carriage return or semicolon could end the dial command early, and
    // the text after it would be read as more modem commands.
    void refusedNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("7 characters")    << "555-123"        << "Invalid Phone Number Supplied (555-123)";
        // The message adds the number in brackets at seven characters but leaves it out for one
        // character or none.
        QTest::newRow("one character")   << "5"              << "Invalid Phone Number Supplied";
        QTest::newRow("empty")           << ""               << "Invalid Phone Number Supplied";
        QTest::newRow("carriage return") << "505 555-1234\rATH" << "Invalid Phone Number Supplied (505 555-1234\rATH)";
        QTest::newRow("semicolon")       << "505 555-1234;ATZ" << "Invalid Phone Number Supplied (505 555-1234;ATZ)";
        QTest::newRow("letters")         << "505 CALL-NOW"   << "Invalid Phone Number Supplied (505 CALL-NOW)";
        // clang-format on
    }
    void refusedNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, text);
        DialFixture fx(DialFixture::ModemOnly);
        QVERIFY(!DialNumber(number));
        QCOMPARE(test::boxesShown(), QStringList{box("ERROR", text, vbExclamation)});
        // Gives bytes that were sent by mistake time to arrive; without the wait the empty result
        // would prove little.
        QTest::qWait(50);
        QCOMPARE(fx.modem.received(), QByteArray());
        QVERIFY(!MSComm1().portOpen());
    }

    // The port text from the setup goes into the message as stored, so 0 reads COM0 and an empty
    // port reads COM with no number.
    void portNotAvailable_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("none")      << "0" << "COM0: not available. Change the CommPort property to another port.";
        QTest::newRow("empty")     << ""  << "COM: not available. Change the CommPort property to another port.";
        QTest::newRow("no device") << "2" << "COM2: not available. Change the CommPort property to another port.";
        // clang-format on
    }
    void portNotAvailable()
    {
        QFETCH(QString, port);
        QFETCH(QString, text);
        DialFixture fx(DialFixture::ModemOnly);
        // Port 2 is pointed at a path in the temp folder, so the row does not depend on which
        // serial devices the test machine has.
        CommPort::setDevicePath(program().ExeName, 2, QDir::temp().filePath("rolvek-no-such-tty"));
        fx.setDialer(port, "505", false);
        QVERIFY(!DialNumber("505 555-1234"));
        QCOMPARE(test::boxesShown(), QStringList{box(Title, text, vbExclamation)});
        QCOMPARE(fx.modem.received(), QByteArray());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A modem that never answers: the wait ends at the time-out, the modem is hung up.
    void silentModemTimesOut()
    {
        DialFixture fx(DialFixture::ModemOnly);
        SaveSetting(program().ExeName, "Dialer", "Answer Timeout", "1");
        fx.modem.setDialReply(FakeModem::silent());
        QVERIFY(!DialNumber("505 555-1234"));
        QCOMPARE(test::boxesShown(),
                 QStringList{box(Title, "The modem did not answer within 1 seconds.\r\nThe call has been abandoned.",
                                 vbExclamation)});
        QVERIFY(fx.modem.waitForCommands(2));
        // A silent modem may have dialled all the same, so the hang-up is still expected.
        QCOMPARE(fx.modem.commands(), (QStringList{"ATDT555-1234;", "ATH"}));
        QVERIFY(!MSComm1().portOpen());
    }

    // Settings from 1 to 600 seconds are used as given, both ends included; missing, unreadable or
    // outside values give 60.
    void timeoutSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("seconds");
        // clang-format off
        QTest::newRow("missing")  << QString() << 60.0;
        QTest::newRow("given")    << "15"      << 15.0;
        QTest::newRow("zero")     << "0"       << 60.0;
        QTest::newRow("no number") << "soon"   << 60.0;
        QTest::newRow("shortest") << "1"       << 1.0;
        QTest::newRow("longest")  << "600"     << 600.0;
        QTest::newRow("below a second") << "0.5" << 60.0;
        QTest::newRow("above ten minutes") << "601" << 60.0;
        QTest::newRow("negative") << "-5"      << 60.0;
        QTest::newRow("largest double") << "1e308" << 60.0;
        QTest::newRow("infinity") << "inf"     << 60.0;
        // NaN is neither below 1 nor above 600 in a comparison, so a check for values outside the
        // range would let it through.
        QTest::newRow("not a number") << "nan" << 60.0;
        // clang-format on
    }
    void timeoutSetting()
    {
        QFETCH(QString, setting);
        DialFixture fx(DialFixture::ModemOnly);
        // Clears any earlier value, so that the missing row really reads nothing. A null string
        // marks that row, since an empty one could be a stored value.
        DeleteSetting(program().ExeName, "Dialer", "Answer Timeout");
        if (!setting.isNull())
            SaveSetting(program().ExeName, "Dialer", "Answer Timeout", setting);
        QTEST(dialAnswerTimeout(), "seconds");
    }

    // The abandon answer of a data window given during the wait, and Esc, end it.
    void userAbandons_data()
    {
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("abandon answer during the wait") << "during";
        QTest::newRow("Esc during the wait") << "escape";
        // clang-format on
    }
    void userAbandons()
    {
        QFETCH(QString, how);
        DialFixture fx(DialFixture::ModemOnly);
        // With no answer from the modem, only the user's action or the time-out can end the wait.
        fx.modem.setDialReply(FakeModem::silent());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The calling window's Yes to its abandon question is the signal, nobody else's.
        RecordState& caller = recordState(&window);
        // Tied to the window, so a dial that ends first leaves no timer behind on this test's locals.
        QTimer::singleShot(200, &window, [&] {
            // Runs inside DialNumber's wait, 200 ms after the timer is set, because that wait
            // processes events.
            if (how == "during")
                caller.AbandonAnswer = true;
            else if (how == "escape")
                QTest::keyClick(&window, Qt::Key_Escape);
        });
        QVERIFY(!DialNumber("505 555-1234", &window));
        QCOMPARE(test::boxesShown(),
                 QStringList{box(Title, "The call has been abandoned and the modem hung up.", vbInformation)});
        // The call takes the answer back, so it is not left standing for a later question.
        QVERIFY(!caller.AbandonAnswer);
        QVERIFY(fx.modem.waitForCommands(2));
        QCOMPARE(fx.modem.commands(), (QStringList{"ATDT555-1234;", "ATH"}));
        QVERIFY(!MSComm1().portOpen());
    }

    // A Yes to an abandon question before the call is no answer to this call: it dials and waits.
    void abandonAnswerGivenBeforeTheCall()
    {
        DialFixture fx(DialFixture::ModemOnly);
        // The OK is held back so that there is a wait in which an old flag could end the call;
        // with an answer at once the test could pass without the flag being cleared first.
        fx.modem.setDialReply(FakeModem::echoThen("OK", 300));
        QWidget window;
        RecordState& caller = recordState(&window);
        caller.AbandonAnswer = true;
        QVERIFY(DialNumber("505 555-1234", &window));
        QCOMPARE(test::boxesShown(), QStringList{box(Title, test::PickUp, vbInformation)});
        QVERIFY(!caller.AbandonAnswer);
        QVERIFY(fx.modem.waitForCommands(2));
        QCOMPARE(fx.modem.commands(), (QStringList{"ATDT555-1234;", "ATH"}));
    }

    // A second dial while the first waits finds the port open; the first call goes on to its end.
    void secondDialDuringTheWait()
    {
        DialFixture fx(DialFixture::ModemOnly);
        fx.modem.setDialReply(FakeModem::echoThen("OK", 400));
        // Starts as true, so the check below also fails if the timer never ran.
        bool second = true;
        // Ends with the test, so a first dial that fails early leaves no timer on these locals.
        QObject scope;
        // Fires while the first answer is still held back, so the second call comes in the middle
        // of the first one's wait.
        QTimer::singleShot(100, &scope, [&] { second = DialNumber("212 555-0000"); });
        QVERIFY(DialNumber("505 555-1234"));
        QVERIFY(!second);
        // The refusal comes first because it is shown during the wait; the first call's box
        // follows when its OK arrives.
        QCOMPARE(test::boxesShown(),
                 (QStringList{
                     box(Title, "COM1: not available. Change the CommPort property to another port.", vbExclamation),
                     box(Title, test::PickUp, vbInformation)}));
        QVERIFY(fx.modem.waitForCommands(2));
        // One dial and one hang-up: the refused call neither sends anything nor closes the port of
        // the running one.
        QCOMPARE(fx.modem.commands(), (QStringList{"ATDT555-1234;", "ATH"}));
    }

    // A user's modem on another device: the port's setting names it.
    void portOfTheSetting()
    {
        DialFixture fx(DialFixture::ModemOnly);
        FakeModem usbModem;
        // Port 3 leads to a second fake modem while the fixture's own stays in place, so a call
        // sent to the wrong device shows up in the last check.
        CommPort::setDevicePath(program().ExeName, 3, usbModem.devicePath());
        fx.setDialer("3", "505", false);
        QVERIFY(DialNumber("505 555-1234"));
        QVERIFY(usbModem.waitForCommands(2));
        QCOMPARE(usbModem.commands(), (QStringList{"ATDT555-1234;", "ATH"}));
        QCOMPARE(fx.modem.received(), QByteArray());
    }
};

QTEST_MAIN(TestDialNumber)
#include "test_dialnumber.moc"
