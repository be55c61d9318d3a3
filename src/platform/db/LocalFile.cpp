#include "platform/db/LocalFile.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlErrors.h"
#include "platform/files/SqliteFileReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <nettle/pbkdf2.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <atomic>
#include <future>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rolvek::detail {

namespace {

const char* const passwordTable = "rolvek_dbpassword";
constexpr int iterations = 100000;
constexpr int keyLength = 32;

quint32 bigEndian(const QByteArray& b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

DbError notADatabase(const QString& file)
{
    return DbError(Err::UnrecognizedDatabaseFormat, QString("Unrecognized database format '%1'.").arg(file));
}

// PBKDF2 with HMAC-SHA256. Nettle's derivation keeps the HMAC states between rounds, where
// OpenSSL's copies a whole digest context every round: the same key in half the time, and the
// start of the program waits on it.
QByteArray derive(const QString& password, const QByteArray& salt, int rounds)
{
    if (rounds <= 0)
        throw DbError(Err::ProviderError, "The database password cannot be checked.");
    const QByteArray secret = password.toUtf8();
    QByteArray key(keyLength, '\0');
    pbkdf2_hmac_sha256(size_t(secret.size()), reinterpret_cast<const uint8_t*>(secret.constData()), unsigned(rounds),
                       size_t(salt.size()), reinterpret_cast<const uint8_t*>(salt.constData()), size_t(keyLength),
                       reinterpret_cast<uint8_t*>(key.data()));
    return key;
}

// Compares without stopping at the first difference, so timing tells nothing about the hash.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A password that has matched a stored hash once in this run matches it again without the slow
// derivation; the check keeps only a salted digest of it, never the password.
class MatchedPasswords
{
public:
    bool contains(const QByteArray& stored, const QString& password) const
    {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_digests.constFind(stored);
        return it != m_digests.constEnd() && sameBytes(*it, digest(stored, password));
    }
    void insert(const QByteArray& stored, const QString& password)
    {
        const QMutexLocker lock(&m_mutex);
        m_digests.insert(stored, digest(stored, password));
    }

private:
    static QByteArray digest(const QByteArray& stored, const QString& password)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(stored);
        hash.addData(password.toUtf8());
        return hash.result();
    }

    mutable QMutex m_mutex;
    QHash<QByteArray, QByteArray> m_digests; // salt, hash and rounds as stored, to the digest
};

MatchedPasswords& matchedPasswords()
{
    static MatchedPasswords matched;
    return matched;
}

// The password row of a file; none when the file has no password.
struct StoredPassword
{
    QByteArray salt;
    QByteArray hash;
    int rounds = 0;

    QByteArray key() const { return salt + hash + QByteArray::number(rounds); }
};

std::optional<StoredPassword> storedPassword(const QSqlDatabase& db, const QString& password)
{
    if (!holdsAnyTable(db, {QString::fromLatin1(passwordTable)}))
        return std::nullopt;
    QSqlQuery q(db);
    // A damaged page is the file's fault, not a wrong password.
    if (!q.exec(QString("SELECT salt, hash, iterations FROM %1").arg(passwordTable)))
        throw mapSqlError(q.lastError(), true, {password});
    if (!q.next())
        return std::nullopt;
    return StoredPassword{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toInt()};
}

// The slow derivation; a match is remembered for the rest of the run.
bool derivedMatch(const StoredPassword& stored, const QString& password)
{
    if (!sameBytes(derive(password, stored.salt, stored.rounds), stored.hash))
        return false;
    matchedPasswords().insert(stored.key(), password);
    return true;
}

// Reads the file's password row on a connection of its own and derives. What goes wrong here is
// left to the real open, which reports it. The connection only reads, but opens the file for
// writing all the same: a read-only one would leave the journal files of a WAL database behind.
void checkPasswordOf(const QString& file, const QString& password)
{
    static std::atomic<quint64> counter{0};
    const QString name = QString("rolvek_password_%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(localFileUri(file, false));
        db.setConnectOptions("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=1000");
        std::optional<StoredPassword> stored;
        if (db.open()) {
            try {
                stored = storedPassword(db, password);
            } catch (...) {
            }
            db.close();
        }
        if (stored && stored->rounds > 0) {
            try {
                derivedMatch(*stored, password);
            } catch (...) {
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The checks started ahead, by file, until an open of the file has waited for its own.
class ChecksAhead
{
public:
    // The checks use the matched passwords: those must outlive the checks.
    ChecksAhead() { matchedPasswords(); }
    ~ChecksAhead()
    {
        for (const std::shared_future<void>& check : std::as_const(m_checks))
            check.wait();
    }

    void start(const QString& file, const QString& password)
    {
        const QString key = QFileInfo(file).canonicalFilePath();
        if (key.isEmpty())
            return;
        try {
            checkLocalDatabaseFile(key);
        } catch (const DbError&) {
            return;
        }
        const QMutexLocker lock(&m_mutex);
        if (!m_checks.contains(key))
            m_checks.insert(key, std::async(std::launch::async, checkPasswordOf, key, password).share());
    }

    void waitFor(const QString& file)
    {
        const QString key = QFileInfo(file).canonicalFilePath();
        std::shared_future<void> check;
        {
            const QMutexLocker lock(&m_mutex);
            check = m_checks.take(key);
        }
        if (check.valid())
            check.wait();
    }

private:
    QMutex m_mutex;
    QHash<QString, std::shared_future<void>> m_checks;
};

ChecksAhead& checksAhead()
{
    static ChecksAhead checks;
    return checks;
}

// The file an open local connection reads (its name is the file's URI).
QString fileOf(const QSqlDatabase& db)
{
    const QUrl url(db.databaseName());
    return url.isLocalFile() ? url.toLocalFile() : db.databaseName();
}

} // namespace

void checkLocalDatabaseFile(const QString& file)
{
    const QFileInfo info(file);
    if (info.isSymLink() && !info.exists())
        throw DbError(
            Err::CouldNotFindFile,
            QString("The database file '%1' is a link to '%2', which does not exist.").arg(file, info.symLinkTarget()));
    if (!info.exists() || !info.isFile())
        throw DbError(Err::CouldNotFindFile, QString("Could not find file '%1'.").arg(file));
    if (::access(QFile::encodeName(file).constData(), R_OK) != 0 && errno == EACCES)
        throw DbError(Err::DatabaseInUse,
                      QString("The database file '%1' cannot be opened: you need permission to use it.").arg(file));
    // Through SQLite's file layer: a connection of this process may have the file open already, and
    // closing a plain descriptor of it would drop that connection's locks. Another program would
    // then take itself for the last user, and delete the log the connection goes on writing to.
    SqliteFileReader f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(Err::DatabaseInUse,
                      QString("The database file '%1' cannot be opened: %2.").arg(file, f.errorString()));
    const QByteArray header = f.read(100);
    const qint64 size = f.size();
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        throw notADatabase(file);
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0)
        throw notADatabase(file);
    // The page count in the header counts only when it was written with the current change counter.
    const bool countValid = bigEndian(header, 92, 4) == bigEndian(header, 24, 4);
    const qint64 pages = bigEndian(header, 28, 4);
    if (countValid && pages * pageSize > size && !QFileInfo::exists(file + "-wal"))
        throw notADatabase(file);
}

bool isPasswordTable(const QString& table)
{
    return table.compare(QLatin1String(passwordTable), Qt::CaseInsensitive) == 0;
}

bool holdsAnyTable(const QSqlDatabase& db, const QStringList& tables)
{
    QSqlQuery q(db);
    if (!q.exec("SELECT name FROM sqlite_master WHERE type = 'table'"))
        throw mapSqlError(q.lastError(), true, {});
    while (q.next())
        if (tables.contains(q.value(0).toString(), Qt::CaseInsensitive))
            return true;
    return false;
}

bool passwordMatches(const QSqlDatabase& db, const QString& password)
{
    checksAhead().waitFor(fileOf(db));
    const std::optional<StoredPassword> stored = storedPassword(db, password);
    if (!stored)
        return true;
    if (stored->rounds <= 0)
        return false;
    if (matchedPasswords().contains(stored->key(), password))
        return true;
    return derivedMatch(*stored, password);
}

void checkPasswordAhead(const QString& file, const QString& password)
{
    checksAhead().start(file, password);
}

void storePassword(QSqlDatabase& db, const QString& password)
{
    QSqlQuery q(db);
    const auto check = [&](bool ok) {
        if (!ok)
            throw DbError(Err::ProviderError, q.lastError().databaseText());
    };
    check(q.exec(QString("CREATE TABLE IF NOT EXISTS %1 (salt BLOB NOT NULL, hash BLOB NOT NULL, "
                         "iterations INTEGER NOT NULL)")
                     .arg(passwordTable)));
    check(q.exec(QString("DELETE FROM %1").arg(passwordTable)));
    if (password.isEmpty())
        return;
    QByteArray salt(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw DbError(Err::ProviderError, "No random salt for the database password.");
    check(q.prepare(QString("INSERT INTO %1 (salt, hash, iterations) VALUES (?, ?, ?)").arg(passwordTable)));
    q.addBindValue(salt);
    q.addBindValue(derive(password, salt, iterations));
    q.addBindValue(iterations);
    check(q.exec());
}

namespace {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

} // namespace

bool fileHasMoved(const QSqlDatabase& db)
{
    sqlite3* connection = sqliteHandle(db);
    int moved = 0;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

int emptyLog(const QSqlDatabase& db, int lockWait)
{
    sqlite3* connection = sqliteHandle(db);
    if (!connection)
        return SQLITE_OK;
    // A reader of another program keeps its part of the log until it is done: it empties it then.
    sqlite3_busy_timeout(connection, 0);
    const int result = sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(connection, lockWait);
    return result;
}

bool isDamageCode(int sqliteCode)
{
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void checkPagesSound(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec("PRAGMA quick_check(1)"))
        throw mapSqlError(q.lastError(), true, {});
    const QString finding = q.next() ? q.value(0).toString() : QString();
    if (finding == QLatin1String("ok"))
        return;
    // The finding is headed by a line naming the schema ("*** in database main ***").
    throw DbError(Err::DatabaseCorrupt, "SQLite's check of the file found: " + finding.section('\n', -1).trimmed(),
                  SQLITE_CORRUPT);
}

DbError withSystemCause(DbError error, const QSqlDatabase& db)
{
    sqlite3* connection = sqliteHandle(db);
    // SQLite reports every failed write as an I/O error; the system's own number tells why.
    if (!connection || error.number != Err::DiskWriteFailed)
        return error;
    switch (sqlite3_system_errno(connection)) {
    case EROFS:
        error.number = Err::CannotUpdateReadOnly;
        break;
    case EACCES:
    case EPERM:
        error.number = Err::PermissionDenied;
        break;
    case ENOSPC:
    case EDQUOT:
        error.number = Err::DiskFull;
        break;
    default:
        return error;
    }
    error.description = DbError::standardText(error.number);
    return error;
}

QByteArray fileStamp(const QString& file)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) +
           ':' + QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

bool isWritableDatabase(const QSqlDatabase& db, const QString& file)
{
    sqlite3* connection = sqliteHandle(db);
    // SQLite opens a file it may not write for reading only, without a word.
    if (!connection || sqlite3_db_readonly(connection, "main") != 0)
        return false;
    // The log files are shared by every user of the file: one left by another user that this one
    // may not write lets nothing be saved.
    for (const char* companion : {"-wal", "-shm"}) {
        const QByteArray path = QFile::encodeName(file + QString::fromLatin1(companion));
        if (::faccessat(AT_FDCWD, path.constData(), F_OK, AT_EACCESS) == 0 &&
            ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
            return false;
    }
    return true;
}

bool mayWriteFile(const QString& file)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), W_OK, AT_EACCESS) == 0;
}

void checkFolderWritable(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0)
        return;
    throw DbError(Err::CannotUpdateReadOnly,
                  QString("The database file '%1' cannot be changed: its folder '%2' does not let the program make "
                          "the files that a change needs beside it (whose names end in -journal, -wal and -shm).")
                      .arg(file, folder));
}

QString localFileUri(const QString& file, bool readOnly)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           (readOnly ? "?mode=ro" : "?mode=rw");
}

void createPrivateFile(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw DbError(Err::FileAlreadyExists, QString("File already exists: '%1'.").arg(file));
        throw DbError(Err::PathNotFound, QString("Cannot create the database file '%1'.").arg(file));
    }
    ::close(fd);
}

} // namespace rolvek::detail
