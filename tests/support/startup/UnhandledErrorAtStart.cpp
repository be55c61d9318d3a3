// Linked into every test program. QtTest reports an exception that leaves a test function only as
// "Caught unhandled exception" and throws it on, to the end of the program: this prints what the
// error said first, so a failure that comes once in many runs can be traced from its one log.
#include "platform/RtError.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

std::terminate_handler g_previous = nullptr;

void tellUnhandledError()
{
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const rolvek::RtError& e) {
            std::fprintf(stderr, "unhandled error %d: %s (source: %s)\n", e.number, qPrintable(e.description),
                         qPrintable(e.source));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "unhandled exception: %s\n", e.what());
        } catch (...) {
        }
    }
    if (g_previous)
        g_previous();
    std::abort();
}

void unhandledErrorReport()
{
    g_previous = std::set_terminate(tellUnhandledError);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(unhandledErrorReport)
