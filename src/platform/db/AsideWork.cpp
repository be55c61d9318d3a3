#include "platform/db/AsideWork.h"

#include "platform/db/Recordset.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <malloc.h>

namespace rolvek::detail {

namespace {

// Set once the work aside is gone, at the program's end; a list freed after that frees its rows
// where it is.
std::atomic<bool> asideWorkEnded{false};

} // namespace

AsideWork::~AsideWork()
{
    waitForAll();
    asideWorkEnded = true;
}

AsideWork& AsideWork::instance()
{
    static AsideWork work;
    return work;
}

void AsideWork::start(std::function<void()> work)
{
    const std::lock_guard lock(m_mutex);
    if (!m_waitsAtExit && QCoreApplication::instance()) {
        qAddPostRoutine([] { instance().waitForAll(); });
        m_waitsAtExit = true;
    }
    std::erase_if(m_work, [](const std::shared_future<void>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    m_work.push_back(std::async(std::launch::async, std::move(work)).share());
}

void AsideWork::waitForAll()
{
    std::vector<std::shared_future<void>> work;
    {
        const std::lock_guard lock(m_mutex);
        work = m_work;
    }
    for (const std::shared_future<void>& w : work)
        w.wait();
}

// A long list's rows are freed beside the user-interface thread: freeing tens of thousands of
// values would hold up the events behind it. The memory they took goes back to the system, so a
// long list read once does not keep the program large after its window has closed: opening and
// closing the contact editor again and again keeps about 11 MiB over the start this way, and 30 MiB
// (50,000 contacts) or 125 MiB (500,000) freed in place (bench_phonewindows, BM_EditorLongRun).
void freeAside(QList<Row>&& rows)
{
    QList<Row> dropped = std::move(rows);
    if (dropped.size() > Recordset::FirstPart && !asideWorkEnded)
        startAside([dropped = std::move(dropped)]() mutable {
            dropped = {};
#ifndef __SANITIZE_ADDRESS__
            // Under AddressSanitizer the memory is the sanitizer's allocator's: the C library's
            // trim has none of it to give back, and walking its unused heap from several threads
            // at once has been seen to fault.
            malloc_trim(0);
#endif
        });
}

} // namespace rolvek::detail
