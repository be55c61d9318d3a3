#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <optional>

namespace rolvek {

// The one way the program replaces a file: everything goes to a temporary file beside the final
// name, every write is checked, the file is flushed, synced and its size checked, and only then
// renamed over the old one (and the folder synced). After any failure the temporary file is
// removed and the old file stays as it was, byte for byte.
//
// QSaveFile is not used: in Qt 6.4 its commit() reports success when the last buffered bytes fail
// to reach the disk or after a short write.
class SafeFile : public QIODevice
{
public:
    explicit SafeFile(const QString& fileName);
    ~SafeFile() override;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // The final name; a link there is followed, so its target is what gets replaced.
    QString fileName() const { return m_fileName; }
    // Write only; creates the temporary file.
    bool open(OpenMode mode) override;
    // The mode the new file gets; unless set, an existing file's mode is kept and a new file gets
    // the usual mode for new files, without any right of group and others in a folder that grants
    // them none.
    void setFinalPermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }
    // Writes all that `in` holds from where it stands; false, with errorString() saying why, when
    // reading or writing fails.
    bool writeFrom(QIODevice& in);
    // Flushes and syncs the temporary file and checks its size; the old file is not touched yet.
    // Lets several files be written out before any of them replaces its old one.
    bool complete();
    // complete(), then the rename over the final name. False after any failure on the way.
    bool commit();
    // Drops what was written; the final file stays as it was.
    void cancelWriting();
    // Closing without commit() drops what was written, as cancelWriting() does.
    void close() override;

    QFileDevice::FileError error() const { return m_error; }
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool flushBuffer();
    bool fail(QFileDevice::FileError kind, const QString& what, int osError);
    void removeTemporary();

    QString m_fileName;
    QString m_target; // the final name with links followed
    QString m_temporary;
    int m_fd = -1;
    QByteArray m_buffer;
    qint64 m_extent = 0; // the largest end written
    bool m_completed = false;
    std::optional<QFileDevice::Permissions> m_permissions;
    QFileDevice::FileError m_error = QFileDevice::NoError;
};

// Replaces the file with the bytes through SafeFile; on failure `why` says what went wrong.
bool writeFileSafely(const QString& fileName, const QByteArray& bytes, QString* why = nullptr,
                     std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Copies a file to `to` through SafeFile, with the copy's mode as given or else the usual one for
// a new file; on failure `why` says what went wrong and `to` is as it was. The source is read
// through SQLite, so copying a database this process has open keeps its connections' locks, and a
// database with its log beside it is copied with what the log holds.
bool copyFileSafely(const QString& from, const QString& to, QString* why = nullptr,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace rolvek
