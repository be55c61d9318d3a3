#pragma once

#include "platform/pdf/PdfFontProgram.h"

#include <QFont>
#include <QString>

#include <vector>

namespace rolvek {

// How the PDF writer lays a text out in its fonts: a text of the font's own glyphs, one a character,
// is drawn from them as it stands; any other is shaped as the toolkit prints it, every character from
// the report's font where it has it, else from the installed font the toolkit falls back on for it,
// joined and ordered as its script needs, in the bidi order of the whole text.

// Shaping works at this size, in pixels: positions come out in thousandths of the font size.
constexpr int LayoutPixels = 1000;

// A glyph of a shaped text: its font, its number, and where it stands from the text's start on the
// baseline, in thousandths of the font size (y downwards).
struct PlacedGlyph
{
    const PdfFontProgram* program;
    quint32 glyph;
    double x;
    double y;
};

// The glyphs of one character as a reader sees it (a letter with its marks, a syllable), and the text
// they stand for as it was written.
struct ShapedPiece
{
    std::vector<PlacedGlyph> glyphs;
    QString text;
    QString shown; // what was laid out: the replacement mark for a character no font has
    // By glyph, the character of `shown` that the font maps to it, or empty.
    std::vector<QString> characters;
    // Copied out, the glyphs read as the text only when it is given with them: where they are not
    // one a character, in the order written.
    bool spelled = false;
    // Where the character starts and ends on the line, as the glyphs' positions count.
    double left = 0;
    double right = 0;
    // Where one glyph draws several right-to-left characters (lam and alef as one): each character's
    // own glyph, drawn unseen where it stands within it, and the character, so that a reader takes
    // them in the order they stand on the line; the glyph drawn then copies out as nothing.
    std::vector<PlacedGlyph> hidden;
    std::vector<QString> hiddenCharacters;
    double hiddenShare = 0; // the width each takes
};

// Whether the text draws from the font's own glyphs alone, one a character and no shaping (the
// Latin, Greek, Cyrillic and Armenian letters but not the combining marks); its glyphs are left in
// `glyphs`.
bool drawnByItself(const PdfFontProgram& program, const QString& text, std::vector<quint32>& glyphs);

// The width of a text drawn by itself from its glyphs, in thousandths of the font size.
double plainWidth(const PdfFontProgram& program, const std::vector<quint32>& glyphs);

// A text that does not draw by itself, shaped into the glyphs of the fonts that draw it, piece by
// piece; returns its width in thousandths of the font size. `glyphs` is room for the work.
double shapedText(const QFont& font, const PdfFontProgram& program, const QString& text, std::vector<quint32>& glyphs,
                  std::vector<ShapedPiece>& pieces);

// How wide any text is, in thousandths of the font size, as the writer prints it.
double textWidth(const PdfFontProgram& program, const QFont& font, const QString& text, std::vector<quint32>& glyphs);

} // namespace rolvek
