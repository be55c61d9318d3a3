#include "platform/pdf/PdfTextShaping.h"

#include "platform/pdf/BidiOrder.h"
#include "platform/print/FontCoverage.h"
#include "platform/pdf/PdfFontTable.h"

#include <QGlyphRun>
#include <QMutex>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <utility>

namespace rolvek {

namespace {

// Runs laid out and kept per font are kept up to this many; a book's repeated names stay, the unique
// ones come and go.
constexpr int ShapedRunsKept = 20000;

// The texts the program's report fonts draw from their own glyphs alone, one glyph a character and no
// shaping: the Latin, Greek, Cyrillic and Armenian letters but not the combining marks.
bool simpleCharacter(char16_t c)
{
    return c < 0x0590 && (c < 0x0300 || c > 0x036f);
}

// Gives a right-to-left ligature its characters' own glyphs, each an equal share of the glyph's width
// from its right edge leftwards; false where the font lacks one.
bool hideCharacters(ShapedPiece& piece)
{
    piece.hidden.clear();
    piece.hiddenCharacters.clear();
    if (piece.glyphs.size() != 1 || !piece.glyphs[0].program->valid || piece.text != piece.shown ||
        !needsBidiOrder(piece.text))
        return false;
    const PlacedGlyph& drawn = piece.glyphs[0];
    std::vector<quint32> own;
    const QList<uint> characters = piece.text.toUcs4();
    // The glyph's own width: the characters' places within it may leave a blank beside it.
    const double right =
        drawn.x + drawn.program->advance(drawn.glyph) * double(LayoutPixels) / drawn.program->unitsPerEm;
    const double share = (right - drawn.x) / double(characters.size());
    double at = right;
    for (const uint c : characters) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        drawn.program->glyphsOf(character, own);
        if (own.size() != 1 || own[0] == 0 || drawn.program->advance(own[0]) == 0) {
            piece.hidden.clear();
            piece.hiddenCharacters.clear();
            return false;
        }
        at -= share;
        piece.hidden.push_back({drawn.program, own[0], at, drawn.y});
        piece.hiddenCharacters.push_back(character);
    }
    piece.hiddenShare = share;
    return true;
}

void shiftPiece(ShapedPiece& piece, double by)
{
    for (PlacedGlyph& g : piece.glyphs)
        g.x += by;
    piece.left += by;
    piece.right += by;
}

// Which glyph of a piece draws which of its characters, by the fonts' own character maps.
void matchCharacters(ShapedPiece& piece)
{
    std::vector<QString> characters;
    for (qsizetype i = 0; i < piece.shown.size(); ++i) {
        const bool pair = piece.shown[i].isHighSurrogate() && i + 1 < piece.shown.size();
        characters.push_back(piece.shown.mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    std::vector<quint32> found;
    std::vector<bool> taken(characters.size(), false);
    int last = -1;
    bool inOrder = true;
    for (const PlacedGlyph& g : piece.glyphs) {
        QString match;
        for (std::size_t c = 0; c < characters.size() && match.isNull(); ++c) {
            if (taken[c])
                continue;
            g.program->glyphsOf(characters[c], found);
            if (found.size() == 1 && found[0] == g.glyph && g.glyph != 0) {
                taken[c] = true;
                match = characters[c];
                inOrder = inOrder && int(c) > last;
                last = int(c);
            }
        }
        piece.characters.push_back(match);
    }
    bool all = piece.glyphs.size() == characters.size();
    for (const bool t : taken)
        all = all && t;
    if (piece.glyphs.size() == 1 && piece.characters[0].isNull() && piece.glyphs[0].glyph != 0) {
        // One glyph for several characters (a ligature, a letter with its accent made one).
        piece.characters[0] = piece.shown;
        all = characters.size() == 1;
    }
    piece.spelled = piece.shown != piece.text || !all || !inOrder;
}

// A text the toolkit lays out as it prints it: every character from the report's font where it has
// it, else from the installed font that fontconfig finds for it, joined and ordered as its script
// needs; a character no installed font has becomes the replacement mark. Returns the width in
// thousandths of the font size.
double shape(const QFont& font, const QString& text, std::vector<ShapedPiece>* pieces)
{
    // What is laid out, and where each of its characters starts in the text as written.
    QString printable;
    std::vector<qsizetype> written;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString one = text.mid(i, pair ? 2 : 1);
        const QString shown = printableText(one);
        for (qsizetype k = 0; k < shown.size(); ++k)
            written.push_back(i);
        printable += shown;
        if (pair)
            ++i;
    }
    written.push_back(text.size());
    QFont sized(font);
    sized.setPixelSize(LayoutPixels);
    sized.setHintingPreference(QFont::PreferNoHinting);
    QTextLayout layout(printable, sized);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return 0;
    }
    line.setLineWidth(1e9);
    layout.endLayout();
    if (pieces) {
        const double baseline = line.y() + line.ascent();
        for (int from = 0; from < printable.size();) {
            int to = from + 1;
            while (to < printable.size() && !layout.isValidCursorPosition(to))
                ++to;
            ShapedPiece piece;
            piece.text = text.mid(written[std::size_t(from)], written[std::size_t(to)] - written[std::size_t(from)]);
            piece.shown = printable.mid(from, to - from);
            // Right to left, a character's first edge is its right one.
            const double edges[] = {line.cursorToX(from), line.cursorToX(to)};
            piece.left = std::min(edges[0], edges[1]);
            piece.right = std::max(edges[0], edges[1]);
            for (const QGlyphRun& run : layout.glyphRuns(from, to - from)) {
                const PdfFontProgram& program = PdfFontTable::fonts().programOf(run.rawFont());
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                    // A glyph of several characters (lam and alef as one) comes with each of them:
                    // it is drawn once, with the first.
                    const PlacedGlyph g{&program, glyphs[i], positions[i].x(), positions[i].y() - baseline};
                    const auto same = [&g](const PlacedGlyph& o) {
                        return o.program == g.program && o.glyph == g.glyph && o.x == g.x && o.y == g.y;
                    };
                    if (pieces->empty() ||
                        std::none_of(pieces->back().glyphs.begin(), pieces->back().glyphs.end(), same))
                        piece.glyphs.push_back(g);
                }
            }
            from = to;
            if (piece.glyphs.empty() && !pieces->empty()) {
                // Drawn by the glyph before it (lam and alef as one): that glyph stands for both.
                ShapedPiece& before = pieces->back();
                before.text += piece.text;
                before.shown += piece.shown;
                if (hideCharacters(before)) {
                    before.characters[0].clear();
                    before.spelled = false;
                } else if (before.glyphs.size() == 1 && before.text == before.shown) {
                    before.characters[0] = before.shown;
                } else {
                    before.spelled = true;
                }
                before.left = std::min(before.left, piece.left);
                before.right = std::max(before.right, piece.right);
                continue;
            }
            // The runs of a piece come font by font in no set order: its glyphs go left to right.
            std::stable_sort(piece.glyphs.begin(), piece.glyphs.end(),
                             [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.x < b.x; });
            matchCharacters(piece);
            pieces->push_back(std::move(piece));
        }
    }
    return line.naturalTextWidth();
}

// Characters that change with their neighbours (joined, reordered, combined, or setting the
// direction), which only a layout of the whole text draws right.
bool needsShaping(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036f) || (c >= 0x0590 && c <= 0x08ff) || (c >= 0x0900 && c <= 0x0dff) ||
           (c >= 0x0e00 && c <= 0x0fff) || (c >= 0x1000 && c <= 0x109f) || (c >= 0x1100 && c <= 0x11ff) ||
           (c >= 0x1700 && c <= 0x18af) || (c >= 0x1a00 && c <= 0x1aff) || (c >= 0x1b00 && c <= 0x1dff) ||
           (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) ||
           (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xa800 && c <= 0xabff) || (c >= 0xd7b0 && c <= 0xd7ff) ||
           (c >= 0xfb1d && c <= 0xfdff) || (c >= 0xfe00 && c <= 0xfe2f) || (c >= 0xfe70 && c <= 0xfeff) ||
           (c >= 0x1f1e6 && c <= 0x1f1ff) || (c >= 0x1f3fb && c <= 0x1f3ff) || (c >= 0xe0000 && c <= 0xe01ef) ||
           (c >= 0x10a00 && c <= 0x10fff) || (c >= 0x11000 && c <= 0x11fff);
}

// A character the report's font lacks, drawn by itself from the font the toolkit falls back on:
// found once for each font and character, as a layout of the character alone.
struct FallbackGlyph
{
    bool alone = false; // one glyph: it can be drawn by itself
    PlacedGlyph glyph{};
    double advance = 0; // thousandths of the font size
    bool replaced = false;
};

FallbackGlyph fallbackGlyph(const QFont& font, const PdfFontProgram& primary, char32_t c)
{
    static QMutex lock;
    static std::map<std::pair<const PdfFontProgram*, char32_t>, FallbackGlyph> known;
    {
        const QMutexLocker locker(&lock);
        const auto it = known.find({&primary, c});
        if (it != known.end())
            return it->second;
    }
    std::vector<ShapedPiece> pieces;
    FallbackGlyph found;
    found.advance = shape(font, QString::fromUcs4(&c, 1), &pieces) * 1000.0 / LayoutPixels;
    if (pieces.size() == 1 && pieces[0].glyphs.size() == 1) {
        found.alone = true;
        found.glyph = pieces[0].glyphs[0];
        found.glyph.x = 0;
        found.replaced = pieces[0].shown != pieces[0].text;
    }
    const QMutexLocker locker(&lock);
    return known.emplace(std::pair{&primary, c}, found).first->second;
}

// A text whose characters each draw by themselves, from the report's font or one the toolkit falls
// back on (Chinese, Japanese, Korean, symbols, emoji): placed one after the other, without laying the
// whole text out. False for a text that needs its layout.
bool drawnCharacterByCharacter(const QFont& font, const PdfFontProgram& program, const QString& text,
                               std::vector<quint32>& glyphs, std::vector<ShapedPiece>* pieces, double& width)
{
    if (!program.valid)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (needsShaping(QChar::surrogateToUcs4(c, text[i + 1])))
                return false;
            ++i;
        } else if (c.isSurrogate() || needsShaping(c.unicode())) {
            return false;
        }
    }
    program.glyphsOf(text, glyphs);
    width = 0;
    std::size_t at = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++at) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const quint32 own = at < glyphs.size() ? glyphs[at] : 0;
        ShapedPiece piece;
        piece.text = text.mid(i, pair ? 2 : 1);
        piece.shown = piece.text;
        double advance = 0;
        if (own != 0 || c < 0x20) {
            piece.glyphs.push_back({&program, own, width, 0});
            advance = program.advance(own) * 1000.0 / program.unitsPerEm;
        } else {
            const FallbackGlyph fallback = fallbackGlyph(font, program, c);
            if (!fallback.alone)
                return false;
            piece.glyphs.push_back(fallback.glyph);
            piece.glyphs.back().x = width;
            advance = fallback.advance;
            if (fallback.replaced)
                piece.shown = QString(QChar(ReplacementCharacter));
        }
        piece.characters.push_back(piece.shown);
        piece.spelled = piece.shown != piece.text;
        piece.left = width;
        piece.right = width + advance;
        width += advance;
        if (pieces)
            pieces->push_back(std::move(piece));
        if (pair)
            ++i;
    }
    return true;
}

// The layout of a run of characters that need it, kept for each font: a book's first names repeat.
std::pair<std::vector<ShapedPiece>, double> shapedRun(const QFont& font, const PdfFontProgram& program,
                                                      const QString& run)
{
    static QMutex lock;
    static std::map<std::pair<const PdfFontProgram*, QString>, std::pair<std::vector<ShapedPiece>, double>> known;
    {
        const QMutexLocker locker(&lock);
        const auto it = known.find({&program, run});
        if (it != known.end())
            return it->second;
    }
    std::pair<std::vector<ShapedPiece>, double> shaped;
    shaped.second = shape(font, run, &shaped.first);
    const QMutexLocker locker(&lock);
    if (known.size() >= ShapedRunsKept)
        known.clear();
    return known.emplace(std::pair{&program, run}, std::move(shaped)).first->second;
}

// A text whose characters that need a layout (a script that joins or reorders its letters, marks)
// stand in runs among others that do not: each such run laid out by itself, the rest drawn character
// by character, one after the other from the left. A run goes on over the blanks and punctuation
// between its characters. False where a character of the rest cannot be drawn by itself, and for a
// text with a right-to-left character: only the bidi order of the whole text puts its digits, Latin
// and punctuation where they belong. Returns the width in thousandths of the font size through
// `width`.
bool drawnInRuns(const QFont& font, const PdfFontProgram& program, const QString& text, std::vector<quint32>& glyphs,
                 std::vector<ShapedPiece>* pieces, double& width)
{
    if (!program.valid || needsBidiOrder(text))
        return false;
    const auto codePointAt = [&](qsizetype i) {
        return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                   ? QChar::surrogateToUcs4(text[i], text[i + 1])
                   : char32_t(text[i].unicode());
    };
    const auto neutral = [](char32_t c) {
        const QChar::Direction d = QChar::direction(c);
        return d == QChar::DirWS || d == QChar::DirON || d == QChar::DirCS || d == QChar::DirES || d == QChar::DirET ||
               d == QChar::DirEN || d == QChar::DirAN || d == QChar::DirNSM;
    };
    width = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // The plain characters up to the next run.
        qsizetype j = i;
        while (j < text.size() && !needsShaping(codePointAt(j)))
            j += codePointAt(j) > 0xffff ? 2 : 1;
        if (j > i) {
            double plain = 0;
            std::vector<ShapedPiece> plainPieces;
            if (!drawnCharacterByCharacter(font, program, text.mid(i, j - i), glyphs, pieces ? &plainPieces : nullptr,
                                           plain))
                return false;
            for (ShapedPiece& p : plainPieces) {
                shiftPiece(p, width);
                pieces->push_back(std::move(p));
            }
            width += plain;
        }
        if (j >= text.size())
            break;
        // The run: to its last character that needs a layout, over what stands between.
        qsizetype end = j;
        for (qsizetype k = j; k < text.size();) {
            const char32_t c = codePointAt(k);
            const qsizetype next = k + (c > 0xffff ? 2 : 1);
            if (needsShaping(c))
                end = next;
            else if (!neutral(c))
                break;
            k = next;
        }
        const std::pair<std::vector<ShapedPiece>, double>& shaped = shapedRun(font, program, text.mid(j, end - j));
        if (pieces) {
            for (ShapedPiece p : shaped.first) {
                shiftPiece(p, width * LayoutPixels / 1000.0);
                pieces->push_back(std::move(p));
            }
        }
        width += shaped.second * 1000.0 / LayoutPixels;
        i = end;
    }
    return true;
}

} // namespace

bool drawnByItself(const PdfFontProgram& program, const QString& text, std::vector<quint32>& glyphs)
{
    if (!program.valid)
        return false;
    glyphs.resize(std::size_t(text.size()));
    const QChar* characters = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = characters[i].unicode();
        if (!simpleCharacter(c))
            return false;
        const quint32 glyph = program.simpleGlyph(c);
        if (glyph == 0 && c >= 0x20)
            return false;
        glyphs[std::size_t(i)] = glyph;
    }
    return true;
}

double plainWidth(const PdfFontProgram& program, const std::vector<quint32>& glyphs)
{
    long long width = 0;
    for (const quint32 g : glyphs)
        width += program.advance(g);
    return double(width) * 1000 / program.unitsPerEm;
}

double shapedText(const QFont& font, const PdfFontProgram& program, const QString& text, std::vector<quint32>& glyphs,
                  std::vector<ShapedPiece>& pieces)
{
    // The runs that need a layout laid out by themselves where that draws the same; else the whole text.
    double width = 0;
    if (drawnInRuns(font, program, text, glyphs, &pieces, width))
        return width;
    pieces.clear();
    return shape(font, text, &pieces) * 1000.0 / LayoutPixels;
}

double textWidth(const PdfFontProgram& program, const QFont& font, const QString& text, std::vector<quint32>& glyphs)
{
    if (drawnByItself(program, text, glyphs))
        return plainWidth(program, glyphs);
    double width = 0;
    if (drawnInRuns(font, program, text, glyphs, nullptr, width))
        return width;
    return shape(font, text, nullptr) * 1000.0 / LayoutPixels;
}

} // namespace rolvek
