#pragma once

#include <QString>
#include <QStringList>

namespace rolvek {

// The data providers of the DataProviders table.
namespace Providers {
constexpr int Jet351 = 1;
constexpr int Jet40 = 2;
constexpr int SqlServer = 3;
constexpr int Oracle = 4;
constexpr int OdbcDriver = 5;
} // namespace Providers

// The value of a key of a connection string; the key is given with its "=" ("Data Source=")
// and found without regard to case. Quoted and braced values come back without their quotes.
// Empty when the key is absent.
QString ParseDBConnect(const QString& connectString, const QString& key);

// The connection string of a provider, its pieces in the order the provider expects them.
// A value that holds ";", quotes or braces is quoted, so that it cannot add keys. For Oracle the
// data source is given back holding the server. A provider outside 1 to 5 gives the empty string.
QString connectStringFor(int provider, QString& dataSource, const QString& password, const QString& server,
                         const QString& login, const QString& driverName);

// A named ODBC driver's server may be a server of this machine named by its socket's path; the
// connection string then names "localhost" and the socket. A server given as "host:port" (an
// IPv6 address in brackets) is named by its host and its port.
bool isSocketPath(const QString& server);
// The server as the user named it: the socket's path, else the value of "Server=" (with ":" and
// the port when the string names one).
QString serverOfConnection(const QString& connectString);

// A value as it stands in an ODBC connection string: braced only where it must be.
QString odbcValue(const QString& value);

// Whether the string is in ODBC's form (it names a driver or a data source name).
bool isOdbcConnectString(const QString& connectString);

// The keys whose values are passwords.
inline const QStringList PasswordKeys{"JET OLEDB:Database Password", "PWD", "Password"};

} // namespace rolvek
