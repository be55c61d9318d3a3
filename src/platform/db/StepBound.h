#pragma once

#include <chrono>

namespace rolvek::detail {

// A user's step (the work of one event, up to its return to the event loop) waits for servers that
// do not answer no longer than one bound in all: what its exchanges spent on an outage is charged
// to it, and a connection is opened again within the step only for the time that is left.
// Off the user-interface thread every exchange has a bound of its own.
std::chrono::milliseconds stepWaitLeft(std::chrono::milliseconds bound);
void chargeStepWait(std::chrono::milliseconds waited);
// Called as the user-interface thread's wait for a server ends: the step may be over now.
void stepWaitEnded();

} // namespace rolvek::detail
