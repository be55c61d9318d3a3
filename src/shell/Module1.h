#pragma once

namespace rolvek {

// The program's entry: brings it from a cold start to the main window. Returns once the main
// window is shown (or the program has ended); the event loop runs the program from there.
void Main();
// Start-up once the program knows who it is (InitAppInfo): the splash window, the databases, the
// rates and the dialer setup, the main window shown.
void StartProgram();

// Hands the layers below what they reach through the shell, once (their services: closing the
// databases and unloading every window before the program ends, the main window's database
// labels, the status gate, the logoff, the update, the database window's frame, the About box and
// the support e-mail), then the help key and the program's icon.
void registerShellServices();

} // namespace rolvek
