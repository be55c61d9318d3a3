#include "platform/files/SqliteFileReader.h"

#include "platform/files/DatabaseFiles.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rolvek {

namespace {

// What one read asks of the layer at most.
constexpr qint64 ChunkSize = 1 << 20;

} // namespace

SqliteFileReader::SqliteFileReader(const QString& fileName) : m_fileName(fileName) {}

SqliteFileReader::~SqliteFileReader()
{
    closeFile();
}

bool SqliteFileReader::open(OpenMode mode)
{
    if (isOpen())
        return false;
    if ((mode & ReadWrite) != ReadOnly || (mode & Append))
        return fail("A file is only read here");
    const QFileInfo info(m_fileName);
    if (!info.exists())
        return fail(QString::fromLocal8Bit(std::strerror(ENOENT)));
    if (!info.isFile())
        return fail("Not an ordinary file");
    // SQLite's locks on a "-shm" are not counted by its file layer, which would close the file.
    if (isDatabaseCompanion(info.fileName()))
        return fail("A database's journal is read by SQLite alone");
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return fail("No file layer");
    // The layer keeps the name, with room after it for the parameters of a database's name.
    // The file itself where the name is a link: the layer opens no link, as SQLite's connections
    // open the file the link leads to.
    m_name = sqlite3_create_filename(info.canonicalFilePath().toUtf8().constData(), "", "", 0, nullptr);
    m_file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (!m_name || !m_file) {
        closeFile();
        return fail("Out of memory");
    }
    std::memset(m_file, 0, size_t(vfs->szOsFile));
    // As a main database file: only that kind shares the layer's count of the locks on the file.
    int flags = 0;
    errno = 0;
    const int opened = vfs->xOpen(vfs, m_name, m_file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    const int osError = errno;
    sqlite3_int64 size = 0;
    if (opened != SQLITE_OK || m_file->pMethods->xFileSize(m_file, &size) != SQLITE_OK) {
        closeFile();
        return fail(QString::fromLocal8Bit(std::strerror(osError ? osError : EIO)));
    }
    m_size = size;
    m_offset = 0;
    // Unbuffered: every read is the layer's, at the device's own offset.
    return QIODevice::open(ReadOnly | Unbuffered);
}

void SqliteFileReader::close()
{
    closeFile();
    if (isOpen())
        QIODevice::close();
}

bool SqliteFileReader::seek(qint64 pos)
{
    if (!isOpen() || pos < 0 || !QIODevice::seek(pos))
        return false;
    m_offset = pos;
    return true;
}

qint64 SqliteFileReader::readData(char* data, qint64 maxSize)
{
    if (!m_file)
        return -1;
    const qint64 wanted = std::min({maxSize, m_size - m_offset, ChunkSize});
    if (wanted <= 0)
        return 0;
    const int read = m_file->pMethods->xRead(m_file, data, int(wanted), m_offset);
    if (read != SQLITE_OK) {
        // A short read fills the rest with zeros: the file was cut while it was read.
        setErrorString(read == SQLITE_IOERR_SHORT_READ ? QString("The file became shorter while it was read")
                                                       : QString("Cannot read the file"));
        return -1;
    }
    m_offset += wanted;
    return wanted;
}

qint64 SqliteFileReader::writeData(const char*, qint64)
{
    return -1;
}

bool SqliteFileReader::fail(const QString& why)
{
    setErrorString(m_fileName + ": " + why);
    return false;
}

void SqliteFileReader::closeFile()
{
    if (m_file) {
        if (m_file->pMethods)
            m_file->pMethods->xClose(m_file);
        sqlite3_free(m_file);
        m_file = nullptr;
    }
    if (m_name) {
        sqlite3_free_filename(m_name);
        m_name = nullptr;
    }
    m_size = 0;
    m_offset = 0;
}

} // namespace rolvek
