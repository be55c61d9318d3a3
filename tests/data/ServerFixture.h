#pragma once

// The MariaDB server the test runner starts (scripts/test-servers/mariadb-start): a database of
// this test's own on it, dropped again at the end.

#include "TestSupport.h"

#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace rolvek::test {

struct MariaDbServer
{
    QString socket = qEnvironmentVariable("ROLVEK_MARIADB_SOCKET");
    QString driver = qEnvironmentVariable("ROLVEK_MARIADB_DRIVER");
    QString user = qEnvironmentVariable("ROLVEK_MARIADB_USER");
    QString password = qEnvironmentVariable("ROLVEK_MARIADB_PASSWORD");
    QString database = qEnvironmentVariable("ROLVEK_MARIADB_DATABASE");

    bool isKnown() const { return !socket.isEmpty() && !driver.isEmpty(); }

    // As the server's administrator, into one database (none: the server itself).
    QString rootConnection(const QString& db = {}) const
    {
        return "DRIVER={" + driver + "};SERVER=localhost;SOCKET=" + socket + (db.isEmpty() ? "" : ";DATABASE=" + db) +
               ";UID=root;PWD=;";
    }
};

// Runs the server's own client, as a user does, with the statements given on its input (or the
// file's); false, with its complaint logged, when it fails.
inline bool runMariaDbClient(const QStringList& arguments, const QString& statements, const QString& inputFile = {})
{
    QProcess client;
    if (!inputFile.isEmpty())
        client.setStandardInputFile(inputFile);
    client.start("mariadb", QStringList{"--no-defaults"} + arguments);
    if (inputFile.isEmpty()) {
        client.write(statements.toUtf8());
        client.closeWriteChannel();
    }
    const bool done =
        client.waitForFinished(60000) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    if (!done)
        qWarning("mariadb: %s", client.readAllStandardError().constData());
    return done;
}

// A database of the test's own, made at the start and dropped at the end.
class OwnDatabase
{
public:
    explicit OwnDatabase(const QString& stem)
        : m_name(QString("%1_%2").arg(stem).arg(QCoreApplication::applicationPid()))
    {
        if (!m_server.isKnown())
            return;
        m_admin.Open(m_server.rootConnection());
        m_admin.Execute("DROP DATABASE IF EXISTS " + m_name);
        m_admin.Execute("CREATE DATABASE " + m_name + " CHARACTER SET utf8mb4");
        m_connection.Open(m_server.rootConnection(m_name));
    }
    ~OwnDatabase()
    {
        try {
            m_connection.Close();
            if (m_admin.isOpen())
                m_admin.Execute("DROP DATABASE IF EXISTS " + m_name);
        } catch (...) {
        }
    }
    OwnDatabase(const OwnDatabase&) = delete;
    OwnDatabase& operator=(const OwnDatabase&) = delete;

    const MariaDbServer& server() const { return m_server; }
    Connection& connection() { return m_connection; }
    QString name() const { return m_name; }

private:
    MariaDbServer m_server;
    QString m_name;
    Connection m_admin;
    Connection m_connection;
};

// A MariaDB server of the test's own, started by the runner's script in a folder of its own, which
// the test stops and starts again as an outage does without disturbing the server other tests share.
class PrivateMariaDbServer
{
public:
    PrivateMariaDbServer() : m_scratch(QDir::tempPath() + "/rolvek-server-XXXXXX") { m_started = start(); }
    ~PrivateMariaDbServer() { stop(); }
    PrivateMariaDbServer(const PrivateMariaDbServer&) = delete;
    PrivateMariaDbServer& operator=(const PrivateMariaDbServer&) = delete;

    bool isStarted() const { return m_started; }
    const MariaDbServer& server() const { return m_server; }
    QString folder() const { return m_scratch.path(); }

    // Starts the server, again on the same data after stop(); false when it did not come up.
    bool start()
    {
        if (m_running)
            return true;
        QProcess script;
        script.start(sourceDir() + "/scripts/test-servers/mariadb-start", {m_scratch.path()});
        if (!script.waitForFinished(120000) || script.exitCode() != 0) {
            qWarning("mariadb-start: %s", script.readAllStandardError().constData());
            return false;
        }
        for (const QString& line : QString::fromLocal8Bit(script.readAllStandardOutput()).split('\n')) {
            const QString pair = line.section("export ", 1);
            const QString key = pair.section('=', 0, 0);
            QString value = pair.section('=', 1);
            if (value.startsWith('\'') && value.endsWith('\''))
                value = value.mid(1, value.size() - 2);
            if (key == "ROLVEK_MARIADB_SOCKET")
                m_server.socket = value;
            else if (key == "ROLVEK_MARIADB_DATABASE")
                m_server.database = value;
            else if (key == "ROLVEK_MARIADB_USER")
                m_server.user = value;
            else if (key == "ROLVEK_MARIADB_PASSWORD")
                m_server.password = value;
        }
        m_running = m_server.isKnown();
        return m_running;
    }
    void stop()
    {
        QProcess::execute(sourceDir() + "/scripts/test-servers/mariadb-stop", {m_scratch.path()});
        m_running = false;
    }
    // The server stops answering and keeps its connections, as behind a dropped network; it
    // answers again on resume().
    bool pause() { return signal(SIGSTOP) && everyThreadStopped(); }
    bool resume() { return signal(SIGCONT); }
    // The server killed (kill -9) with its connections, as a crash ends it; start() starts it again.
    bool kill()
    {
        const pid_t pid = serverPid();
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
            return false;
        QElapsedTimer clock;
        clock.start();
        while (::kill(pid, 0) == 0 && clock.elapsed() < 10000)
            QThread::msleep(5);
        m_running = false;
        return true;
    }

    // The database of the server as its own user reaches it.
    QString userConnection() const
    {
        return "DRIVER={" + m_server.driver + "};SERVER=localhost;SOCKET=" + m_server.socket +
               ";DATABASE=" + m_server.database + ";UID=" + m_server.user + ";PWD=" + m_server.password + ";";
    }

private:
    pid_t serverPid() const
    {
        QFile file(m_scratch.path() + "/mariadb/pid");
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return pid_t(file.readAll().trimmed().toLongLong());
    }
    bool signal(int number) const
    {
        const pid_t pid = serverPid();
        return pid > 0 && ::kill(pid, number) == 0;
    }
    // A stop signal reaches each of the server's threads as it next runs: until all have stopped, a
    // statement sent at once may still be answered.
    bool everyThreadStopped() const
    {
        const QString tasks = QString("/proc/%1/task").arg(serverPid());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            bool all = true;
            for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile stat(tasks + "/" + task + "/stat");
                if (!stat.open(QIODevice::ReadOnly))
                    continue; // a thread that ended meanwhile
                const QByteArray line = stat.readAll();
                const qsizetype close = line.lastIndexOf(')');
                const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
                all = all && (state == 'T' || state == 't');
            }
            if (all)
                return true;
            QThread::msleep(2);
        }
        return false;
    }

    QTemporaryDir m_scratch;
    MariaDbServer m_server;
    bool m_started = false;
    bool m_running = false;
};

} // namespace rolvek::test

// A test that needs the server fails when the runner did not start it.
#define REQUIRE_MARIADB(server)                                                                                        \
    do {                                                                                                               \
        if (!(server).isKnown())                                                                                       \
            QFAIL("No MariaDB server: run the tests through scripts/run-tests (scripts/test-servers/mariadb-start)");  \
    } while (false)
