#include "platform/db/ConnectionString.h"

#include "platform/db/DbError.h"

namespace rolvek {

namespace {

// Reads a value that starts at `pos` (blanks already skipped) up to the ";" that ends it.
QString readValue(const QString& s, qsizetype& pos)
{
    const qsizetype n = s.size();
    QString value;
    const QChar first = pos < n ? s[pos] : QChar();
    if (first == '{' || first == '"' || first == '\'') {
        const QChar close = first == '{' ? QChar('}') : first;
        ++pos;
        while (pos < n) {
            if (s[pos] == close) {
                if (pos + 1 < n && s[pos + 1] == close) {
                    value += close;
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value += s[pos++];
        }
        // Anything between the closing quote and the ";" is not part of the value.
        while (pos < n && s[pos] != ';')
            ++pos;
        return value;
    }
    while (pos < n && s[pos] != ';')
        value += s[pos++];
    return value.trimmed();
}

bool needsOleDbQuotes(const QString& value)
{
    return value.contains(';') || value.contains('"') || value.contains('\'') || value.startsWith('{') ||
           value != value.trimmed();
}

void checkKey(const QString& key)
{
    if (key.isEmpty() || key.contains(';') || key.contains('=') || key.contains('{') || key.contains('}'))
        throw DbError(Err::ArgumentOutOfRange, "A connection string key is empty or holds ; = { or }.");
}

bool startsWithCi(const QString& s, const char* prefix)
{
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool containsCi(const QString& s, const char* part)
{
    return s.contains(QLatin1String(part), Qt::CaseInsensitive);
}

// The first non-empty value among several names of one key.
QString firstValue(const ConnectionPairs& pairs, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString v = connectionValue(pairs, QLatin1String(key));
        if (!v.isEmpty())
            return v;
    }
    return {};
}

ConnectionPairs withoutKeys(const ConnectionPairs& pairs, std::initializer_list<const char*> keys)
{
    ConnectionPairs out;
    for (const auto& p : pairs) {
        bool drop = false;
        for (const char* key : keys)
            drop = drop || p.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
        if (!drop)
            out.append(p);
    }
    return out;
}

// MySQL drivers log every call, connection details included, when option bit 4 is set; a
// stored option must not switch that on.
ConnectionPairs withoutDriverTrace(ConnectionPairs pairs)
{
    for (auto& p : pairs) {
        if (p.first.compare(QLatin1String("OPTION"), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qlonglong option = p.second.toLongLong(&ok);
        if (ok)
            p.second = QString::number(option & ~qlonglong(4));
    }
    return pairs;
}

bool isTrue(const QString& value)
{
    return value == "1" || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
           value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The keys of MySQL's ODBC drivers that the MySQL client library takes. The numeric OPTION of a
// stored string is the driver's own bit set and is not read: compression, which slows a server of
// this machine down, is used only when the string names it (COMPRESSED_PROTO=1).
void mysqlKeys(ConnectionTarget& t, const ConnectionPairs& pairs)
{
    t.mysql = true;
    t.host = firstValue(pairs, {"SERVER", "HOST"});
    t.port = connectionValue(pairs, "PORT").toInt();
    t.socket = connectionValue(pairs, "SOCKET");
    t.database = firstValue(pairs, {"DATABASE", "DB"});
    t.user = firstValue(pairs, {"UID", "USER"});
    t.serverPassword = firstValue(pairs, {"PWD", "PASSWORD"});
    t.compress = isTrue(connectionValue(pairs, "COMPRESSED_PROTO"));
    t.readTimeout = connectionValue(pairs, "READ_TIMEOUT").toInt();
    t.writeTimeout = connectionValue(pairs, "WRITE_TIMEOUT").toInt();
}

ConnectionTarget jetTarget(const ConnectionPairs& pairs)
{
    ConnectionTarget t;
    t.kind = ProviderKind::Jet;
    t.file = firstValue(pairs, {"Data Source", "DBQ"});
    t.password = firstValue(pairs, {"Jet OLEDB:Database Password", "PWD", "Password"});
    t.readOnly = connectionValue(pairs, "Mode").compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
    return t;
}

ConnectionTarget odbcTarget(ProviderKind kind, const QString& driver, ConnectionPairs pairs)
{
    ConnectionTarget t;
    t.kind = kind;
    t.driver = driver;
    pairs = withoutKeys(pairs, {"Provider", "Driver", "Persist Security Info"});
    if (!driver.isEmpty())
        pairs.prepend({"DRIVER", driver});
    if (containsCi(driver, "MySQL") || containsCi(driver, "MariaDB")) {
        pairs = withoutDriverTrace(pairs);
        mysqlKeys(t, pairs);
    }
    t.odbc = buildOdbcConnectionString(pairs);
    return t;
}

// The OLE DB provider of SQL Server, with its keys in ODBC's names.
ConnectionTarget sqlOleDbTarget(const ConnectionPairs& pairs)
{
    ConnectionPairs odbc;
    const QString server = firstValue(pairs, {"Data Source", "Server", "Address"});
    const QString database = firstValue(pairs, {"Initial Catalog", "Database"});
    odbc.append({"SERVER", server});
    if (!database.isEmpty())
        odbc.append({"DATABASE", database});
    odbc.append({"UID", firstValue(pairs, {"User ID", "UID"})});
    odbc.append({"PWD", firstValue(pairs, {"Password", "PWD"})});
    return odbcTarget(ProviderKind::SqlServer, "SQL Server", odbc);
}

} // namespace

ConnectionPairs parseConnectionString(const QString& s)
{
    ConnectionPairs pairs;
    const qsizetype n = s.size();
    qsizetype pos = 0;
    while (pos < n) {
        while (pos < n && (s[pos] == ';' || s[pos].isSpace()))
            ++pos;
        if (pos >= n)
            break;
        QString key;
        while (pos < n && s[pos] != '=' && s[pos] != ';')
            key += s[pos++];
        key = key.trimmed();
        QString value;
        if (pos < n && s[pos] == '=') {
            ++pos;
            while (pos < n && s[pos] == ' ')
                ++pos;
            value = readValue(s, pos);
        }
        if (!key.isEmpty())
            pairs.append({key, value});
    }
    return pairs;
}

QString connectionValue(const ConnectionPairs& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

bool hasConnectionKey(const ConnectionPairs& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString buildOdbcConnectionString(const ConnectionPairs& pairs)
{
    QStringList parts;
    for (const auto& [key, value] : pairs) {
        checkKey(key);
        QString escaped = value;
        escaped.replace('}', "}}");
        parts << key + "={" + escaped + "}";
    }
    return parts.join(';');
}

QString buildOleDbConnectionString(const ConnectionPairs& pairs)
{
    QStringList parts;
    for (const auto& [key, value] : pairs) {
        checkKey(key);
        if (needsOleDbQuotes(value)) {
            QString escaped = value;
            escaped.replace('"', "\"\"");
            parts << key + "=\"" + escaped + "\"";
        } else {
            parts << key + "=" + value;
        }
    }
    return parts.join(';');
}

ConnectionTarget resolveConnectionString(const QString& connectionString)
{
    const ConnectionPairs pairs = parseConnectionString(connectionString);
    const QString provider = connectionValue(pairs, "Provider");
    const QString driver = connectionValue(pairs, "Driver");
    const bool odbcProvider = provider.isEmpty() || startsWithCi(provider, "MSDASQL");

    if (startsWithCi(provider, "Microsoft.Jet.OLEDB") || startsWithCi(provider, "Microsoft.ACE.OLEDB"))
        return jetTarget(pairs);
    if (startsWithCi(provider, "SQLOLEDB") || startsWithCi(provider, "SQLNCLI") || startsWithCi(provider, "MSOLEDBSQL"))
        return sqlOleDbTarget(pairs);
    if (startsWithCi(provider, "MSDAORA") || startsWithCi(provider, "OraOLEDB") ||
        (odbcProvider && containsCi(driver, "Oracle"))) {
        ConnectionTarget t;
        t.kind = ProviderKind::Oracle;
        t.driver = driver;
        return t;
    }
    if (!odbcProvider)
        return {};
    if (containsCi(driver, "Microsoft Access Driver"))
        return jetTarget(pairs);
    if (driver.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0 || containsCi(driver, "SQL Native") ||
        (containsCi(driver, "ODBC Driver") && containsCi(driver, "SQL Server")))
        return odbcTarget(ProviderKind::SqlServer, "SQL Server", pairs);
    if (!driver.isEmpty() || hasConnectionKey(pairs, "DSN"))
        return odbcTarget(ProviderKind::OdbcDriver, driver, pairs);
    return {};
}

} // namespace rolvek
