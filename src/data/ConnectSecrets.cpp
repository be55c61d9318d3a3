#include "data/ConnectSecrets.h"

#include "common/RunLog.h"
#include "data/ConnectString.h"
#include "data/modOpenControlDB.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/ProtectedText.h"
#include "platform/db/ConnectionString.h"

#include <QRegularExpression>

namespace rolvek {

namespace {

const QString KeychainReference = QStringLiteral("@rolvek-keychain@");
const QString InstallationReference = QStringLiteral("@rolvek-installation@");
// Stands where a password was that no keyring took: the next start asks for it instead of trying
// the server without it.
const QString NotKeptReference = QStringLiteral("@rolvek-not-kept@");

// The keychain did not take a password in this run and the user was told so: the run stores none
// after it, so what the user was told stays true.
bool g_keychainRefused = false;
// The connection strings restored in this run that lack a password no keyring kept.
QStringList g_lackingPassword;

// One keychain entry per control database and key.
QString secretName(const QString& key)
{
    return settings().ControlDbPath + "|dbConnect|" + key;
}

// The value as it stands in the text of a connection string of that form.
QString rawValue(const QString& connectString, const QString& key, const QString& value)
{
    if (isOdbcConnectString(connectString))
        return odbcValue(value);
    return buildOleDbConnectionString(ConnectionPairs{ConnectionPair(key, value)}).mid(key.size() + 1);
}

// The key's value replaced, the rest of the text as it stands.
QString withValue(const QString& connectString, const QString& key, const QString& oldValue, const QString& newValue)
{
    const QString newRaw = rawValue(connectString, key, newValue);
    for (const QString& raw : {rawValue(connectString, key, oldValue), oldValue}) {
        const QRegularExpression pair("(^|;)(\\s*" + QRegularExpression::escape(key) + "\\s*=\\s*)" +
                                          QRegularExpression::escape(raw) + "\\s*(?=;|$)",
                                      QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = pair.match(connectString);
        if (m.hasMatch())
            return connectString.left(m.capturedEnd(2)) + newRaw + connectString.mid(m.capturedEnd());
    }
    // Written in a form of its own: rebuild it in the regular form.
    ConnectionPairs pairs = parseConnectionString(connectString);
    for (auto& p : pairs) {
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            p.second = newValue;
    }
    return isOdbcConnectString(connectString) ? buildOdbcConnectionString(pairs) : buildOleDbConnectionString(pairs);
}

void tellNoKeychain()
{
    g_keychainRefused = true;
    WriteLog("No keychain answered; the database password was not stored");
    MsgBox("The desktop's keyring did not answer, so the database password was not stored.\r\n"
           "It will be asked for again at the next start.",
           vbInformation);
}

// The keychain may be asking for its own password before it stores one: the user says when to look again.
bool waitForKeychain()
{
    WriteLog("The keychain has not answered yet");
    return MsgBox("The desktop's keyring has not answered yet: it may be asking for its own password.\r\n"
                  "Answer it, then choose Retry.  Cancel goes on without storing the database password.",
                  vbRetryCancel | vbExclamation) == vbRetry;
}

QString reference(const QString& key, const QString& password)
{
    if (!settings().DefaultDbPassword.isEmpty() && password == settings().DefaultDbPassword)
        return InstallationReference;
    if (g_keychainRefused)
        return NotKeptReference;
    bool waited = false;
    const auto waitLonger = [&waited] {
        waited = true;
        return waitForKeychain();
    };
    if (ProtectedText::store(secretName(key), password, waitLonger) == ProtectedText::Status::Ok) {
        // Told after the question, so the user knows how the wait ended.
        if (waited)
            MsgBox("The database password was stored in the desktop's keyring.", vbInformation);
        return KeychainReference;
    }
    tellNoKeychain();
    return NotKeptReference;
}

QString secret(const QString& key, const QString& ref)
{
    if (ref == InstallationReference)
        return settings().DefaultDbPassword;
    if (ref == NotKeptReference)
        return {};
    const ProtectedText::ReadResult read = ProtectedText::read(secretName(key));
    if (read.status != ProtectedText::Status::Ok)
        WriteLog("The stored database password could not be read from the keychain");
    return read.text;
}

bool isReference(const QString& value)
{
    return value == KeychainReference || value == InstallationReference || value == NotKeptReference;
}

} // namespace

QString protectConnectString(const QString& connectString)
{
    QString stored = connectString;
    for (const QString& key : PasswordKeys) {
        const QString password = ParseDBConnect(stored, key);
        if (!password.isEmpty() && !isReference(password))
            stored = withValue(stored, key, password, reference(key, password));
    }
    return stored;
}

void forgetKeychainRefusal()
{
    g_keychainRefused = false;
}

bool storedPasswordWasNotKept(const QString& connectString)
{
    return !connectString.isEmpty() && g_lackingPassword.contains(connectString);
}

QString restoreConnectString(const QString& stored)
{
    QString connectString = stored;
    bool lacking = false;
    for (const QString& key : PasswordKeys) {
        const QString ref = ParseDBConnect(connectString, key);
        lacking = lacking || ref == NotKeptReference;
        if (isReference(ref))
            connectString = withValue(connectString, key, ref, secret(key, ref));
    }
    if (lacking && !g_lackingPassword.contains(connectString))
        g_lackingPassword << connectString;
    return connectString;
}

} // namespace rolvek
