/*
 * Puts Http::get and Http::download through good, failing and endless answers from servers on this
 * machine, and checks the reported status, body and error and the files left behind. Most tests
 * set a Route on a fresh TestServer first and then make one blocking request, during which the
 * server answers from the test's event loop. The certificate test needs a server of its own that
 * accepts TLS and plain HTTP on one port and counts each kind. Paths of the `_data` slots and
 * their partners meet in QFETCH, once per row.
 */
#include "SmallDisk.h"
#include "TestSupport.h"

#include "platform/net/Http.h"
#include "test_http_server.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace rolvek;
using test::Route;
using test::TestServer;

namespace {

// A server on this machine's network address that speaks TLS with a self-signed certificate of
// another host to whoever starts a handshake, and plain HTTP to anyone else.
class TlsOrPlainServer : public QTcpServer
{
public:
    // Listens on every interface because the client comes in by the network address, not by
    // loopback. Port 0 lets the system choose a free port, which the test reads back with
    // serverPort().
    TlsOrPlainServer(const QSslCertificate& certificate, const QSslKey& key) : m_certificate(certificate), m_key(key)
    {
        QVERIFY2(listen(QHostAddress::Any, 0), qPrintable(errorString()));
    }
    // Counts plain requests whose head has ended with a blank line, not mere connections.
    int plainRequests = 0;
    // Counts connections that open with a TLS handshake, whether or not the handshake succeeds.
    int secureAttempts = 0;

protected:
    // Takes the raw descriptor before any socket object exists, so that the kind of socket can be
    // chosen by what the client sends first.
    void incomingConnection(qintptr handle) override
    {
        // The first byte tells: 0x16 opens a TLS handshake. The client runs in its own thread.
        pollfd wait{int(handle), POLLIN, 0};
        char first = 0;
        // MSG_PEEK leaves the byte in the kernel's buffer, so the socket made below still reads
        // the stream from its start. A client that sends nothing for 3 seconds or hangs up fails
        // this check, and the descriptor is closed by hand because no socket owns it yet.
        if (::poll(&wait, 1, 3000) != 1 || ::recv(int(handle), &first, 1, MSG_PEEK) != 1) {
            ::close(int(handle));
            return;
        }
        // A plain request starts with a letter, such as 'G' (0x47) of GET, and so falls through to
        // the QTcpSocket branch.
        if (first == 0x16) {
            ++secureAttempts;
            auto* socket = new QSslSocket(this);
            socket->setSocketDescriptor(handle);
            socket->setLocalCertificate(m_certificate);
            socket->setPrivateKey(m_key);
            // The certificate and key must be set before this call, since the handshake presents
            // them.
            socket->startServerEncryption();
            return;
        }
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            ++plainRequests;
            // A complete, successful answer: Content-Length 5 matches "plain". A client that fell
            // back to plain HTTP would therefore get a good response, and the test would notice.
            socket->write("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nplain");
            socket->disconnectFromHost();
        });
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// This machine's own address on its network: an address the program tries https for first.
QString networkAddress()
{
    // The first IPv4 address that is neither loopback nor link-local wins. With none, the result
    // is empty and the caller fails its test.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
            return a.toString();
    return {};
}

// The numbers 0 to 39999, each with a comma, make 228890 bytes: 20 + 270 + 3600 + 45000 + 180000
// for one to five digits. As the text does not repeat itself block by block, a lost or swapped
// piece shows up in a comparison.
QByteArray bigBody()
{
    QByteArray body;
    for (int i = 0; i < 40000; ++i)
        body += QByteArray::number(i) + ',';
    return body;
}

} // namespace

class TestHttp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void get_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        // clang-format off
        QTest::newRow("found") << 200 << QByteArray("4.03.0010\tpage.html") << true;
        // An empty body is still a success: ok() must go by the status and not by whether bytes
        // arrived.
        QTest::newRow("found, empty") << 200 << QByteArray() << true;
        QTest::newRow("not found") << 404 << QByteArray("Page Not Found") << false;
        QTest::newRow("server error") << 500 << QByteArray("oops") << false;
        // clang-format on
    }
    void get()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        TestServer server;
        // The -1 leaves promisedLength unset, so the server states the body's true size as
        // Content-Length.
        server.routes["/v.txt"] = Route{status, body, {}, false, -1};
        const Http::Response r = Http::get(server.url("/v.txt"), 5000);
        QCOMPARE(r.status, status);
        // Expected in all four rows: a 404 or 500 is an answer too, and only ok() tells them from
        // a 200.
        QVERIFY(r.answered());
        QCOMPARE(r.ok(), ok);
        QCOMPARE(r.body, body);
    }

    void followsRedirect()
    {
        TestServer server;
        // The server pastes extra headers in as they stand, so the line must bring its own CR LF.
        // Without it the blank line that ends the head would be missing.
        server.routes["/old"] = Route{302, {}, "Location: /new\r\n", false, -1};
        server.routes["/new"] = Route{200, "moved", {}, false, -1};
        const Http::Response r = Http::get(server.url("/old"), 5000);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("moved"));
        // The response carries the address finally reached, not the one asked for.
        QVERIFY(r.url.endsWith("/new"));
    }

    void noConnection()
    {
        quint16 port = 0;
        {
            // The probe borrows a free port from the system and gives it back at the end of the
            // block, so that the request below finds nobody listening there.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        const Http::Response r = Http::get(QStringLiteral("http://127.0.0.1:%1/version.txt").arg(port), 5000);
        QCOMPARE(r.status, 0);
        QVERIFY(!r.answered());
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.body.isEmpty());
    }

    void timesOut()
    {
        TestServer server;
        // The silent route takes the request and never replies, which leaves the 300 ms timeout as
        // the way out.
        server.routes["/slow"] = Route{200, {}, {}, true, -1};
        QElapsedTimer clock;
        clock.start();
        const Http::Response r = Http::get(server.url("/slow"), 300);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.error.contains("No answer"), qPrintable(r.error));
        // The bound is far above 300 ms to allow for a busy machine, yet still catches a timeout
        // that is not applied.
        QVERIFY(clock.elapsed() < 4000);
    }

    void invalidAddress()
    {
        const Http::Response r = Http::get("not a url", 1000);
        QVERIFY(!r.answered());
        QVERIFY(!r.error.isEmpty());
    }

    void downloadWritesWholeFile()
    {
        TestServer server;
        const QByteArray body = bigBody();
        server.routes["/Update.zip"] = Route{200, body, {}, false, -1};
        QTemporaryDir dir;
        const QString path = dir.filePath("Update.zip");
        const Http::Response r = Http::download(server.url("/Update.zip"), path, 5000);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The bytes of a download go to the file alone; the response does not hold a second copy.
        QVERIFY(r.body.isEmpty());
        QCOMPARE(test::fileBytes(path), body);
    }

    // A failed download leaves whatever stood at the path, and no half-written file.
    void failedDownloadKeepsFile_data()
    {
        QTest::addColumn<Route>("route");
        // clang-format off
        QTest::newRow("404") << Route{404, "Not Found", {}, false, -1};
        // Nine bytes arrive where 100000 were promised. The status is 200, so the failure has to
        // come from the missing length.
        QTest::newRow("cut off") << Route{200, "only part", {}, false, 100000};
        QTest::newRow("no answer") << Route{200, {}, {}, true, -1};
        // clang-format on
    }
    void failedDownloadKeepsFile()
    {
        QFETCH(Route, route);
        TestServer server;
        server.routes["/f"] = route;
        QTemporaryDir dir;
        const QString path = dir.filePath("ReadMe.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier copy");
        }
        // The short timeout keeps the row without an answer from holding up the run.
        const Http::Response r = Http::download(server.url("/f"), path, 500);
        QVERIFY(!r.ok());
        QCOMPARE(test::fileBytes(path), QByteArray("earlier copy"));
        // Hidden files are listed as well, so a leftover temporary file with a leading dot would
        // be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ReadMe.txt"});
    }

    // A download onto a full disk is no download: the earlier copy stays byte for byte.
    void fullDiskKeepsFile_data() { test::SmallDisk::addRoomRows(); }
    void fullDiskKeepsFile()
    {
        test::SmallDisk disk{test::SmallDisk::rowKind()};
        QVERIFY2(disk.isValid(), test::SmallDisk::NotReady);
        TestServer server;
        const QByteArray body = bigBody();
        server.routes["/Update.zip"] = Route{200, body, {}, false, -1};
        const QString path = disk.file("Update.zip");
        // The earlier copy has to be in place before the free room is cut down, or there might be
        // no space to write it.
        test::writeFile(path, "earlier copy");
        const qint64 room = disk.rowRoomFor(body.size());
        disk.leaveFree(room);
        const Http::Response r = Http::download(server.url("/Update.zip"), path, 5000);
        disk.lift();
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Update.zip"});
        // The row's room decides the outcome: with space for all 228890 bytes the download must
        // replace the file, with less it must fail and leave the old one.
        if (room >= body.size()) {
            QVERIFY2(r.ok(), qPrintable(r.error));
            QCOMPARE(test::fileBytes(path), body);
            return;
        }
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains("No space left on device"), qPrintable(r.error));
        QCOMPARE(test::fileBytes(path), QByteArray("earlier copy"));
    }

    // An endless or oversized answer is stopped at its limit, and nothing of it is kept; one that
    // trickles in is stopped at its whole time.
    void answersPastTheLimitsAreStopped_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<Route>("route");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<QString>("error");
        // One byte past the limit for text. The expected messages put that limit at 65536, so this
        // body has 65537 bytes.
        const QByteArray tooLong(Http::TextLimits.maxBytes + 1, 'x');
        // clang-format off
        QTest::newRow("endless text")        << false << Route{200, {}, {}, false, -1, 65536, 0} << Http::TextLimits.maxBytes << Http::TextLimits.totalMs << "The answer is larger than 65536 bytes";
        QTest::newRow("text one byte over")  << false << Route{200, tooLong, {}, false, -1}      << Http::TextLimits.maxBytes << Http::TextLimits.totalMs << "The answer is larger than 65536 bytes";
        // The limit of 1 << 20 is 1048576 bytes: sixteen chunks of 65536 fill it exactly and the
        // next one goes over. The 60 seconds allowed keep the time limit out of this row.
        QTest::newRow("endless file")        << true  << Route{200, {}, {}, false, -1, 65536, 0} << qint64(1 << 20)           << 60000                    << "The answer is larger than 1048576 bytes";
        // One byte every 20 ms makes about 20 bytes in 400 ms, far below the size limit, so only
        // the total time can stop it. The pauses are also far shorter than the 5000 ms timeout
        // passed to the request.
        QTest::newRow("trickling text")      << false << Route{200, {}, {}, false, -1, 1, 20}    << Http::TextLimits.maxBytes << 400                      << "The answer took longer than 400 ms";
        QTest::newRow("trickling file")      << true  << Route{200, {}, {}, false, -1, 1, 20}    << qint64(1 << 20)           << 400                      << "The answer took longer than 400 ms";
        // clang-format on
    }
    void answersPastTheLimitsAreStopped()
    {
        QFETCH(bool, download);
        QFETCH(Route, route);
        QFETCH(qint64, maxBytes);
        QFETCH(int, totalMs);
        QFETCH(QString, error);
        TestServer server;
        server.routes["/f"] = route;
        QTemporaryDir dir;
        const Http::Limits limits{maxBytes, totalMs};
        const Http::Response r = download ? Http::download(server.url("/f"), dir.filePath("Update.zip"), 5000, limits)
                                          : Http::get(server.url("/f"), 5000, limits);
        QVERIFY(!r.ok());
        QVERIFY(r.cut);
        // The expected limit is read off the expected message: "larger" stands for Size, any other
        // text for Time.
        QCOMPARE(r.stoppedBy, error.contains("larger") ? Http::Limit::Size : Http::Limit::Time);
        QCOMPARE(r.error, error);
        QVERIFY(r.body.isEmpty());
        // Lists folders, hidden and system entries too, so that nothing at all may remain. The
        // text rows do not write to this folder and pass here trivially.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A certificate that does not verify (self-signed, another host's) ends the request: the address
    // is never asked again in the clear.
    void secureFailureIsFinal()
    {
        const QString host = networkAddress();
        if (host.isEmpty())
            QFAIL("This machine has no network address to serve https on.");
        QTemporaryDir dir;
        QProcess openssl;
        // Makes a self-signed certificate for a host name other than the one asked for. With
        // -nodes the key is stored without a passphrase, so QSslKey can read it without being
        // given one.
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=wrong.example",
                       "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        QFile keyFile(dir.filePath("key.pem"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QSslKey key(&keyFile, QSsl::Rsa);
        const QList<QSslCertificate> certificate = QSslCertificate::fromPath(dir.filePath("cert.pem"));
        QVERIFY(!key.isNull() && certificate.size() == 1);
        TlsOrPlainServer server(certificate[0], key);

        // The address says http with an explicit port. The secure try and any plain one would both
        // arrive at this single port, which is why the server sorts connections by their first
        // byte.
        const QString address = QStringLiteral("http://%1:%2/v.txt").arg(host).arg(server.serverPort());
        const Http::Response r = Http::get(address, 5000);
        // Proves that https was really tried; without it, a count of zero plain requests could
        // also mean that nothing had connected.
        QVERIFY(server.secureAttempts >= 1);
        QCOMPARE(server.plainRequests, 0);
        QVERIFY(!r.ok());
        QVERIFY(!r.answered());
        QVERIFY(r.body.isEmpty());
        QVERIFY2(!r.error.isEmpty(), "the failed handshake is reported");
    }

    void downloadIntoMissingFolder()
    {
        TestServer server;
        server.routes["/f"] = Route{200, "x", {}, false, -1};
        QTemporaryDir dir;
        const Http::Response r = Http::download(server.url("/f"), dir.filePath("no/such/folder/f"), 2000);
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        // The server saw no request, so the unusable target must be noticed before anything is
        // sent.
        QVERIFY(server.requested.isEmpty());
    }

    void secureAlternative_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("secure");
        // clang-format off
        QTest::newRow("site") << "http://www.rolvek.example/ROLVEK/version.txt" << "https://www.rolvek.example/ROLVEK/version.txt";
        // The explicit port 80 is dropped, as it belongs to http and would be wrong for https; the
        // 8080 of the next row is kept.
        QTest::newRow("port 80") << "http://www.rolvek.example:80/a" << "https://www.rolvek.example/a";
        QTest::newRow("other port") << "http://www.rolvek.example:8080/a" << "https://www.rolvek.example:8080/a";
        QTest::newRow("already https") << "https://www.rolvek.example/a" << "";
        QTest::newRow("loopback") << "http://127.0.0.1:8080/a" << "";
        QTest::newRow("localhost") << "http://localhost/a" << "";
        QTest::newRow("loopback v6") << "http://[::1]:8080/a" << "";
        QTest::newRow("ftp") << "ftp://www.rolvek.example/a" << "";
        // clang-format on
    }
    void secureAlternative()
    {
        QFETCH(QString, url);
        QFETCH(QString, secure);
        QCOMPARE(Http::secureAlternative(url), secure);
    }
};

// Runs the slots under a QCoreApplication, which gives the sockets an event loop without needing a
// display. The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHttp)
#include "test_http.moc"
