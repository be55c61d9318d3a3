#pragma once

#include <functional>

namespace rolvek::detail {

// The text a window shows while a server keeps it waiting.
inline constexpr const char* serverWaitText = "Waiting for the database server to answer...";

// Runs a statement to a server on a worker while this thread waits for the answer. The connection's
// read and write time-outs bound the wait; a wait longer than a moment is shown through
// db::services.showServerWait, and the windows keep painting and their timers run.
// The user's own input waits until the answer, so no second click acts on a half-done step.
bool answerOf(const std::function<bool()>& statement);

} // namespace rolvek::detail

namespace rolvek {

// True while this thread waits for a server's answer and lets the windows' events run meanwhile:
// what belongs to the step that waits (telling an outage once per step) waits for it to end.
bool waitingForServer();

} // namespace rolvek
