#include "platform/net/Http.h"

#include "platform/files/SafeFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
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
// The time-out counts from the last data that arrived, so a slow but steady download goes on
// until the limits' whole time. `sink` receives the body as it arrives once the answer is known
// to be a success.
Response run(const QString& address, int timeoutMs, const Limits& limits, const QDeadlineTimer& deadline,
             SafeFile* sink)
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
    QTimer idle;
    idle.setSingleShot(true);
    QTimer whole;
    whole.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    bool tooLong = false;
    bool sinkFailed = false;
    qint64 received = 0;
    auto stop = [&](bool& why) {
        why = true;
        reply->abort();
    };
    auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > limits.maxBytes) {
            if (!tooLarge)
                stop(tooLarge);
            return;
        }
        if (!sink)
            result.body += chunk;
        else if (isSuccess(statusOf(reply.get())) && !sinkFailed && sink->write(chunk) != chunk.size())
            sinkFailed = true;
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { stop(timedOut); });
    QObject::connect(&whole, &QTimer::timeout, &loop, [&] { stop(tooLong); });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        // A length announced past the limit is refused before any of it comes.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes && !tooLarge)
            stop(tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        idle.start(timeoutMs);
        drain();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(timeoutMs);
    whole.start(int(std::max<qint64>(0, deadline.remainingTime())));
    if (reply->isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    whole.stop();
    if (!tooLarge)
        drain();

    result.status = statusOf(reply.get());
    result.url = reply->url().toString();
    result.networkError = timedOut ? int(QNetworkReply::TimeoutError) : int(reply->error());
    result.cut = tooLarge || tooLong;
    result.stoppedBy = tooLarge ? Limit::Size : tooLong ? Limit::Time : Limit::None;
    const bool httpError = result.status >= 400 && result.status < 600;
    if (tooLarge)
        result.error = QStringLiteral("The answer is larger than %1 bytes").arg(limits.maxBytes);
    else if (tooLong)
        result.error = QStringLiteral("The answer took longer than %1 ms").arg(limits.totalMs);
    else if (timedOut)
        result.error = QStringLiteral("No answer within %1 ms").arg(timeoutMs);
    else if (reply->error() != QNetworkReply::NoError && !httpError)
        result.error = reply->errorString();
    else if (sinkFailed)
        result.error = sink->errorString();
    if (result.cut)
        result.body.clear();
    if (timedOut || result.cut || (!result.error.isEmpty() && !sinkFailed))
        result.status = 0;
    return result;
}

// Only a machine that refused the https port may be asked again over plain http. A secure
// connection that failed (a certificate that does not verify, another host's, a broken handshake)
// is final: asking again in the clear is what an attacker on the way would want.
bool refusedSecure(int error)
{
    return error == QNetworkReply::ConnectionRefusedError;
}

// Tries the secure form first; the address as given only when the machine refuses it.
Response runPreferringHttps(const QString& address, int timeoutMs, const Limits& limits, SafeFile* sink)
{
    const QDeadlineTimer deadline(limits.totalMs);
    const QString secure = secureAlternative(address);
    if (!secure.isEmpty()) {
        Response r = run(secure, timeoutMs, limits, deadline, sink);
        // Part of a body already in the file: starting again over plain http would mix two answers.
        if (r.answered() || (sink && sink->pos() > 0) || !refusedSecure(r.networkError))
            return r;
    }
    return run(address, timeoutMs, limits, deadline, sink);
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

Response get(const QString& url, int timeoutMs, Limits limits)
{
    return runPreferringHttps(url, timeoutMs, limits, nullptr);
}

Response download(const QString& url, const QString& path, int timeoutMs, Limits limits)
{
    SafeFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Response r;
        r.url = url;
        r.error = file.errorString();
        return r;
    }
    // A failed secure attempt wrote nothing, so both attempts can share the one file.
    Response r = runPreferringHttps(url, timeoutMs, limits, &file);
    if (r.ok() && !file.commit())
        r.error = file.errorString();
    return r;
}

} // namespace rolvek::Http
