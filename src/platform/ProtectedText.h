#pragma once

#include <QString>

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

Status store(const QString& key, const QString& text);
ReadResult read(const QString& key);
Status remove(const QString& key);

// How long one keychain call may take, in milliseconds.
int timeoutMs();
void setTimeoutMs(int ms);

} // namespace ProtectedText

} // namespace rolvek
