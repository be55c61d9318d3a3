/*
 * Blocks the calling thread for a pause, or runs one pass of waiting events inside the step in
 * progress.
 */
#include "platform/system/Pause.h"

#include "platform/system/UserStep.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace rolvek {

namespace {
// Unset or empty leaves pauses on; a value of "0" turns them off too.
bool g_pauses = qEnvironmentVariableIsEmpty("ROLVEK_NO_PAUSE");
}

void Pause(int ms)
{
    if (g_pauses && ms > 0)
        QThread::msleep(ms);
}

void setPausesEnabled(bool on)
{
    g_pauses = on;
}

bool pausesEnabled()
{
    return g_pauses;
}

void DoEvents(InputEvents input)
{
    const EventsWithinStep within;
    QCoreApplication::processEvents(input == InputEvents::Process ? QEventLoop::AllEvents
                                                                  : QEventLoop::ExcludeUserInputEvents);
}

} // namespace rolvek
