/*
 * Converts between twips and pixels at the primary screen's logical dpi, and sizes windows and
 * places controls through those conversions.
 */
#include "platform/windows/Twips.h"

#include "platform/windows/WindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>
#include <QWidget>

#include <cmath>

namespace rolvek {

double twipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // Without a screen, or with a dpi of zero, 96 stands in, so nothing divides by zero: 1440 / 96
    // gives 15, and 120 dpi gives 12.
    return TwipsPerInch / (dpi > 0 ? dpi : 96.0);
}

int twipsToPixels(int twips)
{
    return int(std::lround(twips / twipsPerPixel()));
}

int pixelsToTwips(int pixels)
{
    return int(std::lround(pixels * twipsPerPixel()));
}

QSize twipsToPixels(QSize twips)
{
    return {twipsToPixels(twips.width()), twipsToPixels(twips.height())};
}

QRect twipsToPixels(QRect twips)
{
    // Width and height are rounded on their own, not from rounded edges, so equal designed sizes
    // stay equal in pixels.
    return {twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
            twipsToPixels(twips.height())};
}

void setWidgetSizeTwips(QWidget* w, int widthTwips, int heightTwips)
{
    setWindowSize(w, twipsToPixels(QSize(widthTwips, heightTwips)));
}

void placeControls(QWidget* container, std::initializer_list<TwipsPlace> places)
{
    for (const TwipsPlace& p : places) {
        if (auto* w = container->findChild<QWidget*>(p.name))
            w->setGeometry(twipsToPixels(QRect(p.left, p.top, p.width, p.height)));
        else
            qWarning("placeControls: %s has no control %s", qPrintable(container->objectName()), p.name);
    }
}

} // namespace rolvek
