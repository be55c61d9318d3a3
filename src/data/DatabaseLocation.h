#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace rolvek {

// Where an open connection's database lies, as the main window shows it.
struct DatabaseClass
{
    bool network = false;
    QString networkDir;   // the server, or the folder of a file on a network share; empty for a local file
    QString dbLocation;   // a local file's path; otherwise the location as it was
    QString kindText;     // "Using Local Database" or "Using Network Database"
    QString locationText; // as shown: a server in upper case, a path or data source as it is
};

// The file system type of the volume holding a path ("ext4", "nfs4", …).
using FileSystemTypeOf = std::function<QByteArray(const QString& path)>;
QByteArray fileSystemTypeOf(const QString& path);
bool isNetworkFileSystem(const QByteArray& type);

// A connection is on the network when it names a server, or its file lies on a network file
// system or is no absolute path (an Oracle server, a relative name); otherwise it is local.
DatabaseClass classifyConnection(const QString& connectString, const QString& dbLocation,
                                 const FileSystemTypeOf& typeOf = fileSystemTypeOf);

// Whether a database location is the program folder or a file in it.
bool isInProgramFolder(const QString& dbLocation, const QString& appFolder);

} // namespace rolvek
