#include "data/ConnectSecrets.h"

#include "common/Messages.h"
#include "common/RunLog.h"
#include "data/ConnectString.h"
#include "data/modOpenControlDB.h"
#include "platform/MsgBox.h"
#include "platform/ProtectedText.h"
#include "platform/db/ConnectionString.h"

#include <QRegularExpression>

namespace rolvek {

namespace {

const QString KeychainReference = QStringLiteral("@rolvek-keychain@");
const QString InstallationReference = QStringLiteral("@rolvek-installation@");

bool g_toldNoKeychain = false;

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
    if (g_toldNoKeychain)
        return;
    g_toldNoKeychain = true;
    WriteLog("No keychain answered; the database password was not stored");
    MsgBox("The desktop's keychain did not answer, so the database password was not stored.\r\n"
           "It will be asked for again at the next start.",
           vbInformation, MsgTitle);
}

QString reference(const QString& key, const QString& password)
{
    if (!settings().DefaultDbPassword.isEmpty() && password == settings().DefaultDbPassword)
        return InstallationReference;
    if (ProtectedText::store(secretName(key), password) == ProtectedText::Status::Ok)
        return KeychainReference;
    tellNoKeychain();
    return {};
}

QString secret(const QString& key, const QString& ref)
{
    if (ref == InstallationReference)
        return settings().DefaultDbPassword;
    const ProtectedText::ReadResult read = ProtectedText::read(secretName(key));
    if (read.status != ProtectedText::Status::Ok)
        WriteLog("The stored database password could not be read from the keychain");
    return read.text;
}

bool isReference(const QString& value)
{
    return value == KeychainReference || value == InstallationReference;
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

QString restoreConnectString(const QString& stored)
{
    QString connectString = stored;
    for (const QString& key : PasswordKeys) {
        const QString ref = ParseDBConnect(connectString, key);
        if (isReference(ref))
            connectString = withValue(connectString, key, ref, secret(key, ref));
    }
    return connectString;
}

} // namespace rolvek
