#pragma once

namespace rolvek {

// The program's entry: brings it from a cold start to the main window. Returns once the main
// window is shown (or the program has ended); the event loop runs the program from there.
void Main();

} // namespace rolvek
