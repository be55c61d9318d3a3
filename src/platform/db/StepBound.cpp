#include "platform/db/StepBound.h"

#include "platform/db/ServerWait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace rolvek::detail {

namespace {

std::chrono::milliseconds g_spent{0}; // by the current step on servers that did not answer
int g_stepLevel = -1;                 // the event loop the step's event came from; -1: no step charged

bool onTheEventsThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool g_armed = false; // a look at whether the step is over is on its way

// The step is over once its event loop runs again with no wait of it in progress; a box the step
// shows runs a loop of its own inside the step. Before any loop runs (at start-up) the user's
// answer to a box is the next step.
void endStepWhenItsLoopRuns()
{
    g_armed = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        g_armed = false;
        if (g_stepLevel < 0 || waitingForServer())
            return; // looked at again as the wait ends
        if (g_stepLevel > 0 && QThread::currentThread()->loopLevel() > g_stepLevel) {
            g_armed = true;
            QTimer::singleShot(20, QCoreApplication::instance(), endStepWhenItsLoopRuns);
            return;
        }
        g_spent = {};
        g_stepLevel = -1;
    });
}

} // namespace

std::chrono::milliseconds stepWaitLeft(std::chrono::milliseconds bound)
{
    if (!onTheEventsThread())
        return bound;
    return std::max(bound - g_spent, std::chrono::milliseconds(0));
}

void chargeStepWait(std::chrono::milliseconds waited)
{
    if (!onTheEventsThread() || waited.count() <= 0)
        return;
    g_spent += waited;
    if (g_stepLevel < 0)
        g_stepLevel = QThread::currentThread()->loopLevel();
    if (!g_armed)
        endStepWhenItsLoopRuns();
}

void stepWaitEnded()
{
    if (g_stepLevel >= 0 && !g_armed && onTheEventsThread())
        endStepWhenItsLoopRuns();
}

} // namespace rolvek::detail
