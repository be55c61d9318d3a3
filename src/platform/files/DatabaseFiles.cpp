/*
 * Tells database files by name ending or first bytes, and reads a whole SQLite database into
 * memory as one file's bytes.
 */
#include "platform/files/DatabaseFiles.h"

#include "platform/files/SqliteFileReader.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace rolvek {

namespace {

// The length is given so that the zero byte ending the header is kept and compared too.
const QByteArray SqliteHeader("SQLite format 3\0", 16);

// The first bytes of a file; empty when it cannot be read.
QByteArray headOf(const QString& path, qint64 bytes)
{
    SqliteFileReader file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

} // namespace

bool isDatabaseCompanion(const QString& fileName)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

bool looksLikeDatabase(const QString& path)
{
    // The Jet and ACE names fill bytes 4 to 18, so 20 bytes cover every test; a shorter or
    // unreadable file simply matches none.
    const QByteArray head = headOf(path, 20);
    return head.startsWith(SqliteHeader) || head.mid(4, 15) == "Standard Jet DB" ||
           head.mid(4, 15) == "Standard ACE DB";
}

bool isDatabaseFile(const QString& path)
{
    return isDatabaseCompanion(QFileInfo(path).fileName()) || looksLikeDatabase(path);
}

bool hasDatabaseLog(const QString& path)
{
    return QFileInfo(path + "-wal").isFile() && headOf(path, SqliteHeader.size()) == SqliteHeader;
}

bool readDatabaseSnapshot(const QString& path, QByteArray* bytes, QString* why)
{
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Waits up to five seconds for another connection's lock before SQLite reports the database as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_int64 size = 0;
    // One read transaction over every page: the bytes are one state of the database.
    unsigned char* pages = opened == SQLITE_OK ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
    if (pages)
        *bytes = QByteArray(reinterpret_cast<const char*>(pages), qsizetype(size));
    else if (why)
        *why = QString("Cannot read the database %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
    // The buffer belongs to the caller and is freed only after its bytes are copied; the error
    // text is likewise fetched before the connection closes.
    sqlite3_free(pages);
    sqlite3_close(db);
    return pages != nullptr;
}

} // namespace rolvek
