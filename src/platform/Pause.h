#pragma once

namespace rolvek {

// Waits the given milliseconds; the program's deliberate pauses all go through here.
void Pause(int ms);

// Test seam: with pauses off, Pause returns at once.
void setPausesEnabled(bool on);
bool pausesEnabled();

// Lets the toolkit handle pending events (paint, input) before the next step.
void DoEvents();

} // namespace rolvek
