#pragma once

#include <QRect>
#include <QSize>

#include <initializer_list>

class QWidget;

namespace rolvek {

constexpr int TwipsPerInch = 1440;

// 15 twips to a pixel at 96 dpi, scaled by the screen's logical dpi.
double twipsPerPixel();
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
QSize twipsToPixels(QSize twips);
QRect twipsToPixels(QRect twips);

// Sizes a window by its outer size in twips, as a form's Width and Height give it.
void setWidgetSizeTwips(QWidget* w, int widthTwips, int heightTwips);

// One control's place in its container as the design gives it, in twips.
struct TwipsPlace
{
    const char* name; // the control's objectName
    int left, top, width, height;
};
// Places the named descendants of the container; a name that none has is a fault of the table
// and is warned of.
void placeControls(QWidget* container, std::initializer_list<TwipsPlace> places);

} // namespace rolvek
