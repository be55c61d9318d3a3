#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace rolvek {

// One key and its value of a connection string, in the order written.
using ConnectionPair = QPair<QString, QString>;
using ConnectionPairs = QList<ConnectionPair>;

// Splits an ADO (OLE DB) or ODBC connection string into its pairs. Values may be quoted with
// "…" or '…' (the quote doubled inside) or braced {…} ("}}" inside stands for "}"); blanks around
// keys and unquoted values are dropped. A pair without "=" is kept with an empty value.
ConnectionPairs parseConnectionString(const QString& connectionString);

// The value of a key, found without regard to case; empty when the key is absent.
QString connectionValue(const ConnectionPairs& pairs, const QString& key);
bool hasConnectionKey(const ConnectionPairs& pairs, const QString& key);

// An ODBC connection string with every value in braces, so a ";" or "=" typed into a field stays
// part of its value and cannot add keys.
QString buildOdbcConnectionString(const ConnectionPairs& pairs);

// An ADO (OLE DB) connection string; values holding ";", quotes or leading/trailing blanks are
// put in double quotes with any double quote doubled.
QString buildOleDbConnectionString(const ConnectionPairs& pairs);

// What a connection string asks for.
enum class ProviderKind {
    None,       // empty or unknown
    Jet,        // Microsoft.Jet.OLEDB.3.51 / 4.0: a local SQLite file
    SqlServer,  // SQLOLEDB or DRIVER={SQL Server}: FreeTDS through unixODBC
    Oracle,     // MSDAORA / OraOLEDB: no driver on this system
    OdbcDriver, // any other DRIVER={…} or DSN=…: unixODBC
};

struct ConnectionTarget
{
    ProviderKind kind = ProviderKind::None;
    QString file;          // Jet: the database file (Data Source)
    QString password;      // Jet: the database password
    bool readOnly = false; // Jet: Mode=Read
    QString driver;        // ODBC: the driver's name as registered with unixODBC
    QString odbc;          // ODBC: the rebuilt, brace-quoted connection string for QODBC
    // A MySQL or MariaDB driver: the server is reached through the MySQL client library, which
    // speaks utf8mb4 to it; these are the keys of the string it needs.
    bool mysql = false;
    QString host;
    int port = 0;
    QString socket;
    QString database;
    QString user;
    QString serverPassword;
    bool compress = false; // only when the string asks for the compressed protocol by name
    int readTimeout = 0;   // seconds the string gives (READ_TIMEOUT / WRITE_TIMEOUT); 0: none given
    int writeTimeout = 0;
};

// Classifies a connection string and rebuilds what the driver gets. Provider names are matched
// without regard to case. Holds secrets: never log or show the result.
ConnectionTarget resolveConnectionString(const QString& connectionString);

} // namespace rolvek
