#pragma once

#include <QStringList>

class QWidget;

namespace rolvek::test {

// Where a window does not hold its texts: a single-line label, button, check box or option button
// whose text is wider than the room its widget gives it, a word-wrapped label whose text needs more
// height than it has, or a multi-line text box that shows fewer lines than its designed height
// holds; a picture button without a picture, or whose caption does not fit beside it; a list's or
// grid's heading cut, a grid column past the view's edge, a scroll bar for empty columns, a cell
// text cut, or fewer whole rows than the grid's height holds at one line a row.
// Each entry names the control and the figures. Hidden controls are left out.
QStringList textFitFaults(const QWidget* window);

// Where a control of a captioned frame stands over the frame's caption or border, not a pixel clear.
QStringList frameCaptionFaults(const QWidget* window);

} // namespace rolvek::test
