#pragma once

namespace rolvek {

// Waits the given milliseconds; the program's deliberate pauses all go through here. Nothing is
// handled meanwhile: keys and clicks wait in the window system's queue.
void Pause(int ms);

// Test seam: with pauses off, Pause returns at once.
void setPausesEnabled(bool on);
bool pausesEnabled();

// What DoEvents does with the user's keys and clicks that wait at the window system.
enum class InputEvents {
    Hold,    // left waiting, in order, for the event loop once the handler has returned
    Process, // handled now: where the handler waits for them (abandoning a call) or drops them
};

// Lets the toolkit handle pending events (paint, timers, queued calls) before the handler goes on;
// they belong to the user's step that runs them (UserStep.h). The user's keys and clicks stay
// queued unless asked for: one handled in the middle of the handler would act on a step, or land in
// a field, that is still half done.
void DoEvents(InputEvents input = InputEvents::Hold);

} // namespace rolvek
