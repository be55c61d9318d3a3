#pragma once

#include <QByteArray>
#include <QString>

namespace rolvek {

// Web requests that block the caller until the answer, an error or the time-out.
namespace Http {

constexpr int DefaultTimeoutMs = 20000; // without any data arriving

// How much an answer may bring, and how long the whole of it may take however steadily it comes
// (the secure attempt and any plain one after it together).
struct Limits
{
    qint64 maxBytes;
    int totalMs;
};
// Text answers (a version file, instructions) and downloaded files.
inline constexpr Limits TextLimits{64 * 1024, 60000};
inline constexpr Limits FileLimits{256LL * 1024 * 1024, 2 * 60000};

// The limit that stopped an answer.
enum class Limit { None, Size, Time };

struct Response
{
    int status = 0;       // the HTTP status; 0 when no answer came
    QByteArray body;      // empty for a download, whose body went to the file
    QString error;        // why no answer came, or why the download was not kept
    QString url;          // the address that answered (after any https upgrade or redirect)
    int networkError = 0; // QNetworkReply::NetworkError of a failed request, 0 when none
    bool cut = false;     // stopped at a limit: too large or too long
    Limit stoppedBy = Limit::None;

    bool answered() const { return status > 0; }
    bool ok() const { return status >= 200 && status < 300 && error.isEmpty(); }
};

// Fetches an address. An http address of another machine is tried as https first and fetched
// as given only when that machine refuses the https port; a failed secure connection (a bad
// certificate, another host's) is final. An answer past the limits is stopped and not kept.
Response get(const QString& url, int timeoutMs = DefaultTimeoutMs, Limits limits = TextLimits);

// Downloads an address into a file through SafeFile: the file is written only when the whole body
// of a successful answer arrived within the limits; otherwise whatever stood at the path stays as
// it was and no part of the answer is left on disk.
Response download(const QString& url, const QString& path, int timeoutMs = DefaultTimeoutMs,
                  Limits limits = FileLimits);

// The https form of an http address whose host is not this machine; empty when none applies.
QString secureAlternative(const QString& url);

} // namespace Http

} // namespace rolvek
