#pragma once

#include "platform/db/RecordRow.h"

#include <QList>

#include <functional>
#include <future>
#include <mutex>
#include <vector>

namespace rolvek::detail {

// Work of the recordsets beside the user-interface thread: reads of a list's rest and frees of
// dropped lists. The application waits for it as it ends, so no worker outlives the event loop it
// hands its rows to.
class AsideWork
{
public:
    ~AsideWork();
    static AsideWork& instance();

    void start(std::function<void()> work);
    // Waits for every work started so far; what it posted is in this thread's events by then.
    void waitForAll();

private:
    AsideWork() = default;
    std::mutex m_mutex;
    std::vector<std::shared_future<void>> m_work;
    bool m_waitsAtExit = false;
};

inline void startAside(std::function<void()> work)
{
    AsideWork::instance().start(std::move(work));
}

// Frees a dropped list; a long one beside this thread (see AsideWork.cpp for why).
void freeAside(QList<Row>&& rows);

} // namespace rolvek::detail
