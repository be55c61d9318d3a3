#pragma once

#include "platform/Twips.h"

class QWidget;

namespace rolvek {

// The main window, which the postage windows report to and return to; nullptr before it loads.
QWidget* MainMenuWindow();

} // namespace rolvek
