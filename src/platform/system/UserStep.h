#pragma once

#include <QString>

#include <chrono>
#include <vector>

namespace rolvek {

// One step of the user's: the work of one event that the event loop the user is at delivers on the
// user-interface thread (a click or key, a queued call, a timer's), up to its return to that loop.
// A box or a window shown modally runs a loop of its own inside the step, whose events are steps
// of their own; the step goes on when that loop ends. Where no loop runs (start-up, a test's own
// calls), a pass of events its caller runs, or a box's loop waiting for the user, ends the step.
// What a step has told, and what it has waited for servers that do not answer, live in it.

// True the first time this step tells `text`, which it now has; false for the same text again
// within the step. Off the user-interface thread, or with no application, always true.
bool firstTellingThisStep(const QString& text);

// A user's step waits for servers that do not answer no longer than one bound in all: what its
// exchanges spent on an outage is charged to it, and a connection is opened again within the step
// only for the time that is left. Off the user-interface thread every exchange has a bound of its own.
std::chrono::milliseconds stepWaitLeft(std::chrono::milliseconds bound);
void chargeStepWait(std::chrono::milliseconds waited);

// Held while a step runs events itself as it waits (DoEvents, a server's answer): what they
// deliver belongs to the step, which goes on after them.
class EventsWithinStep
{
public:
    EventsWithinStep();
    ~EventsWithinStep();
    EventsWithinStep(const EventsWithinStep&) = delete;
    EventsWithinStep& operator=(const EventsWithinStep&) = delete;

private:
    int m_level = -1; // the loop level of the step it holds; -1: off the user-interface thread
};

// Held while a step waits for work done beside it (a server's answer, rows read aside): the windows
// paint, take their exposures and show the wait, and nothing else runs that could act on the
// half-done step. Timers, queued calls and deferred deletes are held back and run in their order
// once the wait is over, after the step; the user's input stays queued at the window system.
class StepWait
{
public:
    StepWait();
    ~StepWait();
    StepWait(const StepWait&) = delete;
    StepWait& operator=(const StepWait&) = delete;

    // One pass of the window system's events and of the paints they ask for.
    void paintAndExpose();

private:
    void holdBack();

    struct Held;
    std::vector<Held> m_held;
    EventsWithinStep m_within;
};

} // namespace rolvek
