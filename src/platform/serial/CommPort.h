#pragma once

#include <QString>

#include <memory>

class QSerialPort;

namespace rolvek {

// The serial control's error numbers.
namespace CommErr {
constexpr int PortOpen = 8000;        // the operation is not valid while the port is open
constexpr int PortInvalid = 8002;     // no such port, or no device behind it
constexpr int PortAlreadyOpen = 8005; // the port is open already, here or in another program
constexpr int PortNotOpen = 8012;     // the port is not open
constexpr int SettingsFailed = 8015;  // the device refuses the line settings
} // namespace CommErr

// A serial port as the serial control offers it: a port number, line settings in the "300,N,8,1"
// form, PortOpen, the receive buffer (InBufferCount, Input) and Output. Port n is the device named
// by the setting "Serial Ports"/"COM<n>" of the program's settings, by default /dev/ttyS<n-1>, so
// any device (a USB modem's /dev/ttyACM0, a pseudo-terminal) can stand behind a port number.
// Failures raise RtError with the numbers above.
class CommPort
{
public:
    // settingsApp: the program whose settings name the devices (empty: the default store).
    explicit CommPort(QString settingsApp = {});
    ~CommPort();
    CommPort(const CommPort&) = delete;
    CommPort& operator=(const CommPort&) = delete;

    // The device of port n; empty for a number below 1.
    static QString devicePath(const QString& settingsApp, int port);
    // Names the device of port n in the settings; a setting that cannot be saved is told.
    static void setDevicePath(const QString& settingsApp, int port, const QString& path);

    int commPort() const { return m_port; }
    // A number below 1: 8002. While the port is open: 8000.
    void setCommPort(int port);

    QString settings() const { return m_settings; }
    // "<baud>,<parity N/E/O/M/S>,<data bits 5-8>,<stop bits 1/1.5/2>"; anything else raises 380.
    void setSettings(const QString& text);

    bool portOpen() const;
    // Opening: 8002 when the port has no device or it cannot be opened, 8005 when it is open
    // already, 8015 when the device refuses the line settings. Closing a closed port is no error.
    // The modem-control lines (DTR on) are asked for after opening; a device that refuses them
    // (a pseudo-terminal does) still opens.
    void setPortOpen(bool open);

    // The characters received and not read yet (8012 when the port is closed).
    int inBufferCount();
    // Drops what was received.
    void clearInBuffer();
    // How many characters Input returns; 0 for all that are waiting.
    int inputLen() const { return m_inputLen; }
    void setInputLen(int length) { m_inputLen = length < 0 ? 0 : length; }
    // Removes and returns the received text (8012 when the port is closed).
    QString input();
    // Sends the text (8012 when the port is closed).
    void output(const QString& text);

    // Waits at most ms for more received characters; true when some came.
    bool waitForInput(int ms);

private:
    void requireOpen() const;
    void takeInWaiting();

    QString m_settingsApp;
    int m_port = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    int m_inputLen = 0;
    QByteArray m_received;
    std::unique_ptr<QSerialPort> m_serial;
};

} // namespace rolvek
