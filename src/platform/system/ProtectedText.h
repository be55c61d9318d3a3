#pragma once

#include <QString>

#include <functional>

namespace rolvek {

// Secrets kept for the user in the desktop's keychain (the Secret Service), never in a file.
// Every call waits for the keychain at most timeoutMs(): a service that is on the bus but
// does not answer counts as no keychain.
namespace ProtectedText {

enum class Status {
    Ok,
    NotFound,   // the keychain answered and holds nothing under the key
    NoKeychain, // no keychain answered, or it refused
};

struct ReadResult
{
    Status status = Status::NoKeychain;
    QString text;
};

// A keychain that has not answered within timeoutMs() may be waiting for the user, asking for its
// own password first: `waitLonger`, when given, is asked then whether to wait for it once more (true:
// up to half a minute, as the user has just answered it), as often as it answers so, or to count
// it as no keychain.
Status store(const QString& key, const QString& text, const std::function<bool()>& waitLonger = {});
ReadResult read(const QString& key);
Status remove(const QString& key);

// How long one keychain call may take, in milliseconds.
int timeoutMs();
void setTimeoutMs(int ms);

} // namespace ProtectedText

} // namespace rolvek
