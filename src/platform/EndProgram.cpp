#include "platform/EndProgram.h"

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
    std::fflush(nullptr);
    std::exit(exitCode);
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
