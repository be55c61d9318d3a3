#pragma once

#include <QString>

namespace rolvek {

// The mailto: address of a message to the support address, subject and body percent-encoded.
QString supportMailto(const QString& address, const QString& subject, const QString& body);

// Starts a message to the technical-support address in the desktop's mail program, for the user to
// complete and send. -1 when there is no support address or no mail program took it, else 0.
// An attachment cannot travel in a mailto: address; a path given is only logged.
int SendSupportEMail(const QString& subject = {}, const QString& body = {}, const QString& attachment = {});

} // namespace rolvek
