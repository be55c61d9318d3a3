#pragma once

#include <initializer_list>

class QWidget;

namespace rolvek {

// Where a control of a postage window stands, in twips inside its frame.
struct TwipsPlace
{
    const char* name;
    int left, top, width, height;
};
// Puts each named control of the window at its place.
void placeControlsInTwips(QWidget* window, std::initializer_list<TwipsPlace> places);

// The main window, which the postage windows report to and return to; nullptr before it loads.
QWidget* MainMenuWindow();

} // namespace rolvek
