#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

class QIODevice;

namespace rolvek {

// A PDF file's bytes in the order they are handed over, written by a thread of its own: each
// stream is compressed there, while the caller lays out the next page. What waits to be written is
// bounded, so memory stays flat however long the file. The device is touched by that thread alone
// until finishWriting() returns.
class PdfFileOutput
{
public:
    explicit PdfFileOutput(QIODevice& out);
    // Drops what is still waiting: a file left unfinished is never given its name.
    ~PdfFileOutput();
    PdfFileOutput(const PdfFileOutput&) = delete;
    PdfFileOutput& operator=(const PdfFileOutput&) = delete;

    void write(QByteArray bytes);
    // Notes where object `id` starts and writes its "id 0 obj" line.
    void startObject(int id);
    // A whole stream object, compressed: "<< /Filter /FlateDecode /Length n dictionary >>".
    void writeStream(int id, QByteArray data, QByteArray dictionary = {});
    // An empty byte array for the next stream: the buffer of one already written where there is one
    // (its room kept), else a new one.
    QByteArray spareBuffer();

    // Waits until everything handed over is written; then the figures below are final.
    void finishWriting();
    qint64 written() const;
    // By object number; 0 for a number never started.
    std::vector<qint64> offsets(std::size_t objects) const;
    bool failed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace rolvek
