#pragma once

#include "platform/db/Services.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace rolvek::detail {

// The text a window shows while a server keeps it waiting.
inline constexpr const char* serverWaitText = "Waiting for the database server to answer...";
// The text a window shows while rows of a local database file are still being read.
inline constexpr const char* localFileWaitText = "Reading the database file...";

// Runs one connection's exchanges with its server, one after another, while the user-interface
// thread waits for them. It ends with its connection: an exchange still on it is waited for, so
// none runs on after the connection (or the program, and the drivers with it) has gone.
class StatementThread
{
public:
    StatementThread();
    ~StatementThread();
    StatementThread(const StatementThread&) = delete;
    StatementThread& operator=(const StatementThread&) = delete;

    std::future<bool> run(const std::function<bool()>& statement);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Runs a statement to a server on its connection's thread, beside this one, and returns its answer;
// meanwhile the windows keep painting, and nothing else runs (UserStep.h, StepWait): no timer, queued
// call, deferred delete or input acts on the half-done step. The connection's read and write
// time-outs bound the wait; a wait longer than a moment is shown through db::services.showServerWait.
bool answerWhilePainting(StatementThread& thread, const std::function<bool()>& statement);

// True where a wait lets the windows paint: on the user-interface thread of a program with windows.
bool waitsWithEvents();

// Waits for work done beside this thread (rows read on a worker) as for a server's answer, until
// `readyWithin` (which may wait up to the time given) finds it done. Where no events run it only
// asks `readyWithin` again and again. `what` is what the wait is told as.
void awaitBeside(const std::function<bool(std::chrono::milliseconds)>& readyWithin,
                 db::WaitingFor what = db::WaitingFor::Server);

} // namespace rolvek::detail

namespace rolvek {

// True while this thread waits for a server's answer and lets the windows paint meanwhile.
bool waitingForServer();

} // namespace rolvek
