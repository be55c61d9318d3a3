#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace rolvek::test {

// A Hayes modem on a pseudo-terminal: the program opens devicePath() as its serial port, the
// modem records every byte it receives and answers each dial command ("ATD…" and a carriage
// return) with the reply it was given. Runs on a thread of its own, so it answers while the code
// under test waits in its own loop.
class FakeModem
{
public:
    // One piece of a reply, written after the pause; "@echo" stands for the command as received.
    struct Chunk
    {
        QByteArray text;
        int pauseMs = 0;
    };
    using Reply = QList<Chunk>;

    // The usual replies: verbose result codes with their CR LF framing.
    static Reply ok() { return {{"\r\nOK\r\n"}}; }
    static Reply echoThen(const QByteArray& answer, int pauseMs = 80)
    {
        return {{"@echo"}, {"\r\n" + answer + "\r\n", pauseMs}};
    }
    static Reply answer(const QByteArray& code) { return {{"\r\n" + code + "\r\n"}}; }
    static Reply silent() { return {}; }

    FakeModem();
    ~FakeModem();
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString devicePath() const { return m_path; }

    // How the next dial commands are answered (the same reply for each).
    void setDialReply(const Reply& reply);
    // Writes bytes to the program unasked.
    void send(const QByteArray& bytes);

    // Everything received so far, and the same split into command lines at each carriage return
    // (each line without its CR; an unfinished last line left out).
    QByteArray received() const;
    QStringList commands() const;
    // Waits until n command lines have come, at most ms.
    bool waitForCommands(int n, int ms = 5000) const;

    // The line settings the program put on its side of the line.
    int baudRate() const;
    int dataBits() const;
    bool parityOn() const;
    int stopBits() const;

private:
    void run();
    void handleLine(const QByteArray& line);
    void writeAll(const QByteArray& bytes);

    int m_master = -1;
    int m_slave = -1; // held open so the line never hangs up between the program's opens
    QString m_path;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QByteArray m_received;
    QByteArray m_pending;
    Reply m_dialReply;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace rolvek::test
