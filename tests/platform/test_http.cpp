#include "TestSupport.h"

#include "platform/Http.h"
#include "test_http_server.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace rolvek;
using test::Route;
using test::TestServer;

namespace {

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
        QTest::newRow("found") << 200 << QByteArray("4.03.0010\tpage.html") << true;
        QTest::newRow("found, empty") << 200 << QByteArray() << true;
        QTest::newRow("not found") << 404 << QByteArray("Page Not Found") << false;
        QTest::newRow("server error") << 500 << QByteArray("oops") << false;
    }
    void get()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        TestServer server;
        server.routes["/v.txt"] = Route{status, body, {}, false, -1};
        const Http::Response r = Http::get(server.url("/v.txt"), 5000);
        QCOMPARE(r.status, status);
        QVERIFY(r.answered());
        QCOMPARE(r.ok(), ok);
        QCOMPARE(r.body, body);
    }

    void followsRedirect()
    {
        TestServer server;
        server.routes["/old"] = Route{302, {}, "Location: /new\r\n", false, -1};
        server.routes["/new"] = Route{200, "moved", {}, false, -1};
        const Http::Response r = Http::get(server.url("/old"), 5000);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("moved"));
        QVERIFY(r.url.endsWith("/new"));
    }

    void noConnection()
    {
        quint16 port = 0;
        {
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
        server.routes["/slow"] = Route{200, {}, {}, true, -1};
        QElapsedTimer clock;
        clock.start();
        const Http::Response r = Http::get(server.url("/slow"), 300);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.error.contains("No answer"), qPrintable(r.error));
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
        QVERIFY(r.body.isEmpty());
        QCOMPARE(test::fileBytes(path), body);
    }

    // A failed download leaves whatever stood at the path, and no half-written file.
    void failedDownloadKeepsFile_data()
    {
        QTest::addColumn<Route>("route");
        QTest::newRow("404") << Route{404, "Not Found", {}, false, -1};
        QTest::newRow("cut off") << Route{200, "only part", {}, false, 100000};
        QTest::newRow("no answer") << Route{200, {}, {}, true, -1};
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
        const Http::Response r = Http::download(server.url("/f"), path, 500);
        QVERIFY(!r.ok());
        QCOMPARE(test::fileBytes(path), QByteArray("earlier copy"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ReadMe.txt"});
    }

    void downloadIntoMissingFolder()
    {
        TestServer server;
        server.routes["/f"] = Route{200, "x", {}, false, -1};
        QTemporaryDir dir;
        const Http::Response r = Http::download(server.url("/f"), dir.filePath("no/such/folder/f"), 2000);
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        QVERIFY(server.requested.isEmpty());
    }

    void secureAlternative_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("secure");
        QTest::newRow("site") << "http://www.rolvek.example/ROLVEK/version.txt"
                              << "https://www.rolvek.example/ROLVEK/version.txt";
        QTest::newRow("port 80") << "http://www.rolvek.example:80/a"
                                 << "https://www.rolvek.example/a";
        QTest::newRow("other port") << "http://www.rolvek.example:8080/a"
                                    << "https://www.rolvek.example:8080/a";
        QTest::newRow("already https") << "https://www.rolvek.example/a"
                                       << "";
        QTest::newRow("loopback") << "http://127.0.0.1:8080/a"
                                  << "";
        QTest::newRow("localhost") << "http://localhost/a"
                                   << "";
        QTest::newRow("loopback v6") << "http://[::1]:8080/a"
                                     << "";
        QTest::newRow("ftp") << "ftp://www.rolvek.example/a"
                             << "";
    }
    void secureAlternative()
    {
        QFETCH(QString, url);
        QFETCH(QString, secure);
        QCOMPARE(Http::secureAlternative(url), secure);
    }
};

QTEST_GUILESS_MAIN(TestHttp)
#include "test_http.moc"
