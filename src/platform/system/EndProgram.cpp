#include "platform/system/EndProgram.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace rolvek {

namespace {
std::function<void(int)>& handler()
{
    static std::function<void(int)> h;
    return h;
}
bool g_ended = false;
} // namespace

void EndProgram(int exitCode)
{
    g_ended = true;
    if (handler()) {
        handler()(exitCode);
        return;
    }
    // Everything the program keeps is already on disk when it ends (the log is flushed per entry,
    // settings per write, the databases per transaction); static destructors would only tear down
    // database drivers under connections that are still open.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void setEndProgramHandler(std::function<void(int)> h)
{
    handler() = std::move(h);
}

bool programEnded()
{
    return g_ended;
}

void resetProgramEnded()
{
    g_ended = false;
}

} // namespace rolvek
