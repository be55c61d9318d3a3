/*
 * Runs CommPort against a FakeModem on a pseudo-terminal, checking device lookup, line settings,
 * traffic in both directions and error numbers without hardware. The tests store a device path for
 * a COM number under one application name, and a CommPort made with that name finds its device
 * through the number. The stored paths outlive a single test row, so a test sets or clears the
 * ones it relies on before it acts.
 */
#include "FakeModem.h"
#include "TestSupport.h"

#include "platform/serial/CommPort.h"
#include "platform/settings/Registry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace rolvek;
using test::FakeModem;

namespace {

const QString App = QStringLiteral("commport-test");

// Input arrives a little after the modem writes it.
QString readFor(CommPort& port, int expectedLength)
{
    QString text;
    // Gives up after 100 rounds and returns what has come, so a silent modem shows as a failed
    // comparison in the caller. The expected length only ends the loop; it never cuts the text, so
    // surplus characters show up too.
    for (int i = 0; i < 100 && text.size() < expectedLength; ++i) {
        port.waitForInput(50);
        text += port.input();
    }
    return text;
}

} // namespace

class TestCommPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Must come before the first device path is stored; Qt Test runs initTestCase ahead of the
        // test functions.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void devicePath_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("device");
        // clang-format off
        QTest::newRow("COM1")           << 1 << QString() << "/dev/ttyS0";
        // With no setting the device number is one less than the COM number, so COM4 is ttyS3.
        QTest::newRow("COM4")           << 4 << QString() << "/dev/ttyS3";
        // A stored path wins over the numbered default, which would be ttyS1 here.
        QTest::newRow("USB modem")      << 2 << "/dev/ttyACM0" << "/dev/ttyACM0";
        QTest::newRow("no port")        << 0 << QString() << QString();
        // clang-format on
    }
    void devicePath()
    {
        QFETCH(int, port);
        QFETCH(QString, setting);
        // The rows without a setting need the entry absent. A failed QTEST returns before the
        // delete at the end, so clearing only there could leave a path behind for a later test.
        DeleteSetting(App, "Serial Ports", QString("COM%1").arg(port));
        if (!setting.isEmpty())
            CommPort::setDevicePath(App, port, setting);
        QTEST(CommPort::devicePath(App, port), "device");
        DeleteSetting(App, "Serial Ports", QString("COM%1").arg(port));
    }

    // The line is set to what the program asked for, and bytes pass both ways unchanged.
    void exchangeWithModem()
    {
        FakeModem modem;
        QVERIFY(modem.isValid());
        CommPort::setDevicePath(App, 3, modem.devicePath());
        modem.setDialReply(FakeModem::echoThen("OK", 0));
        CommPort port(App);
        port.setCommPort(3);
        port.setSettings("300,N,8,1");
        port.setPortOpen(true); // the pty refuses DTR: the port still opens
        QVERIFY(port.portOpen());
        QCOMPARE(modem.baudRate(), 300);
        QCOMPARE(modem.dataBits(), 8);
        QCOMPARE(modem.parityOn(), false);
        QCOMPARE(modem.stopBits(), 1);

        port.output("ATDT555-1234;\r");
        QVERIFY(modem.waitForCommands(1));
        QCOMPARE(modem.received(), QByteArray("ATDT555-1234;\r"));
        // 20 is the echoed command, 13 characters and its carriage return, plus the six of
        // "\r\nOK\r\n".
        const QString reply = readFor(port, 20);
        QCOMPARE(reply, QString("ATDT555-1234;\r\r\nOK\r\n"));

        // Read length 4 takes the text in pieces; clearing drops the rest.
        modem.send("ABCDEFGH");
        // All eight bytes must be in before the short read, or the count of 4 left after it would
        // depend on timing.
        QTRY_COMPARE(port.inBufferCount(), 8);
        port.setInputLen(4);
        QCOMPARE(port.input(), QString("ABCD"));
        QCOMPARE(port.inBufferCount(), 4);
        port.clearInBuffer();
        QCOMPARE(port.inBufferCount(), 0);

        port.setPortOpen(false);
        QVERIFY(!port.portOpen());
        port.setPortOpen(false); // closing a closed port is no error
    }

    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("error");
        // clang-format off
        QTest::newRow("port 0")             << "port 0"       << CommErr::PortInvalid;
        QTest::newRow("no device")          << "no device"    << CommErr::PortInvalid;
        QTest::newRow("open twice")         << "open twice"   << CommErr::PortAlreadyOpen;
        QTest::newRow("number while open")  << "renumber"     << CommErr::PortOpen;
        QTest::newRow("send when closed")   << "send closed"  << CommErr::PortNotOpen;
        QTest::newRow("read when closed")   << "read closed"  << CommErr::PortNotOpen;
        QTest::newRow("bad settings")       << "settings"     << 380;
        // clang-format on
    }
    void failures()
    {
        QFETCH(QString, what);
        FakeModem modem;
        // A new CommPort starts on number 1, so the actions that open without choosing a port
        // reach the modem.
        CommPort::setDevicePath(App, 1, modem.devicePath());
        CommPort::setDevicePath(App, 2, m_config.path() + "/no-such-tty");
        CommPort port(App);
        const std::function<void()> actions[] = {
            [&] { port.setCommPort(0); },
            [&] {
                port.setCommPort(2);
                port.setPortOpen(true);
            },
            [&] {
                port.setPortOpen(true);
                port.setPortOpen(true);
            },
            [&] {
                port.setPortOpen(true);
                port.setCommPort(2);
            },
            [&] { port.output("AT\r"); },
            [&] { port.input(); },
            [&] { port.setSettings("300,X,8,1"); },
        };
        // Matched to the actions by position: "settings" is index 6 and picks the seventh. A new
        // case needs its entry at the same place in both lists.
        const QStringList names{"port 0",      "no device",   "open twice", "renumber",
                                "send closed", "read closed", "settings"};
        QTEST(test::rtErrorOf(actions[names.indexOf(what)]), "error");
        // A refused call leaves the settings whole: nothing of "300,X,8,1" is kept, not even its
        // valid speed.
        QCOMPARE(port.settings(), QString("9600,N,8,1"));
        if (what == "renumber")
            QCOMPARE(port.commPort(), 1);
    }

private:
    QTemporaryDir m_config;
};

QTEST_GUILESS_MAIN(TestCommPort)
#include "test_commport.moc"
