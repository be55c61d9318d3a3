#pragma once

// For tests and benchmarks that must know the recordsets' work beside the thread is done.

#include "platform/db/AsideWork.h"

namespace rolvek::test {

// Waits for every read and free beside this thread to end; what was read is posted to this
// thread's events by then. The program's end waits so too.
inline void waitForWorkAside()
{
    detail::AsideWork::instance().waitForAll();
}

} // namespace rolvek::test
