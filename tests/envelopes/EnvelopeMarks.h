#pragma once

// An envelope's FIM and POSTNET bars read back from a printed page and held against the places the
// postal service reads them: the FIM's right bar 2 in +- 1/8 from the envelope's right edge, its bars
// from within 1/8 in of the top edge to 5/8 in +- 1/8 below it; the bars in the bar code clear zone
// (4 3/4 in from the right edge, 5/8 in from the bottom), the leftmost 3 1/2 to 4 1/4 in from the
// right edge.

#include "PdfReadBack.h"

#include "envelopes/BarCode.h"
#include "envelopes/EnvelopePrint.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace rolvek::test {

// The tall dark areas of a page: the FIM's bars, which no text or POSTNET bar reaches.
inline QList<QRect> fimBars(const QList<QRect>& areas, int dpi)
{
    QList<QRect> bars;
    for (const QRect& a : areas) {
        if (a.height() > dpi * 3 / 8)
            bars << a;
    }
    return bars;
}

// Where the envelope lies on the landscape Letter page, in inches from the paper's left and top: centred
// against the page's right edge, lifted to the top by the tray, or low and to the left in the right
// feed.
struct EnvelopeOnPage
{
    double right = 0;
    double top = 0;
    double bottom = 0;
};
inline EnvelopeOnPage envelopeOnPage(double height, double width, EnvelopeFeed feed)
{
    const FeedOffsets shift = feedOffsets(feed, height, width);
    EnvelopeOnPage e;
    e.right = 11 + shift.FeedColumnOffset / 10.0;
    e.top = (8.5 - height) / 2 + shift.FeedLineOffset / 10.0;
    e.bottom = e.top + height;
    return e;
}

// What of the FIM (where the envelope has a place for one) and the bars of the ZIP code is not where the
// postal service reads it, on a page rasterised at dpi; empty when all is.
inline QStringList uspsFaults(const QImage& page, int dpi, const EnvelopeOnPage& e, bool hasFim,
                              const QString& zipWithCheck)
{
    QStringList faults;
    const QList<QRect> areas = darkAreas(page);
    const auto inches = [dpi](double px) { return px / dpi; };
    const QList<QRect> fim = fimBars(areas, dpi);
    if (hasFim && fim.size() == 5) {
        const double fromRight = e.right - inches(fim.last().right() + 1);
        if (qAbs(fromRight - 2) > 0.125)
            faults << QString("FIM %1 in from the right").arg(fromRight);
        for (const QRect& bar : fim) {
            const double start = inches(bar.top()) - e.top;
            if (start < -0.01 || start > 0.125)
                faults << QString("FIM starts %1 in down").arg(start);
            const double end = inches(bar.bottom() + 1) - e.top;
            if (qAbs(end - 0.625) > 0.125)
                faults << QString("FIM ends %1 in down").arg(end);
        }
    } else if (hasFim || !fim.isEmpty()) {
        faults << QString("%1 FIM bars").arg(fim.size());
    }
    const QRect zone(int((e.right - 4.75) * dpi), int((e.bottom - 0.625) * dpi), int(4.75 * dpi), int(0.625 * dpi));
    const QList<QRect> bars = areasInside(areas, zone);
    const QString decoded = decodePostnet(barPattern(bars));
    if (decoded != zipWithCheck)
        faults << "the clear zone's bars read " + decoded;
    if (!bars.isEmpty()) {
        const double leftmost = e.right - inches(bars.first().left());
        if (leftmost < 3.5 || leftmost > 4.25)
            faults << QString("leftmost bar %1 in from the right").arg(leftmost);
    }
    return faults;
}

} // namespace rolvek::test
