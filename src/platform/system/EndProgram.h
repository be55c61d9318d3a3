#pragma once

#include <functional>

namespace rolvek {

// Ends the program at once. Callers return right after calling it, because a test may have
// replaced the ending with one that only records it.
void EndProgram(int exitCode = 0);

// Test seam: the replacement is called instead of ending the process; an empty one restores the real ending.
void setEndProgramHandler(std::function<void(int)> handler);

// Whether EndProgram has been called since the last reset (for the seam's users).
bool programEnded();
void resetProgramEnded();

} // namespace rolvek
