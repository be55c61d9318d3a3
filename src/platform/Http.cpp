#include "platform/Http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace rolvek::Http {

namespace {

QNetworkRequest makeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // The newest copy from the server, never one from a cache on the way.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName().toUtf8());
    return request;
}

int statusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// One request, run to its end in a local event loop that leaves the user's input waiting.
// The time-out counts from the last data that arrived, so a slow but steady download goes on.
// `sink` receives the body as it arrives once the answer is known to be a success.
Response run(const QString& address, int timeoutMs, QSaveFile* sink)
{
    Response result;
    result.url = address;
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty()) {
        result.error = QStringLiteral("Invalid address: %1").arg(address);
        return result;
    }
    if (!QCoreApplication::instance()) {
        result.error = QStringLiteral("No application object for network requests");
        return result;
    }
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(makeRequest(url)));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool sinkFailed = false;
    auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        if (!sink)
            result.body += chunk;
        else if (isSuccess(statusOf(reply.get())) && !sinkFailed && sink->write(chunk) != chunk.size())
            sinkFailed = true;
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        timer.start(timeoutMs);
        drain();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (reply->isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    drain();

    result.status = statusOf(reply.get());
    result.url = reply->url().toString();
    result.networkError = timedOut ? int(QNetworkReply::TimeoutError) : int(reply->error());
    const bool httpError = result.status >= 400 && result.status < 600;
    if (timedOut)
        result.error = QStringLiteral("No answer within %1 ms").arg(timeoutMs);
    else if (reply->error() != QNetworkReply::NoError && !httpError)
        result.error = reply->errorString();
    else if (sinkFailed)
        result.error = sink->errorString();
    if (timedOut || (!result.error.isEmpty() && !sinkFailed))
        result.status = 0;
    return result;
}

// The machine answered but would not talk https; one that cannot be reached at all is not asked twice.
bool refusedSecure(int error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// Tries the secure form first; the address as given only when the machine refuses it.
Response runPreferringHttps(const QString& address, int timeoutMs, QSaveFile* sink)
{
    const QString secure = secureAlternative(address);
    if (!secure.isEmpty()) {
        Response r = run(secure, timeoutMs, sink);
        // Part of a body already in the file: starting again over plain http would mix two answers.
        if (r.answered() || (sink && sink->pos() > 0) || !refusedSecure(r.networkError))
            return r;
    }
    return run(address, timeoutMs, sink);
}

} // namespace

QString secureAlternative(const QString& address)
{
    const QUrl url(address);
    if (url.scheme().compare("http", Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return {};
    const QString host = url.host();
    const QHostAddress ip(host);
    if (host.compare("localhost", Qt::CaseInsensitive) == 0 || (!ip.isNull() && ip.isLoopback()))
        return {};
    QUrl secure = url;
    secure.setScheme("https");
    if (url.port() == 80)
        secure.setPort(-1);
    return secure.toString();
}

Response get(const QString& url, int timeoutMs)
{
    return runPreferringHttps(url, timeoutMs, nullptr);
}

Response download(const QString& url, const QString& path, int timeoutMs)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Response r;
        r.url = url;
        r.error = file.errorString();
        return r;
    }
    // A failed secure attempt wrote nothing, so both attempts can share the one file.
    Response r = runPreferringHttps(url, timeoutMs, &file);
    if (r.ok() && !file.commit())
        r.error = file.errorString();
    return r;
}

} // namespace rolvek::Http
