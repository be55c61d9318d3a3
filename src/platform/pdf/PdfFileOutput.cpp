#include "platform/pdf/PdfFileOutput.h"

#include <QIODevice>

#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace rolvek {

namespace {

// What may wait for the writing thread: a few pages of a long list, never the whole file.
constexpr qsizetype WaitingBytesKept = 4 * 1024 * 1024;
// The writing thread is woken once this much waits (or the end is asked for), not for each piece:
// a few pages of a list at a time.
constexpr qsizetype WakingBytes = 64 * 1024;
// Buffers kept for reuse.
constexpr std::size_t SpareBuffersKept = 32;

struct Job
{
    enum Kind { Bytes, ObjectStart, Stream };
    Kind kind;
    int id = 0;
    QByteArray data;
    QByteArray dictionary;

    qsizetype bytes() const { return data.size() + dictionary.size(); }
};

} // namespace

struct PdfFileOutput::Impl
{
    QIODevice& out;
    std::mutex mutex;
    std::condition_variable work;     // a job came, or the end
    std::condition_variable progress; // a job was done
    std::deque<Job> jobs;
    // Streams' buffers once written, emptied, for the caller's next ones: a new page's buffer is
    // then not memory the allocator must take from the system again.
    std::vector<QByteArray> spare;
    qsizetype waitingBytes = 0;
    bool busy = false;
    bool stopping = false;
    bool flushing = false; // finishWriting() waits for everything handed over
    // Touched by the writing thread only, until finishWriting() has seen it idle.
    qint64 writtenBytes = 0;
    bool writeFailed = false;
    std::vector<qint64> objectOffsets;
    z_stream zip{};
    QByteArray compressed;
    std::thread thread;

    explicit Impl(QIODevice& device) : out(device)
    {
        deflateInit(&zip, Z_DEFAULT_COMPRESSION);
        thread = std::thread([this] { run(); });
    }

    ~Impl()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        work.notify_one();
        thread.join();
        deflateEnd(&zip);
    }

    void hand(Job job)
    {
        const qsizetype size = job.bytes();
        std::unique_lock lock(mutex);
        progress.wait(lock, [this] { return waitingBytes < WaitingBytesKept || jobs.empty(); });
        waitingBytes += size;
        jobs.push_back(std::move(job));
        const bool wake = waitingBytes >= WakingBytes;
        lock.unlock();
        if (wake)
            work.notify_one();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(mutex);
        flushing = true;
        work.notify_one();
        progress.wait(lock, [this] { return jobs.empty() && !busy; });
        flushing = false;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // Once woken, the thread works until nothing waits.
            if (jobs.empty())
                work.wait(lock,
                          [this] { return stopping || (!jobs.empty() && (flushing || waitingBytes >= WakingBytes)); });
            if (stopping)
                return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            lock.unlock();
            const qsizetype size = job.bytes();
            perform(job);
            const bool keep = job.kind == Job::Stream && job.data.isDetached();
            if (keep)
                job.data.resize(0);
            lock.lock();
            if (keep && spare.size() < SpareBuffersKept)
                spare.push_back(std::move(job.data));
            busy = false;
            waitingBytes -= size;
            progress.notify_all();
        }
    }

    void perform(const Job& job)
    {
        switch (job.kind) {
        case Job::Bytes:
            put(job.data);
            break;
        case Job::ObjectStart:
            beginObject(job.id);
            break;
        case Job::Stream: {
            const QByteArray& packed = deflated(job.data);
            beginObject(job.id);
            put("<< /Filter /FlateDecode /Length " + QByteArray::number(packed.size()) + job.dictionary +
                " >>\nstream\n");
            put(packed);
            put("\nendstream\nendobj\n");
            break;
        }
        }
    }

    // Notes where object `id` starts and writes its "id 0 obj" line.
    void beginObject(int id)
    {
        if (std::size_t(id) >= objectOffsets.size())
            objectOffsets.resize(std::size_t(id) + 1, 0);
        objectOffsets[std::size_t(id)] = writtenBytes;
        put(QByteArray::number(id) + " 0 obj\n");
    }

    void put(const QByteArray& bytes)
    {
        if (writeFailed)
            return;
        if (out.write(bytes) != bytes.size())
            writeFailed = true;
        writtenBytes += bytes.size();
    }

    // One compressor for every stream: reset, not made anew.
    const QByteArray& deflated(const QByteArray& data)
    {
        deflateReset(&zip);
        compressed.resize(qsizetype(deflateBound(&zip, uLong(data.size()))));
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        zip.avail_in = uInt(data.size());
        zip.next_out = reinterpret_cast<Bytef*>(compressed.data());
        zip.avail_out = uInt(compressed.size());
        deflate(&zip, Z_FINISH);
        compressed.resize(compressed.size() - qsizetype(zip.avail_out));
        return compressed;
    }
};

PdfFileOutput::PdfFileOutput(QIODevice& out) : m_impl(std::make_unique<Impl>(out)) {}

PdfFileOutput::~PdfFileOutput() = default;

void PdfFileOutput::write(QByteArray bytes)
{
    m_impl->hand({Job::Bytes, 0, std::move(bytes), {}});
}

void PdfFileOutput::startObject(int id)
{
    m_impl->hand({Job::ObjectStart, id, {}, {}});
}

void PdfFileOutput::writeStream(int id, QByteArray data, QByteArray dictionary)
{
    m_impl->hand({Job::Stream, id, std::move(data), std::move(dictionary)});
}

QByteArray PdfFileOutput::spareBuffer()
{
    const std::lock_guard lock(m_impl->mutex);
    if (m_impl->spare.empty())
        return {};
    QByteArray buffer = std::move(m_impl->spare.back());
    m_impl->spare.pop_back();
    return buffer;
}

void PdfFileOutput::finishWriting()
{
    m_impl->waitUntilIdle();
}

qint64 PdfFileOutput::written() const
{
    return m_impl->writtenBytes;
}

std::vector<qint64> PdfFileOutput::offsets(std::size_t objects) const
{
    std::vector<qint64> all = m_impl->objectOffsets;
    all.resize(std::max(objects, all.size()), 0);
    return all;
}

bool PdfFileOutput::failed() const
{
    return m_impl->writeFailed;
}

} // namespace rolvek
