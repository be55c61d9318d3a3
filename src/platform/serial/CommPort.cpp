/*
 * Drives a serial port through a blocking QSerialPort, reporting failures as RtError. Line
 * settings are kept as text, checked when set and parsed again on opening, which also looks up the
 * device for the port number. Received bytes pass from the device into m_received, from which
 * input() hands them out as text. The calls that move or count data need an open port and throw
 * otherwise; closing discards whatever was not read.
 */
#include "platform/serial/CommPort.h"

#include "platform/settings/Registry.h"
#include "platform/settings/SettingKeys.h"
#include "platform/RtError.h"
#include "platform/dialogs/SettingNotSaved.h"

#include <QSerialPort>
#include <QStringList>

namespace rolvek {

namespace {

// Long enough for a command line at 300 baud (30 characters a second).
constexpr int WriteTimeoutMs = 5000;

struct LineSettings
{
    qint32 baud = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

bool parseParity(const QString& text, QSerialPort::Parity* parity)
{
    // The two tables run in parallel: "e" becomes "E", found at index 1, which selects EvenParity.
    static const QString letters = QStringLiteral("NEOMS");
    static const QSerialPort::Parity values[] = {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity,
                                                 QSerialPort::MarkParity, QSerialPort::SpaceParity};
    // Also keeps at(0) below from reading an empty string.
    if (text.size() != 1)
        return false;
    const qsizetype at = letters.indexOf(text.at(0).toUpper());
    if (at < 0)
        return false;
    *parity = values[at];
    return true;
}

bool parseStopBits(const QString& text, QSerialPort::StopBits* stopBits)
{
    if (text == "1")
        *stopBits = QSerialPort::OneStop;
    else if (text == "1.5")
        *stopBits = QSerialPort::OneAndHalfStop;
    else if (text == "2")
        *stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

// Splits at commas and tolerates blanks around each part: "1200, e,7,1" gives 1200 baud, even
// parity, 7 data bits and one stop bit. On failure, line may already be partly filled, so callers
// must not use it then.
bool parseSettings(const QString& text, LineSettings* line)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    line->baud = parts[0].trimmed().toInt(&ok);
    if (!ok || line->baud <= 0)
        return false;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    // The enum's values equal the bit counts, so the cast is valid once the range 5 to 8 is
    // checked.
    line->dataBits = QSerialPort::DataBits(bits);
    return parseParity(parts[1].trimmed(), &line->parity) && parseStopBits(parts[3].trimmed(), &line->stopBits);
}

bool applySettings(QSerialPort& serial, const LineSettings& line)
{
    return serial.setBaudRate(line.baud) && serial.setDataBits(line.dataBits) && serial.setParity(line.parity) &&
           serial.setStopBits(line.stopBits);
}

} // namespace

CommPort::CommPort(QString settingsApp) : m_settingsApp(std::move(settingsApp)) {}

CommPort::~CommPort()
{
    setPortOpen(false);
}

QString CommPort::devicePath(const QString& settingsApp, int port)
{
    if (port < 1)
        return {};
    return ReadSetting(settingsApp, SettingKeys::SerialPortDevice, QString::number(port), QString::number(port - 1));
}

void CommPort::setDevicePath(const QString& settingsApp, int port, const QString& path)
{
    QString why;
    if (!WriteSetting(settingsApp, SettingKeys::SerialPortDevice, path, QString::number(port), &why))
        TellSettingNotSaved(settingsApp, why);
}

void CommPort::setCommPort(int port)
{
    if (portOpen())
        throw RtError(CommErr::PortOpen, "Operation not valid while the port is opened");
    if (port < 1)
        throw RtError(CommErr::PortInvalid, "Invalid port number");
    m_port = port;
}

void CommPort::setSettings(const QString& text)
{
    LineSettings line;
    if (!parseSettings(text, &line))
        throw RtError(Err::InvalidPropertyValue);
    if (portOpen() && !applySettings(*m_serial, line))
        throw RtError(CommErr::SettingsFailed, m_serial->errorString());
    // Stored last, so a text that is rejected leaves the previous settings in place.
    m_settings = text;
}

bool CommPort::portOpen() const
{
    return m_serial && m_serial->isOpen();
}

void CommPort::setPortOpen(bool open)
{
    if (!open) {
        if (m_serial)
            m_serial->close();
        m_serial.reset();
        m_received.clear();
        return;
    }
    if (portOpen())
        throw RtError(CommErr::PortAlreadyOpen, "Port already open");
    const QString device = devicePath(m_settingsApp, m_port);
    // The port stays in a local until every step has succeeded; a throw on the way destroys it,
    // which closes the device, and portOpen() remains false.
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(device);
    if (!serial->open(QIODevice::ReadWrite)) {
        const bool inUse = serial->error() == QSerialPort::PermissionError;
        throw RtError(inUse ? CommErr::PortAlreadyOpen : CommErr::PortInvalid, device + ": " + serial->errorString());
    }
    LineSettings line;
    // The result needs no check: m_settings holds either the valid default or a text that
    // setSettings has parsed.
    parseSettings(m_settings, &line);
    if (!applySettings(*serial, line))
        throw RtError(CommErr::SettingsFailed, device + ": " + serial->errorString());
    // A modem listens only with DTR on; a device without modem-control lines refuses the request.
    if (!serial->setDataTerminalReady(true))
        serial->clearError();
    m_serial = std::move(serial);
    m_received.clear();
}

void CommPort::requireOpen() const
{
    if (!portOpen())
        throw RtError(CommErr::PortNotOpen, "Operation valid only when the port is open");
}

// Callers run requireOpen() first, because m_serial is dereferenced unchecked.
void CommPort::takeInWaiting()
{
    // A zero wait fetches what the device holds without blocking.
    if (m_serial->bytesAvailable() == 0 && !m_serial->waitForReadyRead(0))
        m_serial->clearError();
    m_received += m_serial->readAll();
}

int CommPort::inBufferCount()
{
    requireOpen();
    takeInWaiting();
    return int(m_received.size());
}

void CommPort::clearInBuffer()
{
    requireOpen();
    takeInWaiting();
    m_serial->clear(QSerialPort::Input);
    m_received.clear();
}

QString CommPort::input()
{
    requireOpen();
    takeInWaiting();
    // With 10 bytes received and a length of 4, this takes 4 and leaves 6 for the next call; a
    // length above what is there returns just what is there.
    const qsizetype n = m_inputLen == 0 ? m_received.size() : qMin<qsizetype>(m_inputLen, m_received.size());
    const QByteArray taken = m_received.left(n);
    m_received.remove(0, n);
    // Latin-1 maps each byte to one character, so byte values from 128 up survive.
    return QString::fromLatin1(taken);
}

void CommPort::output(const QString& text)
{
    requireOpen();
    m_serial->write(text.toLatin1());
    // One wait may send just part of the text, so it repeats until nothing is pending; the timeout
    // applies to each wait, not to the whole text.
    while (m_serial->bytesToWrite() > 0) {
        if (!m_serial->waitForBytesWritten(WriteTimeoutMs))
            throw RtError(CommErr::PortNotOpen, m_serial->errorString());
    }
}

// Leaves the bytes where they are, for input() to collect.
bool CommPort::waitForInput(int ms)
{
    requireOpen();
    if (!m_received.isEmpty() || m_serial->bytesAvailable() > 0)
        return true;
    if (m_serial->waitForReadyRead(ms))
        return true;
    // A timeout counts as an error in QSerialPort; clearing it keeps it from showing up in a later
    // check.
    m_serial->clearError();
    return false;
}

} // namespace rolvek
