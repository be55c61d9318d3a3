#pragma once

#include <QRect>
#include <QSize>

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

} // namespace rolvek
