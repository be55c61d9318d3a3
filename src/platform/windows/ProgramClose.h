#pragma once

class QWidget;

namespace rolvek {

// Closes the window as the program does when it unloads its windows (the logoff, the fatal
// report, the network update, the end of the program): while it closes, closingByProgram(window)
// is true, so the window leaves without running Return or asking about unsaved changes.
void closeByProgram(QWidget* window);

// Whether the close now under way is the program's, not the user's (close box, Return).
bool closingByProgram(const QWidget* window);

} // namespace rolvek
