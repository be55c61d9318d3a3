/*
 * Sorts an open connection into network or local and supplies the texts shown for it. The server's
 * name is looked at first, then the form of the data source, and the volume's file system type is
 * asked for last, through a function the caller can replace.
 */
#include "data/DatabaseLocation.h"

#include "data/ConnectString.h"

#include <QDir>
#include <QStorageInfo>

namespace rolvek {

namespace {

// Keeps the closing slash: "/srv/db/a.mdb" gives "/srv/db/", and a name without a slash gives an
// empty string.
QString folderOf(const QString& path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

} // namespace

QByteArray fileSystemTypeOf(const QString& path)
{
    return QStorageInfo(path).fileSystemType();
}

bool isNetworkFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> network{
        "nfs",   "nfs4",        "cifs",           "smb3",        "smbfs",     "ncpfs",    "afs",   "9p",
        "ceph",  "glusterfs",   "lustre",         "gfs2",        "ocfs2",     "coda",     "davfs", "fuse.sshfs",
        "sshfs", "fuse.davfs2", "fuse.glusterfs", "fuse.rclone", "fuse.s3fs", "fuse.ceph"};
    return network.contains(type.toLower());
}

DatabaseClass classifyConnection(const QString& connectString, const QString& dbLocation,
                                 const FileSystemTypeOf& typeOf)
{
    DatabaseClass c;
    c.dbLocation = dbLocation;
    c.network = true;
    c.kindText = "Using Network Database";
    const QString server = ParseDBConnect(connectString, "Server=");
    if (!server.isEmpty()) {
        c.networkDir = server;
        c.locationText = server.toUpper();
        return c;
    }
    const QString source = ParseDBConnect(connectString, "Data Source=");
    // A path names its file only in its own case.
    c.locationText = source;
    // An empty source ends here too, with an empty networkDir and the network texts kept.
    if (!QDir::isAbsolutePath(source)) {
        c.networkDir = source;
        return c;
    }
    if (isNetworkFileSystem(typeOf(source))) {
        c.networkDir = folderOf(source);
        return c;
    }
    c.network = false;
    c.dbLocation = source;
    c.kindText = "Using Local Database";
    return c;
}

bool isInProgramFolder(const QString& dbLocation, const QString& appFolder)
{
    const QString folder = QDir::isAbsolutePath(dbLocation) ? folderOf(dbLocation) : dbLocation;
    // cleanPath drops the closing slash that folderOf leaves, so "/opt/app/" equals "/opt/app"; an
    // empty location never matches.
    return !folder.isEmpty() && QDir::cleanPath(folder) == QDir::cleanPath(appFolder);
}

} // namespace rolvek
