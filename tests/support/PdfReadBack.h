#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace rolvek::test {

// Printed output read back the way a person would check it: poppler's text and pixels.

// A word as poppler finds it, its box in points from the top-left of its page.
struct PdfWord
{
    int page = 0;
    QString text;
    QRectF box;
};

// Runs a program with its arguments; its standard output, or an empty text (with a warning) on failure.
QByteArray runTool(const QString& program, const QStringList& args);

QList<PdfWord> pdfWords(const QString& pdf);
// What poppler complains of while it opens a PDF and reads every page's text (a cross-reference
// table it has to rebuild, an object it cannot find, a font it cannot read); empty for a sound file,
// one entry for a file it cannot open at all.
QStringList popplerComplaints(const QByteArray& pdf);
// A stream's data as the PDF writer compresses it, inflated; empty where it is no zlib stream.
QByteArray inflated(const QByteArray& packed);
QString pdfText(const QString& pdf);
int pdfPageCount(const QString& pdf);
// A page's size in points.
QSizeF pdfPageSize(const QString& pdf, int page = 1);
// A page rasterised by pdftoppm in grey at the given dots per inch.
QImage pdfPageImage(const QString& pdf, int dpi, int page = 1);

// The bounding boxes of the connected dark areas of an image (darker than threshold), left to right.
QList<QRect> darkAreas(const QImage& image, int threshold = 128);
// Only the areas that lie wholly inside a rectangle.
QList<QRect> areasInside(const QList<QRect>& areas, const QRect& region);

// Bars read back as F (full) and h (half), by their heights against the tallest.
QString barPattern(const QList<QRect>& bars);
// The POSTNET digits between the frame bars of a pattern, "?" for five bars that are no digit, or "?"
// alone for a pattern that is no bar code.
QString decodePostnet(const QString& pattern);

} // namespace rolvek::test
