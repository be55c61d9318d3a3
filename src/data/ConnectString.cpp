/*
 * Builds connection strings for the supported providers and reads single values back out of them.
 * connectStringFor picks the form: Jet and Oracle strings go through the OLE DB builder, while the
 * SQL Server and ODBC driver strings are joined by hand, with odbcValue quoting the values that
 * need it. In the driver form, serverPieces splits a server name into separate keys and
 * serverOfConnection puts it together again, so the two must change together.
 */
#include "data/ConnectString.h"

#include "platform/db/ConnectionString.h"

#include <QRegularExpression>

namespace rolvek {

namespace {

// These are the values that would not survive unquoted: a ';' would end the value early, a leading
// brace or quote would look like quoting, and outer blanks could be lost.
bool needsBraces(const QString& value)
{
    return value.contains(';') || value.contains('}') || value.startsWith('{') || value.startsWith('"') ||
           value.startsWith('\'') || value != value.trimmed();
}

// A driver name of the DataProviders table may come braced already.
QString driverValue(const QString& driverName)
{
    // Quoting an already braced name again would double its closing brace and change the name.
    return driverName.startsWith('{') && driverName.endsWith('}') ? driverName : odbcValue(driverName);
}

// "host:port" or "[v6 address]:port": the host and the port; no port otherwise.
QPair<QString, QString> hostAndPort(const QString& server)
{
    // The host part admits no colon unless bracketed, so a bare IPv6 address is not mistaken for
    // host and port. "db1:3307" gives "db1" and "3307", "[::1]:3307" gives "::1" and "3307", and
    // "::1" comes back whole with no port.
    static const QRegularExpression form(R"(^(?:\[([^\]]+)\]|([^:;{}\[\]]+)):(\d{1,5})$)");
    const QRegularExpressionMatch m = form.match(server.trimmed());
    if (!m.hasMatch())
        return {server, {}};
    return {m.captured(1).isEmpty() ? m.captured(2) : m.captured(1), m.captured(3)};
}

// A server of this machine may be named by the path of its socket, and a server on a port of its
// own by "host:port": the drivers take the port as a key of its own.
QString serverPieces(const QString& server)
{
    if (isSocketPath(server))
        return "SERVER=localhost;SOCKET=" + odbcValue(server) + ";";
    const auto [host, port] = hostAndPort(server);
    if (!port.isEmpty())
        return "SERVER=" + odbcValue(host) + ";PORT=" + port + ";";
    return "SERVER=" + odbcValue(server) + ";";
}

QString jetString(const QString& provider, const QString& dataSource, const QString& password)
{
    ConnectionPairs pairs{{"Provider", provider}, {"Persist Security Info", "False"}, {"Data Source", dataSource}};
    // An empty password leaves the key out altogether instead of writing it with an empty value.
    if (!password.isEmpty())
        pairs.append(ConnectionPair("JET OLEDB:Database Password", password));
    pairs.append(ConnectionPair("Mode", "ReadWrite"));
    return buildOleDbConnectionString(pairs);
}

QString oracleString(const QString& password, const QString& login, const QString& server)
{
    return buildOleDbConnectionString({{"Provider", "MSDAORA.1"},
                                       {"Password", password},
                                       {"User ID", login},
                                       {"Data Source", server},
                                       {"Persist Security Info", "True"}});
}

} // namespace

// The key may be given with or without its trailing '=', and with blanks around it: " PWD= " looks
// up "PWD".
QString ParseDBConnect(const QString& connectString, const QString& key)
{
    QString name = key.trimmed();
    if (name.endsWith('='))
        name.chop(1);
    return connectionValue(parseConnectionString(connectString), name.trimmed());
}

// Inside braces a closing brace is written twice, so the value a;b} becomes {a;b}}}. Values that
// need no braces are returned untouched.
QString odbcValue(const QString& value)
{
    if (!needsBraces(value))
        return value;
    QString braced = value;
    return '{' + braced.replace("}", "}}") + '}';
}

bool isSocketPath(const QString& server)
{
    return server.startsWith('/');
}

// A socket path takes precedence, because serverPieces writes localhost as the server beside it.
// With a port, a host containing a colon gets its brackets back: "::1" and "3307" become
// "[::1]:3307".
QString serverOfConnection(const QString& connectString)
{
    const QString socket = ParseDBConnect(connectString, "SOCKET=");
    if (!socket.isEmpty())
        return socket;
    const QString server = ParseDBConnect(connectString, "Server=");
    const QString port = ParseDBConnect(connectString, "PORT=");
    if (port.isEmpty())
        return server;
    return (server.contains(':') ? "[" + server + "]" : server) + ":" + port;
}

// Either key is enough to mark the string as ODBC; a string with neither is treated as not ODBC.
bool isOdbcConnectString(const QString& connectString)
{
    const ConnectionPairs pairs = parseConnectionString(connectString);
    return hasConnectionKey(pairs, "DRIVER") || hasConnectionKey(pairs, "DSN");
}

QString connectStringFor(int provider, QString& dataSource, const QString& password, const QString& server,
                         const QString& login, const QString& driverName)
{
    switch (provider) {
    case Providers::Jet351:
        return jetString("Microsoft.Jet.OLEDB.3.51", dataSource, password);
    case Providers::Jet40:
        return jetString("Microsoft.Jet.OLEDB.4.0", dataSource, password);
    case Providers::SqlServer:
        // The server is written whole here, without the socket and port splitting of the driver
        // form.
        return "UID=" + odbcValue(login) + ";" + "PWD=" + odbcValue(password) + ";" + "DRIVER={SQL Server};" +
               "SERVER=" + odbcValue(server) + ";" + "DATABASE=" + odbcValue(dataSource) + ";";
    case Providers::Oracle:
        // dataSource is the caller's own variable: for Oracle it is overwritten with the server
        // name, which serves as the data source.
        dataSource = server;
        return oracleString(password, login, server);
    case Providers::OdbcDriver:
        return "DRIVER=" + driverValue(driverName) + ";" + serverPieces(server) + "DATABASE=" + odbcValue(dataSource) +
               ";" + "UID=" + odbcValue(login) + ";" + "PWD=" + odbcValue(password) + ";" +
               "OPTION=" + QString::number(165932);
    // An unknown provider gives an empty string rather than an error, so callers must be ready for
    // one.
    default:
        return {};
    }
}

} // namespace rolvek
