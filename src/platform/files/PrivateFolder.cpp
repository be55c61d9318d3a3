#include "platform/files/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rolvek {

namespace {

constexpr mode_t OthersBits = S_IRWXG | S_IRWXO;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The entry as it lies at its name: a link is the link itself.
bool entryAt(const QByteArray& path, struct stat* info)
{
    return ::lstat(path.constData(), info) == 0;
}

bool isOwnEntry(const struct stat& info)
{
    return info.st_uid == ::geteuid() && (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode));
}

void narrow(const QByteArray& path, const struct stat& info)
{
    if (info.st_mode & OthersBits)
        ::chmod(path.constData(), info.st_mode & 07777 & ~OthersBits);
}

// The folder is narrowed before its entries are read, so nothing can be put into it meanwhile.
void narrowBelow(const QByteArray& folder, int depth)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat info
        {
        };
        if (!entryAt(path, &info) || !isOwnEntry(info))
            continue;
        narrow(path, info);
        if (S_ISDIR(info.st_mode))
            folders << path;
    }
    ::closedir(dir);
    // Deep enough for any folder the program makes; a loop of bind mounts ends here.
    if (depth < 32)
        for (const QByteArray& path : folders)
            narrowBelow(path, depth + 1);
}

// The folders of the path that are not there yet, outermost first.
QStringList missingFolders(const QString& path)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(at);
         at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    return missing;
}

} // namespace

bool isClosedToOthers(const QString& folder)
{
    struct stat info
    {
    };
    return ::stat(encoded(folder).constData(), &info) == 0 && (info.st_mode & OthersBits) == 0;
}

bool makeFolder(const QString& path)
{
    const QStringList missing = missingFolders(path);
    if (!QDir().mkpath(path))
        return false;
    for (const QString& made : missing) {
        if (!isClosedToOthers(QFileInfo(made).path()))
            continue;
        const QByteArray name = encoded(made);
        struct stat info
        {
        };
        if (entryAt(name, &info) && S_ISDIR(info.st_mode))
            narrow(name, info);
    }
    return QFileInfo(path).isDir();
}

bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray name = encoded(path);
    struct stat info
    {
    };
    // The folder itself may be the user's link to another disk.
    if (::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
        narrow(name, info);
    return QFileInfo(path).isDir();
}

void closeToOthers(const QString& folder)
{
    const QByteArray name = encoded(QDir::cleanPath(folder));
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return;
    narrow(name, info);
    narrowBelow(name, 0);
}

} // namespace rolvek
