#pragma once

class QWidget;

namespace rolvek {

// The program's main window, registered once by the main window itself when it loads, for the
// windows and routines that report to it, hide it or return to it. nullptr before it loads and
// once it is gone.
void setMainForm(QWidget* window);
QWidget* mainForm();

} // namespace rolvek
