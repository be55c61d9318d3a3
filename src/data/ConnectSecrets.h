#pragma once

#include <QString>

namespace rolvek {

// The settings record keeps a connection string with its passwords replaced by references: a
// password goes to the desktop's keyring, the installation's default database password stays
// an installation setting. Where no keychain answers, the password is not stored and the user
// is told, once a run, that it will be asked for again.
QString protectConnectString(const QString& connectString);
// The stored form with its passwords put back; a string stored with its passwords in clear
// comes back as it is. A password the keychain cannot give back comes back empty.
QString restoreConnectString(const QString& stored);
// True for a restored connection string whose password no keyring kept: the user is asked for it
// rather than the server tried without it.
bool storedPasswordWasNotKept(const QString& connectString);
// Forgets that the keychain refused a password in this run (a test's new run): it is tried again.
void forgetKeychainRefusal();

} // namespace rolvek
