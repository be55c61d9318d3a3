#include "platform/windows/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace rolvek;

namespace {

struct stat statOf(const QString& path)
{
    struct stat st
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The environment variable as it was, back when the test ends.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const char* name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {
    }
    ~EnvironmentGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_value;
};

} // namespace

// One copy per user: its server lies where no other user can put one, and only the same user may
// hand a start over to it.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverInAFolderOfTheUsersOwn_data()
    {
        QTest::addColumn<QString>("runtime"); // "private", "open to all", "missing", "unset"
        // clang-format off
        QTest::newRow("runtime folder") << "private";
        QTest::newRow("runtime folder open to all") << "open to all";
        QTest::newRow("runtime folder missing") << "missing";
        QTest::newRow("no runtime folder") << "unset";
        // clang-format on
    }
    void serverInAFolderOfTheUsersOwn()
    {
        QFETCH(QString, runtime);
        EnvironmentGuard guard("XDG_RUNTIME_DIR");
        QTemporaryDir dir;
        if (runtime == "unset")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path() + (runtime == "missing" ? "/gone" : "")));
        if (runtime == "open to all")
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);

        SingleInstance instance("rolvek-test");
        const QString folder = QFileInfo(instance.serverName()).absolutePath();
        if (runtime == "private")
            QCOMPARE(folder, dir.path());
        else
            QVERIFY2(folder != dir.path(), qPrintable(folder));
        const struct stat st = statOf(folder);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::getuid());
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QVERIFY(instance.listen({}));
    }

    // Another user listening under the program's name in the shared temporary folder, answering as
    // an earlier copy would: this start neither hands over to it nor fails to listen.
    void squatterInTheSharedFolderIsIgnored()
    {
        EnvironmentGuard guard("XDG_RUNTIME_DIR");
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // The squatter is a program of its own, answering whoever connects.
        const QString shared = QDir::tempPath() + QStringLiteral("/rolvek-squat-%1").arg(::getuid());
        QFile::remove(shared);
        QProcess squatter;
        squatter.start("/usr/bin/python3", {"-c",
                                            "import os, socket, sys\n"
                                            "s = socket.socket(socket.AF_UNIX)\n"
                                            "s.bind(sys.argv[1])\n"
                                            "os.chmod(sys.argv[1], 0o777)\n"
                                            "s.listen(5)\n"
                                            "while True:\n"
                                            "    c, _ = s.accept()\n"
                                            "    c.recv(100)\n"
                                            "    c.sendall(b'ok\\n')\n"
                                            "    c.close()\n",
                                            shared});
        QVERIFY(squatter.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(shared), 10000);
        SingleInstance instance("rolvek-squat");
        const bool handedOver = instance.handOverToRunningInstance(2000);
        const bool listening = instance.listen({});
        squatter.kill();
        squatter.waitForFinished();
        QFile::remove(shared);
        QVERIFY(!handedOver);
        QVERIFY(listening);
    }

    // An earlier copy too busy to answer still holds its place: a later start hands over to it and
    // never takes its socket. Only a socket file nobody listens on (a crashed run's) is taken over.
    void onlyAStaleServerIsTakenOver_data()
    {
        QTest::addColumn<bool>("peerRuns");
        // clang-format off
        QTest::newRow("busy copy, never accepting") << true;
        QTest::newRow("socket left by a crashed run") << false;
        // clang-format on
    }
    void onlyAStaleServerIsTakenOver()
    {
        QFETCH(bool, peerRuns);
        EnvironmentGuard guard("XDG_RUNTIME_DIR");
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        SingleInstance instance("rolvek-busy");
        // The peer listens and then either sleeps without ever accepting, or ends leaving its file.
        QProcess peer;
        peer.start("/usr/bin/python3", {"-c",
                                        "import socket, sys, time\n"
                                        "s = socket.socket(socket.AF_UNIX)\n"
                                        "s.bind(sys.argv[1])\n"
                                        "s.listen(5)\n"
                                        "print('ready', flush=True)\n"
                                        "if sys.argv[2] == 'runs':\n"
                                        "    time.sleep(60)\n",
                                        instance.serverName(), peerRuns ? "runs" : "ends"});
        QVERIFY(peer.waitForReadyRead(10000));
        if (!peerRuns)
            QVERIFY(peer.waitForFinished(10000));
        const ino_t peerSocket = statOf(instance.serverName()).st_ino;

        const bool handedOver = instance.handOverToRunningInstance(500);
        const bool listening = instance.listen({});
        const ino_t socketAfter = statOf(instance.serverName()).st_ino;
        peer.kill();
        peer.waitForFinished();
        QCOMPARE(handedOver, peerRuns);
        QCOMPARE(listening, !peerRuns);
        if (peerRuns)
            QCOMPARE(socketAfter, peerSocket);
    }

    // A program of another user that reaches the server is turned away: nothing is raised, no answer.
    void otherUsersAreTurnedAway()
    {
        if (::getuid() != 0)
            QSKIP("Needs to run a client as another user (the tests run as root in the container).");
        EnvironmentGuard guard("XDG_RUNTIME_DIR");
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        SingleInstance instance("rolvek-peer");
        int raised = 0;
        QVERIFY(instance.listen([&] { ++raised; }));
        // Opened up for the test only, so the other user can reach the socket at all.
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(instance.serverName()).constData(), 0777) == 0);

        QProcess other;
        other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                                "import socket, sys\n"
                                "s = socket.socket(socket.AF_UNIX)\n"
                                "s.connect(sys.argv[1])\n"
                                "s.sendall(b'raise\\n')\n"
                                "s.settimeout(2)\n"
                                "try:\n"
                                "    print(s.recv(10).decode() or 'closed')\n"
                                "except Exception as e:\n"
                                "    print('no answer')\n",
                                instance.serverName()});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 10000);
        const QString answer = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
        QVERIFY2(answer == "closed" || answer == "no answer", qPrintable(answer + other.readAllStandardError()));
        QCOMPARE(raised, 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
