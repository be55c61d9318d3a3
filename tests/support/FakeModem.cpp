#include "FakeModem.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace rolvek::test {

namespace {

int baudOf(speed_t speed)
{
    switch (speed) {
    case B300:
        return 300;
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B115200:
        return 115200;
    default:
        return -1;
    }
}

termios lineOf(int fd)
{
    termios t{};
    tcgetattr(fd, &t);
    return t;
}

} // namespace

FakeModem::FakeModem()
{
    char name[128] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_path = QString::fromLocal8Bit(name);
    m_dialReply = ok();
    m_thread = std::thread([this] { run(); });
}

FakeModem::~FakeModem()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void FakeModem::setDialReply(const Reply& reply)
{
    std::lock_guard lock(m_mutex);
    m_dialReply = reply;
}

void FakeModem::send(const QByteArray& bytes)
{
    writeAll(bytes);
}

QByteArray FakeModem::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

QStringList FakeModem::commands() const
{
    QStringList lines = QString::fromLatin1(received()).split('\r');
    lines.removeLast(); // what follows the last CR is no finished command
    return lines;
}

bool FakeModem::waitForCommands(int n, int ms) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_received.count('\r') >= n; });
}

int FakeModem::baudRate() const
{
    const termios t = lineOf(m_slave);
    return baudOf(cfgetospeed(&t));
}

int FakeModem::dataBits() const
{
    switch (lineOf(m_slave).c_cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

bool FakeModem::parityOn() const
{
    return lineOf(m_slave).c_cflag & PARENB;
}

int FakeModem::stopBits() const
{
    return (lineOf(m_slave).c_cflag & CSTOPB) ? 2 : 1;
}

void FakeModem::run()
{
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const QByteArray bytes(buffer, n);
        {
            std::lock_guard lock(m_mutex);
            m_received += bytes;
        }
        m_changed.notify_all();
        m_pending += bytes;
        qsizetype cr;
        while ((cr = m_pending.indexOf('\r')) >= 0) {
            const QByteArray line = m_pending.left(cr + 1);
            m_pending.remove(0, cr + 1);
            handleLine(line);
        }
    }
}

void FakeModem::handleLine(const QByteArray& line)
{
    if (!line.toUpper().startsWith("ATD"))
        return;
    Reply reply;
    {
        std::lock_guard lock(m_mutex);
        reply = m_dialReply;
    }
    for (const Chunk& chunk : reply) {
        if (chunk.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(chunk.pauseMs));
        writeAll(chunk.text == "@echo" ? line : chunk.text);
    }
}

void FakeModem::writeAll(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace rolvek::test
