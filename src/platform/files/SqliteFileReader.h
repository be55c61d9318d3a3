#pragma once

#include <QIODevice>
#include <QString>

struct sqlite3_file;

namespace rolvek {

// Reads a file through SQLite's own file layer: the one way to read a file that may be a database
// a connection of this process has open. On Linux, closing any descriptor of a file drops every
// POSIX lock the process holds on it, SQLite's among them; SQLite keeps a descriptor it closes
// open for as long as its connections hold locks on the file, so a read through it leaves them.
// A database's journal files ("-wal", "-shm") are not opened: they are SQLite's alone.
class SqliteFileReader : public QIODevice
{
public:
    explicit SqliteFileReader(const QString& fileName);
    ~SqliteFileReader() override;
    SqliteFileReader(const SqliteFileReader&) = delete;
    SqliteFileReader& operator=(const SqliteFileReader&) = delete;

    QString fileName() const { return m_fileName; }
    // Read only; false, with errorString() saying why, for a missing file, a folder, a journal file
    // or a file that cannot be read.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    // The size when the file was opened.
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool fail(const QString& why);
    void closeFile();

    QString m_fileName;
    const char* m_name = nullptr;   // the name as SQLite's layer keeps it while the file is open
    sqlite3_file* m_file = nullptr; // the layer's file object
    qint64 m_size = 0;
    qint64 m_offset = 0;
};

} // namespace rolvek
