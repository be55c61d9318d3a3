#pragma once

namespace rolvek {

// Waits the given milliseconds; the program's deliberate pauses all go through here. Nothing is
// handled meanwhile: keys and clicks wait in the window system's queue.
void Pause(int ms);

// Test seam: with pauses off, Pause returns at once.
void setPausesEnabled(bool on);
bool pausesEnabled();

// What DoEvents does with the keys and clicks that are waiting.
enum class InputEvents {
    Process, // handled now, like every other pending event
    Hold,    // left waiting, in order, for the event loop once the handler has returned
};

// Lets the toolkit handle pending events (paint, timers and, unless held, input) before the handler
// goes on; they belong to the user's step that runs them (UserStep.h).
// A handler that runs inside a focus change or a key holds the input: a key handled in the middle
// of it would land in a field that is still being set up.
void DoEvents(InputEvents input = InputEvents::Process);

} // namespace rolvek
