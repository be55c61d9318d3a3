#include "platform/ReportPdfWriter.h"

#include "platform/BidiOrder.h"
#include "platform/FontCoverage.h"
#include "platform/PdfFileOutput.h"
#include "platform/ReportPage.h"

#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace rolvek {

namespace {

constexpr double TwipsPerPoint = 20;
// Texts measured and encoded per font are kept up to this many; a report's repeated texts (captions,
// city lines) stay, the unique ones come and go.
constexpr int MeasuredTextsKept = 20000;
// A page's content stream starts with room for a list's page at least; the next page gets room for
// one like the last.
constexpr qsizetype ContentReserved = 16 * 1024;

quint16 be16(const QByteArray& b, int at)
{
    return at + 1 < b.size() ? quint16((uchar(b[at]) << 8) | uchar(b[at + 1])) : 0;
}

qint16 s16(const QByteArray& b, int at)
{
    return qint16(be16(b, at));
}

quint32 be32(const QByteArray& b, int at)
{
    return (quint32(be16(b, at)) << 16) | be16(b, at + 2);
}

void put16(QByteArray& b, quint32 v)
{
    b.append(char((v >> 8) & 0xff));
    b.append(char(v & 0xff));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, v >> 16);
    put16(b, v & 0xffff);
}

// A number as PDF writes it, to two decimals and no more than it needs; returns where it ends.
char* formatNumber(char* out, double value)
{
    long long hundredths = std::llround(value * 100);
    if (hundredths < 0) {
        *out++ = '-';
        hundredths = -hundredths;
    }
    char digits[24];
    int count = 0;
    unsigned long long whole = static_cast<unsigned long long>(hundredths / 100);
    do {
        digits[count++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (count > 0)
        *out++ = digits[--count];
    const int fraction = int(hundredths % 100);
    if (fraction != 0) {
        *out++ = '.';
        *out++ = char('0' + fraction / 10);
        if (fraction % 10 != 0)
            *out++ = char('0' + fraction % 10);
    }
    return out;
}

template <class Out> void putNumber(Out& out, double value)
{
    char text[32];
    out.append(text, formatNumber(text, value) - text);
}

// A page's content stream as it is written: bytes appended in place, without the checks and the
// growth steps of a QByteArray at each of the many short pieces a page is made of.
class ContentBytes
{
public:
    void append(char c)
    {
        if (m_used == m_room)
            grow(1);
        m_at[m_used++] = c;
    }
    void append(const char* text) { append(text, qsizetype(std::strlen(text))); }
    void append(const char* text, qsizetype length)
    {
        if (m_room - m_used < length)
            grow(length);
        std::memcpy(m_at + m_used, text, std::size_t(length));
        m_used += length;
    }
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    void clear() { m_used = 0; }
    qsizetype size() const { return m_used; }
    // What was written, handed over; the next page is written in `next`, with room for `room` bytes
    // at least.
    QByteArray take(QByteArray next, qsizetype room)
    {
        m_bytes.resize(m_used);
        QByteArray bytes = std::exchange(m_bytes, std::move(next));
        m_used = 0;
        m_room = std::max(room, m_bytes.capacity());
        m_bytes.resize(m_room);
        m_at = m_bytes.data();
        return bytes;
    }

private:
    void grow(qsizetype length)
    {
        const qsizetype room = std::max(m_room * 2, m_used + length);
        m_bytes.resize(room);
        m_at = m_bytes.data();
        m_room = room;
    }

    QByteArray m_bytes;
    char* m_at = nullptr;
    qsizetype m_used = 0;
    qsizetype m_room = 0;
};

void putHex4(QByteArray& out, quint32 v)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append(digits[(v >> 12) & 0xf]);
    out.append(digits[(v >> 8) & 0xf]);
    out.append(digits[(v >> 4) & 0xf]);
    out.append(digits[v & 0xf]);
}

// A font as the toolkit finds it for a report font or as the fallback for a character: its tables,
// glyphs and metrics. Only a TrueType font can be embedded (valid); the glyphs of any other are
// drawn as outlines.
class FontProgram
{
public:
    explicit FontProgram(const QRawFont& raw) : m_raw(raw)
    {
        for (const char* tag : {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "cvt ", "fpgm", "prep", "name"})
            m_tables[tag] = m_raw.fontTable(tag);
        const QByteArray& head = m_tables["head"];
        const QByteArray& hhea = m_tables["hhea"];
        valid = m_raw.isValid() && head.size() >= 54 && hhea.size() >= 36 && !m_tables["glyf"].isEmpty();
        if (!valid) {
            if (m_raw.isValid() && m_raw.pixelSize() > 0) {
                unitsPerEm = std::max(1, int(m_raw.unitsPerEm()));
                ascent = int(std::lround(m_raw.ascent() * unitsPerEm / m_raw.pixelSize()));
            }
            return;
        }
        unitsPerEm = std::max<int>(1, be16(head, 18));
        for (int i = 0; i < 4; ++i)
            bbox[i] = s16(head, 36 + 2 * i);
        ascent = s16(hhea, 4);
        descent = s16(hhea, 6);
        const int metrics = be16(hhea, 34);
        const QByteArray& hmtx = m_tables["hmtx"];
        glyphCount = be16(m_tables["maxp"], 4);
        m_advances.resize(std::size_t(glyphCount));
        quint16 last = 0;
        for (int g = 0; g < glyphCount; ++g) {
            if (g < metrics)
                last = be16(hmtx, 4 * g);
            m_advances[std::size_t(g)] = last;
        }
        postScriptName = nameOf();
        // The glyphs of the characters drawn by themselves, found once: a character maps to its
        // glyph alone, whatever stands around it.
        QString characters(SimpleCharacters, Qt::Uninitialized);
        for (qsizetype c = 0; c < SimpleCharacters; ++c)
            characters[c] = QChar(char16_t(c));
        std::vector<quint32> glyphs;
        glyphsOf(characters, glyphs);
        if (glyphs.size() == std::size_t(SimpleCharacters))
            m_simple.assign(glyphs.begin(), glyphs.end());
        else
            for (qsizetype c = 0; c < SimpleCharacters; ++c) {
                glyphsOf(QString(QChar(char16_t(c))), glyphs);
                m_simple.push_back(glyphs.size() == 1 ? glyphs[0] : 0);
            }
    }

    // The characters whose glyphs are kept: those below U+0590, where simpleCharacter() looks.
    static constexpr qsizetype SimpleCharacters = 0x0590;

    bool valid = false;
    int unitsPerEm = 1000;
    int ascent = 0;
    int descent = 0;
    int bbox[4] = {0, 0, 0, 0};
    int glyphCount = 0;
    QByteArray postScriptName;

    int advance(quint32 glyph) const { return glyph < m_advances.size() ? m_advances[glyph] : 0; }
    // The glyph of a character below SimpleCharacters, as glyphsOf() finds it; 0 for none.
    quint32 simpleGlyph(char16_t c) const { return c < m_simple.size() ? m_simple[c] : 0; }
    const QRawFont& raw() const { return m_raw; }

    // The glyph of each code point of the text.
    void glyphsOf(const QString& text, std::vector<quint32>& glyphs) const
    {
        glyphs.resize(std::size_t(text.size()));
        int count = int(glyphs.size());
        if (!m_raw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs.data(), &count))
            count = 0;
        glyphs.resize(std::size_t(std::max(count, 0)));
    }

    // The font file with only the given glyphs' outlines (and the parts they are made of); every other
    // glyph keeps its number but is empty.
    QByteArray subset(std::vector<bool> used) const
    {
        const QByteArray& loca = m_tables.at("loca");
        const QByteArray& glyf = m_tables.at("glyf");
        const bool longOffsets = be16(m_tables.at("head"), 50) == 1;
        const auto offset = [&](int g) { return longOffsets ? int(be32(loca, 4 * g)) : 2 * be16(loca, 2 * g); };
        used.resize(std::size_t(glyphCount));
        if (!used.empty())
            used[0] = true;
        for (int g = 0; g < glyphCount; ++g)
            if (used[std::size_t(g)])
                addComponents(g, offset, used);
        QByteArray newGlyf;
        QByteArray newLoca;
        for (int g = 0; g < glyphCount; ++g) {
            put32(newLoca, quint32(newGlyf.size()));
            if (!used[std::size_t(g)])
                continue;
            const int from = offset(g);
            const int to = offset(g + 1);
            if (from < to && to <= glyf.size()) {
                newGlyf.append(glyf.constData() + from, to - from);
                while (newGlyf.size() % 4)
                    newGlyf.append('\0');
            }
        }
        put32(newLoca, quint32(newGlyf.size()));
        QByteArray head = m_tables.at("head");
        head[8] = head[9] = head[10] = head[11] = 0; // the whole-file checksum is not kept
        head[50] = 0;
        head[51] = 1;
        std::map<QByteArray, QByteArray> tables;
        for (const char* tag : {"cvt ", "fpgm", "hhea", "hmtx", "maxp", "prep"})
            if (!m_tables.at(tag).isEmpty())
                tables[tag] = m_tables.at(tag);
        tables["glyf"] = newGlyf;
        tables["loca"] = newLoca;
        tables["head"] = head;
        return fontFile(tables);
    }

private:
    template <class Offset> void addComponents(int glyph, const Offset& offset, std::vector<bool>& used) const
    {
        const QByteArray& glyf = m_tables.at("glyf");
        int at = offset(glyph);
        if (offset(glyph + 1) - at < 10 || s16(glyf, at) >= 0)
            return;
        at += 10;
        for (;;) {
            const quint16 flags = be16(glyf, at);
            const quint16 component = be16(glyf, at + 2);
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
            if (component < used.size() && !used[component]) {
                used[component] = true;
                addComponents(component, offset, used);
            }
            if (!(flags & 0x20) || at >= glyf.size())
                break;
        }
    }

    static QByteArray fontFile(const std::map<QByteArray, QByteArray>& tables)
    {
        const int count = int(tables.size());
        int power = 1;
        int selector = 0;
        while (power * 2 <= count) {
            power *= 2;
            ++selector;
        }
        QByteArray file;
        put32(file, 0x00010000);
        put16(file, quint32(count));
        put16(file, quint32(power * 16));
        put16(file, quint32(selector));
        put16(file, quint32(count * 16 - power * 16));
        quint32 at = quint32(12 + 16 * count);
        QByteArray body;
        for (const auto& [tag, data] : tables) {
            QByteArray padded = data;
            while (padded.size() % 4)
                padded.append('\0');
            quint32 sum = 0;
            for (int i = 0; i < padded.size(); i += 4)
                sum += be32(padded, i);
            file.append(tag);
            put32(file, sum);
            put32(file, at + quint32(body.size()));
            put32(file, quint32(data.size()));
            body.append(padded);
        }
        return file + body;
    }

    QByteArray nameOf() const
    {
        const QByteArray& name = m_tables.at("name");
        const int count = be16(name, 2);
        const int strings = be16(name, 4);
        for (int i = 0; i < count; ++i) {
            const int record = 6 + 12 * i;
            if (be16(name, record + 6) != 6)
                continue;
            const int platform = be16(name, record);
            const int length = be16(name, record + 8);
            const int at = strings + be16(name, record + 10);
            if (at + length > name.size())
                continue;
            QByteArray text;
            if (platform == 3 || platform == 0) {
                for (int k = 0; k + 1 < length; k += 2)
                    text.append(char(be16(name, at + k) & 0x7f));
            } else {
                text = name.mid(at, length);
            }
            if (!text.isEmpty())
                return text;
        }
        return m_raw.familyName().remove(' ').toLatin1();
    }

    QRawFont m_raw;
    std::map<QByteArray, QByteArray> m_tables;
    std::vector<quint16> m_advances;
    std::vector<quint32> m_simple;
};

// The font programs of the fonts reports use, found once in the program's run; the same program
// serves every size.
const FontProgram& programOf(const QRawFont& raw)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<FontProgram>> programs;
    const QString key = raw.familyName() + '\n' + raw.styleName() + '\n' + QString::number(raw.weight()) + '\n' +
                        QString::number(int(raw.style()));
    const QMutexLocker locker(&lock);
    std::shared_ptr<FontProgram>& program = programs[key];
    if (!program)
        program = std::make_shared<FontProgram>(raw);
    return *program;
}

const FontProgram& fontProgram(const QFont& font)
{
    QFont sized(font);
    sized.setPointSize(12);
    return programOf(QRawFont::fromFont(sized));
}

// The report's fonts met so far, each looked up once: a control's texts share its font, which compares
// equal at once.
class FontsSeen
{
public:
    const FontProgram& programFor(const QFont& font)
    {
        for (const auto& [seen, program] : m_fonts)
            if (seen == font)
                return *program;
        const FontProgram& program = fontProgram(font);
        m_fonts.emplace_back(font, &program);
        return program;
    }

private:
    std::vector<std::pair<QFont, const FontProgram*>> m_fonts;
};

// The texts the program's report fonts draw from their own glyphs alone, one glyph a character and no
// shaping: the Latin, Greek, Cyrillic and Armenian letters but not the combining marks.
bool simpleCharacter(char16_t c)
{
    return c < 0x0590 && (c < 0x0300 || c > 0x036f);
}

bool drawnByItself(const FontProgram& program, const QString& text, std::vector<quint32>& glyphs)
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

// The width of a text drawn by itself from its glyphs, in thousandths of the font size.
double plainWidth(const FontProgram& program, const std::vector<quint32>& glyphs)
{
    long long width = 0;
    for (const quint32 g : glyphs)
        width += program.advance(g);
    return double(width) * 1000 / program.unitsPerEm;
}

// Shaping works at this size, in pixels: positions come out in thousandths of the font size.
constexpr int LayoutPixels = 1000;

// A glyph of a shaped text: its font, its number, and where it stands from the text's start on the
// baseline, in thousandths of the font size (y downwards).
struct PlacedGlyph
{
    const FontProgram* program;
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
                const FontProgram& program = programOf(run.rawFont());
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

double sizeOf(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
}

// How wide a text is, in thousandths of the font size, as the writer prints it.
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

FallbackGlyph fallbackGlyph(const QFont& font, const FontProgram& primary, char32_t c)
{
    static QMutex lock;
    static std::map<std::pair<const FontProgram*, char32_t>, FallbackGlyph> known;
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
bool drawnCharacterByCharacter(const QFont& font, const FontProgram& program, const QString& text,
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
std::pair<std::vector<ShapedPiece>, double> shapedRun(const QFont& font, const FontProgram& program, const QString& run)
{
    static QMutex lock;
    static std::map<std::pair<const FontProgram*, QString>, std::pair<std::vector<ShapedPiece>, double>> known;
    {
        const QMutexLocker locker(&lock);
        const auto it = known.find({&program, run});
        if (it != known.end())
            return it->second;
    }
    std::pair<std::vector<ShapedPiece>, double> shaped;
    shaped.second = shape(font, run, &shaped.first);
    const QMutexLocker locker(&lock);
    if (known.size() >= MeasuredTextsKept)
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
bool drawnInRuns(const QFont& font, const FontProgram& program, const QString& text, std::vector<quint32>& glyphs,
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

double widthOf(const FontProgram& program, const QFont& font, const QString& text, std::vector<quint32>& glyphs)
{
    if (drawnByItself(program, text, glyphs))
        return plainWidth(program, glyphs);
    double width = 0;
    if (drawnInRuns(font, program, text, glyphs, nullptr, width))
        return width;
    return shape(font, text, nullptr) * 1000.0 / LayoutPixels;
}

// A glyph string as the content stream shows it: two bytes a glyph in a literal string.
char* formatGlyph(char* out, quint32 glyph)
{
    for (const char byte : {char((glyph >> 8) & 0xff), char(glyph & 0xff)}) {
        switch (byte) {
        case '(':
        case ')':
        case '\\':
            *out++ = '\\';
            *out++ = byte;
            break;
        case '\r':
            *out++ = '\\';
            *out++ = 'r';
            break;
        case '\n':
            *out++ = '\\';
            *out++ = 'n';
            break;
        default:
            *out++ = byte;
        }
    }
    return out;
}

template <class Out> void putGlyph(Out& out, quint32 glyph)
{
    char text[4];
    out.append(text, formatGlyph(text, glyph) - text);
}

// A text in one font: its glyphs as the content stream shows them, and its width in thousandths of
// the font size. A text that needs other fonts or shaping keeps its placed glyphs instead.
struct MeasuredText
{
    QByteArray glyphs; // the string of the Tj, brackets included
    double width = 0;
    std::vector<ShapedPiece> pieces;
    bool shaped = false;
};

// A font as this file uses it: the glyphs drawn so far and the text each stands for.
struct PdfFont
{
    const FontProgram* program = nullptr;
    QByteArray name; // resource name, /F1 …
    std::vector<bool> used;
    std::vector<QString> unicode; // by glyph: the text it was drawn for
};

// The texts measured in one report font, with what they draw.
struct FontUse
{
    QFont font;
    PdfFont* pdf = nullptr;
    QHash<QString, MeasuredText> measured;
};

} // namespace

struct ReportPdfWriter::Impl
{
    double pageWidth;     // points
    double pageHeight;    // points
    double pageHeightNow; // points: the paper of the page being written
    QString title;
    PdfFileOutput file;
    int objectCount = 3; // 1 catalogue, 2 page list, 3 resources
    std::vector<int> pages;
    std::vector<quint32> glyphs;
    QHash<const FontProgram*, PdfFont> fonts;
    std::vector<const FontProgram*> fontOrder;
    std::vector<std::unique_ptr<FontUse>> uses;
    // The page-count texts drawn before the count is known: each a form filled in at the end.
    struct PageCountForm
    {
        FontUse* use;
        QSizeF box; // twips
        Qt::Alignment alignment;
        QByteArray name;
        int id;
    };
    std::vector<PageCountForm> pageCountForms;
    QHash<qint64, std::pair<QByteArray, int>> images; // by the picture's cache key: name and object
    ContentBytes content;

    Impl(QIODevice& device, const QSizeF& paper, const QString& documentTitle)
        : pageWidth(paper.width() / TwipsPerPoint), pageHeight(paper.height() / TwipsPerPoint),
          pageHeightNow(pageHeight), title(documentTitle), file(device)
    {
        content.take({}, ContentReserved);
        write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    }

    void write(QByteArray bytes) { file.write(std::move(bytes)); }

    int newObject() { return ++objectCount; }

    void startObject(int id) { file.startObject(id); }

    void writeStream(int id, QByteArray data, QByteArray dictionary = {})
    {
        file.writeStream(id, std::move(data), std::move(dictionary));
    }

    PdfFont& pdfFontOf(const FontProgram* program)
    {
        auto it = fonts.find(program);
        if (it != fonts.end())
            return *it;
        PdfFont f;
        f.program = program;
        f.name = "/F" + QByteArray::number(fonts.size() + 1);
        fontOrder.push_back(program);
        return *fonts.insert(program, f);
    }

    // A control's font is looked up once: its texts' fonts compare equal at once.
    FontUse& useOf(const QFont& font)
    {
        for (const std::unique_ptr<FontUse>& use : uses)
            if (use->font == font)
                return *use;
        auto use = std::make_unique<FontUse>();
        use->font = font;
        use->pdf = &pdfFontOf(&fontProgram(font));
        uses.push_back(std::move(use));
        return *uses.back();
    }

    static void markUsed(PdfFont& font, quint32 glyph)
    {
        if (glyph >= font.used.size()) {
            font.used.resize(glyph + 1);
            font.unicode.resize(glyph + 1);
        }
        font.used[glyph] = true;
    }

    // A text's own glyphs as the string of its Tj, each glyph marked used with the character it
    // draws.
    template <class Out>
    static void putPlain(Out& out, PdfFont& font, const QString& text, const std::vector<quint32>& textGlyphs)
    {
        out.append('(');
        for (std::size_t i = 0; i < textGlyphs.size(); ++i) {
            const quint32 g = textGlyphs[i];
            putGlyph(out, g);
            markUsed(font, g);
            if (g != 0 && font.unicode[g].isNull())
                font.unicode[g] = text[qsizetype(i)];
        }
        out.append(')');
    }

    const MeasuredText& measure(FontUse& use, const QString& text)
    {
        auto it = use.measured.find(text);
        if (it != use.measured.end())
            return *it;
        if (use.measured.size() >= MeasuredTextsKept)
            use.measured.clear();
        MeasuredText m;
        PdfFont& font = *use.pdf;
        const FontProgram& program = *font.program;
        if (drawnByItself(program, text, glyphs)) {
            m.glyphs.reserve(qsizetype(glyphs.size() * 2 + 2));
            putPlain(m.glyphs, font, text, glyphs);
            m.width = plainWidth(program, glyphs);
            return *use.measured.insert(text, m);
        }
        m.shaped = true;
        if (!drawnInRuns(use.font, program, text, glyphs, &m.pieces, m.width)) {
            m.pieces.clear();
            m.width = shape(use.font, text, &m.pieces) * 1000.0 / LayoutPixels;
        }
        // A glyph that is a character by itself stands for it; the glyphs of a character drawn in
        // several are given its text as a whole where they are drawn.
        for (const ShapedPiece& piece : m.pieces) {
            for (std::size_t i = 0; i < piece.glyphs.size(); ++i) {
                const PlacedGlyph& g = piece.glyphs[i];
                if (!g.program->valid)
                    continue;
                PdfFont& drawn = pdfFontOf(g.program);
                markUsed(drawn, g.glyph);
                if (!piece.characters[i].isNull() && drawn.unicode[g.glyph].isNull())
                    drawn.unicode[g.glyph] = piece.characters[i];
            }
            for (std::size_t i = 0; i < piece.hidden.size(); ++i) {
                PdfFont& drawn = pdfFontOf(piece.hidden[i].program);
                markUsed(drawn, piece.hidden[i].glyph);
                if (drawn.unicode[piece.hidden[i].glyph].isNull())
                    drawn.unicode[piece.hidden[i].glyph] = piece.hiddenCharacters[i];
            }
        }
        return *use.measured.insert(text, m);
    }

    double x(double twips) const { return twips / TwipsPerPoint; }
    double y(double twips) const { return pageHeightNow - twips / TwipsPerPoint; }

    // The page's drawing, text by text; a text that does not fit its box is cut at the box, as printed.
    struct TextState
    {
        bool open = false;
        const PdfFont* font = nullptr;
        double size = 0;
        double x = 0;
        double y = 0;
    };

    // Saves the graphics state and draws nothing outside the box from here on.
    void clipTo(const QRectF& box)
    {
        content.append("q ");
        putNumber(content, x(box.left()));
        content.append(' ');
        putNumber(content, y(box.bottom()));
        content.append(' ');
        putNumber(content, box.width() / TwipsPerPoint);
        content.append(' ');
        putNumber(content, box.height() / TwipsPerPoint);
        content.append(" re W n");
    }

    void endText(TextState& state)
    {
        if (state.open)
            content.append("ET\n");
        state.open = false;
    }

    void setFont(const PdfFont& font, double size, TextState& state)
    {
        if (state.font == &font && state.size == size)
            return;
        content.append(font.name);
        content.append(' ');
        putNumber(content, size);
        content.append(" Tf\n");
        state.font = &font;
        state.size = size;
    }

    void moveTo(double px, double py, TextState& state)
    {
        px = std::round(px * 100) / 100;
        py = std::round(py * 100) / 100;
        putNumber(content, px - state.x);
        content.append(' ');
        putNumber(content, py - state.y);
        content.append(" Td ");
        state.x = px;
        state.y = py;
    }

    // A glyph of a font that cannot be embedded, drawn as its outline (after the text object).
    void putOutline(const PlacedGlyph& g, double size, double left, double baseline)
    {
        QRawFont raw = g.program->raw();
        raw.setPixelSize(LayoutPixels);
        const QPainterPath path = raw.pathForGlyph(g.glyph);
        if (path.isEmpty())
            return;
        const double scale = size / LayoutPixels;
        const auto point = [&](const QPointF& p) {
            putNumber(content, x(left) + (g.x + p.x()) * scale);
            content.append(' ');
            putNumber(content, y(baseline) - (g.y + p.y()) * scale);
            content.append(' ');
        };
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                point(e);
                content.append("m ");
            } else if (e.isLineTo()) {
                point(e);
                content.append("l ");
            } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                point(e);
                point(path.elementAt(i + 1));
                point(path.elementAt(i + 2));
                content.append("c ");
                i += 2;
            }
        }
        content.append("f\n");
    }

    // An invisible empty glyph at an edge of a character drawn in several glyphs: a reader takes the
    // character's text to reach from its first glyph to its last, and the glyphs of a reordered or
    // joined character need not start or end where the character does, which would read as a blank
    // beside it.
    void putEdge(const ShapedPiece& piece, double edge, double size, double left, double baseline, TextState& state)
    {
        const auto drawn = std::find_if(piece.glyphs.begin(), piece.glyphs.end(),
                                        [](const PlacedGlyph& g) { return g.program->valid; });
        if (drawn == piece.glyphs.end())
            return;
        const FontProgram& program = *drawn->program;
        // The right edge is where the empty glyph ends.
        const double width = edge == piece.right ? program.advance(0) * double(LayoutPixels) / program.unitsPerEm : 0;
        setFont(fonts[&program], size, state);
        moveTo(x(left) + (edge - width) * size / LayoutPixels, y(baseline), state);
        content.append("3 Tr (");
        putGlyph(content, 0);
        content.append(") Tj 0 Tr\n");
    }

    void putShaped(const MeasuredText& text, double size, double left, double baseline, TextState& state)
    {
        if (!state.open) {
            content.append("BT\n");
            state.open = true;
            state.x = state.y = 0;
        }
        bool outlines = false;
        for (const ShapedPiece& piece : text.pieces) {
            // Glyphs that join or reorder a character's parts copy out as the character written.
            const bool spelled = piece.spelled;
            if (!piece.hidden.empty())
                content.append("/Span << /ActualText <FEFF> >> BDC\n");
            if (spelled) {
                content.append("/Span << /ActualText ");
                content.append(textString(piece.text));
                content.append(" >> BDC\n");
                putEdge(piece, piece.left, size, left, baseline, state);
            }
            for (const PlacedGlyph& g : piece.glyphs) {
                if (!g.program->valid) {
                    outlines = true;
                    continue;
                }
                setFont(fonts[g.program], size, state);
                moveTo(x(left) + g.x * size / LayoutPixels, y(baseline) - g.y * size / LayoutPixels, state);
                content.append('(');
                putGlyph(content, g.glyph);
                content.append(") Tj\n");
            }
            if (spelled) {
                putEdge(piece, piece.right, size, left, baseline, state);
                content.append("EMC\n");
            }
            if (!piece.hidden.empty()) {
                content.append("EMC\n");
                for (const PlacedGlyph& g : piece.hidden) {
                    setFont(fonts[g.program], size, state);
                    moveTo(x(left) + g.x * size / LayoutPixels, y(baseline) - g.y * size / LayoutPixels, state);
                    // Squeezed to its share of the glyph drawn, so the characters stand side by side.
                    putNumber(content, 100 * piece.hiddenShare * g.program->unitsPerEm /
                                           (double(LayoutPixels) * g.program->advance(g.glyph)));
                    content.append(" Tz 3 Tr (");
                    putGlyph(content, g.glyph);
                    content.append(") Tj 0 Tr 100 Tz\n");
                }
            }
        }
        if (!outlines)
            return;
        endText(state);
        content.append("q 0 g\n");
        for (const ShapedPiece& piece : text.pieces)
            for (const PlacedGlyph& g : piece.glyphs)
                if (!g.program->valid)
                    putOutline(g, size, left, baseline);
        content.append("Q\n");
    }

    // A page count not known yet: a form of its own, the same on every page, written at the end.
    void putPageCount(const ReportDrawItem& item, TextState& state)
    {
        FontUse& use = useOf(item.font);
        const PageCountForm* form = nullptr;
        for (const PageCountForm& f : pageCountForms)
            if (f.use == &use && f.box == item.rect.size() && f.alignment == item.alignment)
                form = &f;
        if (!form) {
            const QByteArray name = "/Pc" + QByteArray::number(qulonglong(pageCountForms.size() + 1));
            pageCountForms.push_back({&use, item.rect.size(), item.alignment, name, newObject()});
            form = &pageCountForms.back();
        }
        endText(state);
        content.append("q 1 0 0 1 ");
        putNumber(content, x(item.rect.left()));
        content.append(' ');
        putNumber(content, y(item.rect.bottom()));
        content.append(" cm " + form->name + " Do Q\n");
    }

    void writePageCountForms(const QString& count)
    {
        for (const PageCountForm& form : pageCountForms) {
            const MeasuredText& text = measure(*form.use, count);
            const PdfFont& font = *form.use->pdf;
            const double size = sizeOf(form.use->font);
            const double width = text.width * size / 1000 * TwipsPerPoint;
            double left = 0;
            if (form.alignment & Qt::AlignRight)
                left = form.box.width() - width;
            else if (form.alignment & Qt::AlignHCenter)
                left = (form.box.width() - width) / 2;
            const double baseline = double(font.program->ascent) * size / font.program->unitsPerEm * TwipsPerPoint;
            QByteArray stream = "BT " + font.name + " ";
            putNumber(stream, size);
            stream.append(" Tf ");
            putNumber(stream, left / TwipsPerPoint);
            stream.append(' ');
            putNumber(stream, (form.box.height() - baseline) / TwipsPerPoint);
            stream.append(" Td " + (text.shaped ? QByteArray("()") : text.glyphs) + " Tj ET\n");
            QByteArray box;
            putNumber(box, form.box.width() / TwipsPerPoint);
            box.append(' ');
            putNumber(box, form.box.height() / TwipsPerPoint);
            writeStream(form.id, stream, " /Type /XObject /Subtype /Form /BBox [0 0 " + box + "] /Resources 3 0 R");
        }
    }

    void putText(const ReportDrawItem& item, TextState& state)
    {
        if (item.pageCount && item.text.isEmpty()) {
            putPageCount(item, state);
            return;
        }
        FontUse& use = useOf(item.font);
        PdfFont& font = *use.pdf;
        const FontProgram& program = *font.program;
        // A text of the font's own glyphs, one a character, is written as it is met; only the others
        // are measured and kept.
        const bool plain = drawnByItself(program, item.text, glyphs);
        const MeasuredText* measured = plain ? nullptr : &measure(use, item.text);
        if (measured && !program.valid && !measured->shaped)
            return;
        const double units = plain ? plainWidth(program, glyphs) : measured->width;
        const double size = sizeOf(item.font);
        const double width = units * size / 1000 * TwipsPerPoint;
        double left = item.rect.left();
        if (item.alignment & Qt::AlignRight)
            left = item.rect.right() - width;
        else if (item.alignment & Qt::AlignHCenter)
            left = item.rect.center().x() - width / 2;
        const double baseline = item.baseline ? *item.baseline
                                              : item.rect.top() + double(font.program->ascent) * size /
                                                                      font.program->unitsPerEm * TwipsPerPoint;
        const bool cut = width > item.rect.width() + 0.5;
        if (cut) {
            endText(state);
            clipTo(item.rect);
            content.append('\n');
        }
        const TextState outer = state;
        if (measured && measured->shaped) {
            putShaped(*measured, size, left, baseline, state);
        } else {
            if (!state.open) {
                content.append("BT\n");
                state.open = true;
                state.x = state.y = 0;
            }
            setFont(font, size, state);
            moveTo(x(left), y(baseline), state);
            if (measured)
                content.append(measured->glyphs);
            else
                putPlain(content, font, item.text, glyphs);
            content.append(" Tj\n");
        }
        if (cut) {
            endText(state);
            content.append("Q\n");
            // What Q puts back: the font from before the cut text.
            state = outer;
            state.open = false;
        }
    }

    // A colour other than black, set for one line or box only.
    bool putColour(const QColor& colour, const char* operation)
    {
        if (colour == Qt::black)
            return false;
        content.append("q ");
        for (const double part : {colour.redF(), colour.greenF(), colour.blueF()}) {
            putNumber(content, part);
            content.append(' ');
        }
        content.append(operation);
        content.append('\n');
        return true;
    }

    void putLine(const ReportDrawItem& item, TextState& state, double& lineWidth)
    {
        endText(state);
        if (lineWidth != item.lineWeight) {
            putNumber(content, item.lineWeight);
            content.append(" w 0 J\n");
            lineWidth = item.lineWeight;
        }
        const bool coloured = putColour(item.color, "RG");
        putNumber(content, x(item.line.x1()));
        content.append(' ');
        putNumber(content, y(item.line.y1()));
        content.append(" m ");
        putNumber(content, x(item.line.x2()));
        content.append(' ');
        putNumber(content, y(item.line.y2()));
        content.append(" l S\n");
        if (coloured)
            content.append("Q\n");
    }

    void putFill(const ReportDrawItem& item, TextState& state)
    {
        endText(state);
        const bool coloured = putColour(item.color, "rg");
        putNumber(content, x(item.rect.left()));
        content.append(' ');
        putNumber(content, y(item.rect.bottom()));
        content.append(' ');
        putNumber(content, item.rect.width() / TwipsPerPoint);
        content.append(' ');
        putNumber(content, item.rect.height() / TwipsPerPoint);
        content.append(" re f\n");
        if (coloured)
            content.append("Q\n");
    }

    QByteArray imageNamed(const QImage& picture)
    {
        const auto it = images.find(picture.cacheKey());
        if (it != images.end())
            return it->first;
        QImage rgb(picture.size(), QImage::Format_RGB888);
        rgb.fill(Qt::white);
        {
            // A transparent picture shows the white paper through it.
            QPainter painter(&rgb);
            painter.drawImage(0, 0, picture);
        }
        QByteArray pixels;
        pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
        for (int row = 0; row < rgb.height(); ++row)
            pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(row)), qsizetype(rgb.width()) * 3);
        const int id = newObject();
        writeStream(id, pixels,
                    " /Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height " +
                        QByteArray::number(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8");
        const QByteArray name = "/Im" + QByteArray::number(images.size() + 1);
        images.insert(picture.cacheKey(), {name, id});
        return name;
    }

    void putImage(const ReportDrawItem& item, TextState& state)
    {
        endText(state);
        const QByteArray name = imageNamed(item.picture);
        clipTo(item.clip);
        content.append(' ');
        putNumber(content, item.rect.width() / TwipsPerPoint);
        content.append(" 0 0 ");
        putNumber(content, item.rect.height() / TwipsPerPoint);
        content.append(' ');
        putNumber(content, x(item.rect.left()));
        content.append(' ');
        putNumber(content, y(item.rect.bottom()));
        content.append(" cm " + name + " Do Q\n");
    }

    void addPage(const ReportPage& page)
    {
        const bool ownPaper =
            page.paperTwips.isValid() && page.paperTwips != QSizeF(pageWidth, pageHeight) * TwipsPerPoint;
        pageHeightNow = ownPaper ? page.paperTwips.height() / TwipsPerPoint : pageHeight;
        content.clear();
        TextState state;
        double lineWidth = 1;
        for (const ReportDrawItem& item : page.items) {
            switch (item.kind) {
            case ReportDrawItem::Text:
                putText(item, state);
                break;
            case ReportDrawItem::Line:
                putLine(item, state, lineWidth);
                break;
            case ReportDrawItem::Image:
                putImage(item, state);
                break;
            case ReportDrawItem::Fill:
                putFill(item, state);
                break;
            }
        }
        endText(state);
        const int contents = newObject();
        // The page's text goes to the writing thread whole; the next page starts a buffer of its own,
        // with room for a page like this one.
        const qsizetype room = std::max<qsizetype>(ContentReserved, content.size() + content.size() / 4);
        writeStream(contents, content.take(file.spareBuffer(), room));
        const int id = newObject();
        startObject(id);
        QByteArray paper;
        if (ownPaper) {
            paper = " /MediaBox [0 0 ";
            putNumber(paper, page.paperTwips.width() / TwipsPerPoint);
            paper.append(' ');
            putNumber(paper, pageHeightNow);
            paper.append(']');
        }
        write("<< /Type /Page /Parent 2 0 R" + paper + " /Resources 3 0 R /Contents " + QByteArray::number(contents) +
              " 0 R >>\nendobj\n");
        pages.push_back(id);
    }

    QByteArray toUnicode(const PdfFont& font) const
    {
        QByteArray map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                         "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                         "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
        std::vector<quint32> entries;
        for (quint32 g = 0; g < font.unicode.size(); ++g)
            if (!font.unicode[g].isEmpty())
                entries.push_back(g);
        for (std::size_t from = 0; from < entries.size(); from += 100) {
            const std::size_t to = std::min(entries.size(), from + 100);
            map.append(QByteArray::number(qulonglong(to - from)) + " beginbfchar\n");
            for (std::size_t i = from; i < to; ++i) {
                map.append('<');
                putHex4(map, entries[i]);
                map.append("> <");
                for (const QChar c : font.unicode[entries[i]])
                    putHex4(map, c.unicode());
                map.append(">\n");
            }
            map.append("endbfchar\n");
        }
        map.append("endcmap CMapName currentdict /CMap defineresource pop end end\n");
        return map;
    }

    // The font objects: the cut-down font program, its descriptor, widths and text map; the font's id.
    int writeFont(const PdfFont& font, int index)
    {
        const FontProgram& program = *font.program;
        const auto units = [&](int v) { return QByteArray::number(std::lround(v * 1000.0 / program.unitsPerEm)); };
        QByteArray tag;
        const uint hash = qHash(font.name) ^ uint(index * 7919) ^ uint(font.used.size());
        for (int i = 0; i < 6; ++i)
            tag.append(char('A' + (hash >> (i * 4)) % 26));
        const QByteArray baseFont = "/" + tag + "+" + program.postScriptName;
        const int file = newObject();
        const QByteArray fontData = program.subset(font.used);
        writeStream(file, fontData, " /Length1 " + QByteArray::number(fontData.size()));
        const int descriptor = newObject();
        startObject(descriptor);
        write("<< /Type /FontDescriptor /FontName " + baseFont + " /Flags 32 /FontBBox [" + units(program.bbox[0]) +
              " " + units(program.bbox[1]) + " " + units(program.bbox[2]) + " " + units(program.bbox[3]) +
              "] /ItalicAngle 0 /Ascent " + units(program.ascent) + " /Descent " + units(program.descent) +
              " /CapHeight " + units(program.ascent) + " /StemV 80 /FontFile2 " + QByteArray::number(file) +
              " 0 R >>\nendobj\n");
        QByteArray widths;
        for (quint32 g = 0; g < font.used.size(); ++g) {
            if (!font.used[g])
                continue;
            widths.append(QByteArray::number(g) + " [" + units(program.advance(g)));
            while (g + 1 < font.used.size() && font.used[g + 1]) {
                ++g;
                widths.append(" " + units(program.advance(g)));
            }
            widths.append("]\n");
        }
        const int cidFont = newObject();
        startObject(cidFont);
        write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + baseFont +
              " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
              QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /W [" + widths + "] >>\nendobj\n");
        const int map = newObject();
        writeStream(map, toUnicode(font));
        const int id = newObject();
        startObject(id);
        write("<< /Type /Font /Subtype /Type0 /BaseFont " + baseFont + " /Encoding /Identity-H /DescendantFonts [" +
              QByteArray::number(cidFont) + " 0 R] /ToUnicode " + QByteArray::number(map) + " 0 R >>\nendobj\n");
        return id;
    }

    static QByteArray textString(const QString& text)
    {
        QByteArray hex = "<FEFF";
        for (const QChar c : text)
            putHex4(hex, c.unicode());
        return hex + ">";
    }

    bool finish(const QString& pageCount)
    {
        writePageCountForms(pageCount);
        QByteArray resources = "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
        int index = 0;
        for (const FontProgram* key : fontOrder) {
            const PdfFont& font = fonts[key];
            if (!font.program->valid || font.used.empty())
                continue;
            resources.append(" " + font.name + " " + QByteArray::number(writeFont(font, ++index)) + " 0 R");
        }
        resources.append(" >> /XObject <<");
        for (const auto& [name, id] : images)
            resources.append(" " + name + " " + QByteArray::number(id) + " 0 R");
        for (const PageCountForm& form : pageCountForms)
            resources.append(" " + form.name + " " + QByteArray::number(form.id) + " 0 R");
        resources.append(" >> >>");
        startObject(3);
        write(resources + "\nendobj\n");
        QByteArray kids;
        kids.reserve(qsizetype(pages.size()) * 10);
        for (int page : pages)
            kids.append(QByteArray::number(page) + " 0 R ");
        startObject(2);
        QByteArray box;
        putNumber(box, pageWidth);
        box.append(' ');
        putNumber(box, pageHeight);
        write("<< /Type /Pages /MediaBox [0 0 " + box + "] /Count " + QByteArray::number(qulonglong(pages.size())) +
              " /Kids [" + kids + "] >>\nendobj\n");
        const int info = newObject();
        startObject(info);
        write("<< /Title " + textString(title) + " /Creator (rolvek) /Producer (rolvek) >>\nendobj\n");
        startObject(1);
        write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        file.finishWriting();
        const qint64 table = file.written();
        const std::vector<qint64> offsets = file.offsets(std::size_t(objectCount) + 1);
        QByteArray xref = "xref\n0 " + QByteArray::number(qulonglong(offsets.size())) + "\n0000000000 65535 f \n";
        xref.reserve(qsizetype(offsets.size()) * 20 + 64);
        for (std::size_t i = 1; i < offsets.size(); ++i)
            xref.append(QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n");
        write(xref);
        write("trailer\n<< /Size " + QByteArray::number(qulonglong(offsets.size())) + " /Root 1 0 R /Info " +
              QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n");
        file.finishWriting();
        return !file.failed();
    }
};

ReportPdfWriter::ReportPdfWriter(QIODevice& out, const QSizeF& paperTwips, const QString& title)
    : m_impl(std::make_unique<Impl>(out, paperTwips, title))
{
}

ReportPdfWriter::~ReportPdfWriter() = default;

void ReportPdfWriter::addPage(const ReportPage& page)
{
    m_impl->addPage(page);
}

bool ReportPdfWriter::finish(const QString& pageCount)
{
    return m_impl->finish(pageCount);
}

double ReportPdfWriter::textWidthTwips(const QFont& font, const QString& text)
{
    // Kept to the end of the run: the fonts must not outlive the toolkit.
    thread_local FontsSeen& seen = *new FontsSeen;
    thread_local std::vector<quint32> glyphs;
    return widthOf(seen.programFor(font), font, text, glyphs) * sizeOf(font) / 1000 * TwipsPerPoint;
}

std::vector<double> ReportPdfWriter::characterWidthsTwips(const QFont& font, const QString& text)
{
    thread_local FontsSeen& seen = *new FontsSeen;
    thread_local std::vector<quint32> glyphs;
    const FontProgram& program = seen.programFor(font);
    const double scale = sizeOf(font) / 1000 * TwipsPerPoint;
    std::vector<double> widths(std::size_t(text.size()), 0.0);
    if (drawnByItself(program, text, glyphs)) {
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            widths[i] = program.advance(glyphs[i]) * 1000.0 / program.unitsPerEm * scale;
        return widths;
    }
    // Each character on its own; a surrogate pair counts at its first half.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        widths[std::size_t(i)] = widthOf(program, font, text.mid(i, pair ? 2 : 1), glyphs) * scale;
        if (pair)
            ++i;
    }
    return widths;
}

} // namespace rolvek
