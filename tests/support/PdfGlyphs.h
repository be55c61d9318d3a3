#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace rolvek::test {

// A character of a PDF as poppler reads it back, with the box of the glyph it came from, in points
// from the page's top-left corner. The characters of a text given for several glyphs share out the
// glyphs' box among them, in the order written.
struct PdfGlyph
{
    int page = 0;
    QString text;
    QRectF box;
};

QList<PdfGlyph> pdfGlyphs(const QString& pdf);

// The letters of the glyphs whose middles lie inside a region of a page, left to right: what the eye
// meets along the line. Blanks, marks and format characters are left out, and each letter is taken in
// its compatibility form (an Arabic letter's joined form as the letter).
QString drawnLetters(const QList<PdfGlyph>& glyphs, int page, const QRectF& region);

// The same for a text as ICU's bidi algorithm orders it, the line's direction that of its first
// letter with a direction (left to right where none has): the order its glyphs must be drawn in.
QString bidiLetters(const QString& logical);

// The lines of glyphs of page 1 whose middles lie inside a region, top to bottom, each as a strip of
// the region.
QList<QRectF> glyphLines(const QList<PdfGlyph>& glyphs, const QRectF& region);

// Whether some line of page 1 holds the letters of a text in the order ICU's bidi algorithm draws it.
bool someLineDraws(const QList<PdfGlyph>& glyphs, const QString& logical);

// A PDF's text as a reader copies it out: pdftotext's, without the direction marks poppler puts
// around a right-to-left word.
QString copiedText(const QString& pdf);

// Whether a text copies out of a PDF's text (copiedText) as typed. Poppler reads a line that runs left to right word by
// word in the order the words stand on it, a right-to-left word in its own order and a mark beside it on the side where
// it is drawn: of a text with a right-to-left letter, each word copies out as typed, without the punctuation around it.
bool copiesOut(const QString& pdfText, const QString& typed);

} // namespace rolvek::test
