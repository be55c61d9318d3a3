#pragma once

namespace rolvek {

// The program's entry: brings it from a cold start to the main window. Returns once the main
// window is shown (or the program has ended); the event loop runs the program from there.
void Main();

// Hands the rest of the program what it reaches through the shell: the main window's database
// labels, the unloading of every window before a fatal end, the help key and the program's icon.
void registerShellServices();

} // namespace rolvek
