#include "platform/files/SafeFile.h"

#include "platform/files/DatabaseFiles.h"
#include "platform/files/SqliteFileReader.h"
#include "platform/files/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rolvek {

namespace {

constexpr qsizetype BufferSize = 64 * 1024;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Where a link at the final name leads; the name itself when it is no link (or a broken chain).
QString followLinks(const QString& fileName)
{
    QFileInfo info(fileName);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? fileName : info.filePath();
}

QFileDevice::FileError kindOf(int osError, QFileDevice::FileError otherwise)
{
    return osError == ENOSPC || osError == EDQUOT ? QFileDevice::ResourceError : otherwise;
}

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& [permission, bit] : bits)
        if (p.testFlag(permission))
            mode |= bit;
    return mode;
}

// A rename is only lasting once the folder's entry is on disk too. The new file is whole by then,
// so a folder that cannot be synced (some file systems refuse) changes nothing for the caller.
void syncFolder(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString temporaryName(const QString& folder, const QString& fileName)
{
    return folder + "/." + fileName + "." + QString::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
}

// The temporary files of writes to the same name that were killed before they finished: a file
// whose writer still runs holds its lock and stays.
void removeLeftovers(const QString& folder, const QString& fileName)
{
    const QRegularExpression pattern("^\\." + QRegularExpression::escape(fileName) + "\\.[0-9a-z]+\\.tmp$");
    const QStringList names = QDir(folder).entryList({"." + fileName + ".*.tmp"}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray path = encoded(folder + "/" + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// Gives the unnamed file of `fd` a name in the folder.
bool nameUnnamedFile(int fd, const QString& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(name).constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without /proc: the same through the descriptor, which needs the right to do so.
    return ::linkat(fd, "", AT_FDCWD, encoded(name).constData(), AT_EMPTY_PATH) == 0;
}

} // namespace

SafeFile::SafeFile(const QString& fileName) : m_fileName(fileName) {}

SafeFile::~SafeFile()
{
    removeTemporary();
}

bool SafeFile::open(OpenMode mode)
{
    if (isOpen())
        return false;
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append)))
        return fail(QFileDevice::OpenError, "A file is replaced only by writing it anew", EINVAL);
    m_error = QFileDevice::NoError;
    m_extent = 0;
    m_completed = false;
    m_buffer.clear();
    if (m_fileName.isEmpty())
        return fail(QFileDevice::OpenError, "No file name given", ENOENT);
    m_target = followLinks(m_fileName);
    const QFileInfo target(m_target);
    if (target.isDir())
        return fail(QFileDevice::OpenError, "Cannot replace a folder", EISDIR);
    const QString folder = target.absolutePath();
    removeLeftovers(folder, target.fileName());
    // A file without a name until it is whole: a write that is killed leaves nothing in the folder.
    m_fd = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        // A file system without unnamed files: a hidden name for the whole write.
        m_temporary = temporaryName(folder, target.fileName());
        m_fd = ::open(encoded(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX); // marks the file as being written, for removeLeftovers
    if (m_fd < 0) {
        const int osError = errno;
        m_temporary.clear();
        return fail(kindOf(osError, QFileDevice::OpenError), "Cannot create a file in " + folder, osError);
    }
    // An existing file keeps its mode unless the caller says otherwise.
    struct stat old
    {
    };
    if (!m_permissions && ::stat(encoded(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
    else if (m_permissions)
        ::fchmod(m_fd, modeOf(*m_permissions));
    else if (isClosedToOthers(folder) && ::fstat(m_fd, &old) == 0)
        ::fchmod(m_fd, old.st_mode & S_IRWXU); // a new file in a private folder is private too
    return QIODevice::open(WriteOnly);
}

qint64 SafeFile::size() const
{
    return std::max(m_extent, pos());
}

bool SafeFile::seek(qint64 pos)
{
    if (m_fd < 0 || !flushBuffer())
        return false;
    if (::lseek(m_fd, pos, SEEK_SET) < 0)
        return fail(QFileDevice::PositionError, QString(), errno);
    return QIODevice::seek(pos);
}

qint64 SafeFile::readData(char*, qint64)
{
    return -1;
}

qint64 SafeFile::writeData(const char* data, qint64 len)
{
    if (m_fd < 0 || m_error != QFileDevice::NoError || m_completed)
        return -1;
    m_buffer.append(data, len);
    m_extent = std::max(m_extent, pos() + len);
    if (m_buffer.size() >= BufferSize && !flushBuffer())
        return -1;
    return len;
}

bool SafeFile::flushBuffer()
{
    const char* data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would loop for ever: a full disk that says so in its own way.
        if (written <= 0)
            return fail(QFileDevice::WriteError, QString(), written < 0 ? errno : ENOSPC);
        data += written;
        left -= written;
    }
    m_buffer.clear();
    return true;
}

bool SafeFile::writeFrom(QIODevice& in)
{
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(BufferSize);
        if (chunk.isEmpty()) {
            setErrorString("Cannot read " + (in.errorString().isEmpty() ? QString("the source") : in.errorString()));
            return false;
        }
        if (write(chunk) != chunk.size())
            return false;
    }
    return true;
}

bool SafeFile::complete()
{
    if (m_completed)
        return true;
    if (m_fd < 0 || m_error != QFileDevice::NoError)
        return false;
    if (!flushBuffer())
        return false;
    if (::fsync(m_fd) != 0)
        return fail(QFileDevice::WriteError, QString(), errno);
    struct stat written
    {
    };
    if (::fstat(m_fd, &written) != 0)
        return fail(QFileDevice::WriteError, QString(), errno);
    if (written.st_size != m_extent)
        return fail(QFileDevice::WriteError,
                    QStringLiteral("Only %1 of %2 bytes were written").arg(written.st_size).arg(m_extent), EIO);
    // The whole file gets its name only now, and keeps it only until the rename.
    const QString folder = QFileInfo(m_target).absolutePath();
    for (int attempt = 0; attempt < 100 && m_temporary.isEmpty(); ++attempt) {
        const QString name = temporaryName(folder, QFileInfo(m_target).fileName());
        if (nameUnnamedFile(m_fd, name))
            m_temporary = name;
        else if (errno != EEXIST)
            return fail(QFileDevice::WriteError, "Cannot name the new file in " + folder, errno);
    }
    if (m_temporary.isEmpty())
        return fail(QFileDevice::WriteError, "Cannot name the new file in " + folder, EEXIST);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(QFileDevice::WriteError, QString(), errno);
    m_completed = true;
    return true;
}

bool SafeFile::commit()
{
    if (!isOpen() || !complete())
        return false;
    if (::rename(encoded(m_temporary).constData(), encoded(m_target).constData()) != 0)
        return fail(QFileDevice::RenameError, "Cannot put the new file in place of the old one", errno);
    m_temporary.clear();
    syncFolder(QFileInfo(m_target).absolutePath());
    QIODevice::close();
    return true;
}

void SafeFile::cancelWriting()
{
    removeTemporary();
    if (isOpen())
        QIODevice::close();
}

void SafeFile::close()
{
    cancelWriting();
}

bool SafeFile::fail(QFileDevice::FileError kind, const QString& what, int osError)
{
    m_error = kindOf(osError, kind);
    const QString reason = QString::fromLocal8Bit(std::strerror(osError));
    setErrorString(what.isEmpty() ? reason : what + ": " + reason);
    removeTemporary();
    return false;
}

void SafeFile::removeTemporary()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(encoded(m_temporary).constData());
        m_temporary.clear();
    }
    m_buffer.clear();
    m_completed = false;
}

bool writeFileSafely(const QString& fileName, const QByteArray& bytes, QString* why,
                     std::optional<QFileDevice::Permissions> permissions)
{
    SafeFile file(fileName);
    if (permissions)
        file.setFinalPermissions(*permissions);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && why)
        *why = file.errorString();
    return written;
}

bool copyFileSafely(const QString& from, const QString& to, QString* why,
                    std::optional<QFileDevice::Permissions> permissions)
{
    if (hasDatabaseLog(from)) {
        QByteArray database;
        return readDatabaseSnapshot(from, &database, why) && writeFileSafely(to, database, why, permissions);
    }
    // Through SQLite's file layer: a plain close of the source would drop the locks a connection of
    // this process holds on it.
    SqliteFileReader in(from);
    SafeFile out(to);
    if (permissions)
        out.setFinalPermissions(*permissions);
    const auto failed = [why](const QIODevice& device) {
        if (why)
            *why = device.errorString();
        return false;
    };
    if (!in.open(QIODevice::ReadOnly))
        return failed(in);
    return (out.open(QIODevice::WriteOnly) && out.writeFrom(in) && out.commit()) || failed(out);
}

} // namespace rolvek
