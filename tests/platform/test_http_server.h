#pragma once

// A loopback HTTP/1.0 server of the test's own, shared by the web tests. It answers in the test's
// event loop, which runs while a synchronous request waits: scripted answers by path, else the
// files of a folder, else 404.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace rolvek::test {

// What the server does for one path.
struct Route
{
    int status = 200;
    QByteArray body;
    QByteArray extraHeaders;
    bool silent = false;     // accept the request and never answer
    int promisedLength = -1; // a Content-Length larger than the body, then hang up
    int streamChunk = 0;     // no Content-Length: chunks of this many bytes without end
    int streamEveryMs = 0;   // the pause between two chunks of a stream
    int byteEveryMs = 0;     // the body, with its Content-Length, one byte at a time this far apart
};

class TestServer : public QTcpServer
{
public:
    explicit TestServer(const QString& root = {}) : m_root(root)
    {
        QVERIFY2(listen(QHostAddress::LocalHost, 0), qPrintable(errorString()));
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QString url(const QString& path) const { return base() + path; }

    QMap<QString, Route> routes;
    QStringList requested;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& buffer = m_buffers[socket];
            buffer += socket->readAll();
            if (!buffer.contains("\r\n\r\n"))
                return;
            const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
            const QString path = QString::fromLatin1(first.value(1));
            requested << path;
            answer(socket, routeFor(path));
        });
    }

private:
    Route routeFor(const QString& path) const
    {
        if (routes.contains(path))
            return routes.value(path);
        QFile file(m_root + path);
        if (!m_root.isEmpty() && !path.contains("..") && file.open(QIODevice::ReadOnly))
            return Route{200, file.readAll(), {}, false, -1};
        return Route{404, "<html>File Not Found</html>", {}, false, -1};
    }
    // An endless answer, as fast as the client reads it or one chunk per pause.
    void stream(QTcpSocket* socket, const Route& route)
    {
        socket->write("HTTP/1.0 " + QByteArray::number(route.status) + " X\r\n" + route.extraHeaders + "\r\n");
        const QByteArray chunk(route.streamChunk, 'x');
        auto* timer = new QTimer(socket);
        timer->setInterval(route.streamEveryMs);
        connect(timer, &QTimer::timeout, socket, [socket, chunk] {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1 << 20)
                socket->write(chunk);
        });
        timer->start();
    }
    // The whole answer, its body a byte per pause.
    void trickle(QTcpSocket* socket, const Route& route)
    {
        socket->write("HTTP/1.0 " + QByteArray::number(route.status) + " X\r\nContent-Length: " +
                      QByteArray::number(route.body.size()) + "\r\n" + route.extraHeaders + "\r\n");
        auto* timer = new QTimer(socket);
        timer->setInterval(route.byteEveryMs);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, body = route.body, sent] {
            if (socket->state() != QAbstractSocket::ConnectedState || *sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start();
    }
    void answer(QTcpSocket* socket, const Route& route)
    {
        if (route.silent)
            return;
        if (route.streamChunk > 0) {
            stream(socket, route);
            return;
        }
        if (route.byteEveryMs > 0) {
            trickle(socket, route);
            return;
        }
        const int length = route.promisedLength >= 0 ? route.promisedLength : int(route.body.size());
        QByteArray head = "HTTP/1.0 " + QByteArray::number(route.status) + " X\r\n";
        head += "Content-Length: " + QByteArray::number(length) + "\r\n" + route.extraHeaders + "\r\n";
        socket->write(head + route.body);
        socket->flush();
        socket->disconnectFromHost();
    }

    QString m_root;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace rolvek::test

Q_DECLARE_METATYPE(rolvek::test::Route)
