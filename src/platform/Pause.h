#pragma once

namespace rolvek {

// Waits the given milliseconds; the program's deliberate pauses all go through here. Nothing is
// handled meanwhile: keys and clicks wait in the window system's queue.
void Pause(int ms);

// Test seam: with pauses off, Pause returns at once.
void setPausesEnabled(bool on);
bool pausesEnabled();

// Lets the toolkit handle pending events (paint, timers, queued calls) before the handler goes on;
// they belong to the user's step that runs them (UserStep.h). The user's keys and clicks stay
// queued at the window system for the event loop once the handler has returned: one handled in the
// middle of the handler would act on a step, or land in a field, that is still half done.
void DoEvents();

} // namespace rolvek
