#include "reports/ReportPdfWriter.h"

#include "reports/ReportPage.h"

#include <QFontInfo>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QRawFont>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace rolvek {

namespace {

constexpr double TwipsPerPoint = 20;
// Texts measured and encoded per font are kept up to this many; a report's repeated texts (captions,
// city lines) stay, the unique ones come and go.
constexpr int MeasuredTextsKept = 20000;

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

// A number as PDF writes it, to two decimals and no more than it needs.
void putNumber(QByteArray& out, double value)
{
    long long hundredths = std::llround(value * 100);
    if (hundredths < 0) {
        out.append('-');
        hundredths = -hundredths;
    }
    out.append(QByteArray::number(hundredths / 100));
    const int fraction = int(hundredths % 100);
    if (fraction != 0) {
        out.append('.');
        out.append(char('0' + fraction / 10));
        if (fraction % 10 != 0)
            out.append(char('0' + fraction % 10));
    }
}

void putHex4(QByteArray& out, quint32 v)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append(digits[(v >> 12) & 0xf]);
    out.append(digits[(v >> 8) & 0xf]);
    out.append(digits[(v >> 4) & 0xf]);
    out.append(digits[v & 0xf]);
}

// A TrueType font as the toolkit finds it for a report font: its tables, glyphs and metrics.
class FontProgram
{
public:
    explicit FontProgram(const QFont& font) : m_raw(QRawFont::fromFont(font))
    {
        for (const char* tag : {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "cvt ", "fpgm", "prep", "name"})
            m_tables[tag] = m_raw.fontTable(tag);
        const QByteArray& head = m_tables["head"];
        const QByteArray& hhea = m_tables["hhea"];
        valid = m_raw.isValid() && head.size() >= 54 && hhea.size() >= 36 && !m_tables["glyf"].isEmpty();
        if (!valid)
            return;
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
        postScriptName = nameOf(font);
    }

    bool valid = false;
    int unitsPerEm = 1000;
    int ascent = 0;
    int descent = 0;
    int bbox[4] = {0, 0, 0, 0};
    int glyphCount = 0;
    QByteArray postScriptName;

    int advance(quint32 glyph) const { return glyph < m_advances.size() ? m_advances[glyph] : 0; }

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

    QByteArray nameOf(const QFont& font) const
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
        return QFontInfo(font).family().remove(' ').toLatin1();
    }

    QRawFont m_raw;
    std::map<QByteArray, QByteArray> m_tables;
    std::vector<quint16> m_advances;
};

// The font programs of the fonts reports use, found once in the program's run.
const FontProgram& fontProgram(const QFont& font)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<FontProgram>> programs;
    // The same font program serves every size.
    QFont sized(font);
    sized.setPointSize(12);
    const QMutexLocker locker(&lock);
    std::shared_ptr<FontProgram>& program = programs[sized.key()];
    if (!program)
        program = std::make_shared<FontProgram>(font);
    return *program;
}

// A text in one font: its glyphs as the content stream shows them, and its width in font units.
struct MeasuredText
{
    QByteArray glyphs; // hexadecimal glyph numbers
    long long width = 0;
};

// A font as this file uses it: the glyphs drawn so far and the text each stands for.
struct PdfFont
{
    const FontProgram* program = nullptr;
    QByteArray name; // resource name, /F1 …
    std::vector<bool> used;
    std::map<quint32, uint> unicode; // glyph to the code point it was drawn for
    QHash<QString, MeasuredText> measured;
};

} // namespace

struct ReportPdfWriter::Impl
{
    QIODevice& out;
    double pageWidth;  // points
    double pageHeight; // points
    QString title;
    qint64 written = 0;
    bool failed = false;
    std::vector<qint64> offsets{0, 0, 0, 0}; // by object number; 1 catalogue, 2 page list, 3 resources
    std::vector<int> pages;
    std::vector<quint32> glyphs;
    QHash<const FontProgram*, PdfFont> fonts;
    std::vector<const FontProgram*> fontOrder;
    QHash<qint64, std::pair<QByteArray, int>> images; // by the picture's cache key: name and object
    QByteArray content;
    QByteArray compressed;
    z_stream zip{};

    Impl(QIODevice& device, const QSizeF& paper, const QString& documentTitle)
        : out(device), pageWidth(paper.width() / TwipsPerPoint), pageHeight(paper.height() / TwipsPerPoint),
          title(documentTitle)
    {
        deflateInit(&zip, Z_DEFAULT_COMPRESSION);
        content.reserve(64 * 1024);
        write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    }
    ~Impl() { deflateEnd(&zip); }

    void write(const QByteArray& bytes)
    {
        if (failed)
            return;
        if (out.write(bytes) != bytes.size())
            failed = true;
        written += bytes.size();
    }

    int newObject()
    {
        offsets.push_back(0);
        return int(offsets.size()) - 1;
    }

    void startObject(int id)
    {
        offsets[std::size_t(id)] = written;
        write(QByteArray::number(id) + " 0 obj\n");
    }

    // One compressor for every stream: reset, not made anew.
    const QByteArray& deflated(const QByteArray& data)
    {
        deflateReset(&zip);
        compressed.resize(qsizetype(deflateBound(&zip, uLong(data.size()))));
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        zip.avail_in = uInt(data.size());
        zip.next_out = reinterpret_cast<Bytef*>(compressed.data());
        zip.avail_out = uInt(compressed.size());
        deflate(&zip, Z_FINISH);
        compressed.resize(compressed.size() - qsizetype(zip.avail_out));
        return compressed;
    }

    void writeStream(int id, const QByteArray& data, const QByteArray& dictionary = {})
    {
        const QByteArray& packed = deflated(data);
        startObject(id);
        write("<< /Filter /FlateDecode /Length " + QByteArray::number(packed.size()) + dictionary + " >>\nstream\n");
        write(packed);
        write("\nendstream\nendobj\n");
    }

    PdfFont& fontFor(const QFont& font)
    {
        const FontProgram* program = &fontProgram(font);
        auto it = fonts.find(program);
        if (it != fonts.end())
            return *it;
        PdfFont f;
        f.program = program;
        f.name = "/F" + QByteArray::number(fonts.size() + 1);
        fontOrder.push_back(program);
        return *fonts.insert(program, f);
    }

    const MeasuredText& measure(PdfFont& font, const QString& text)
    {
        auto it = font.measured.find(text);
        if (it != font.measured.end())
            return *it;
        if (font.measured.size() >= MeasuredTextsKept)
            font.measured.clear();
        MeasuredText m;
        font.program->glyphsOf(text, glyphs);
        std::vector<uint> codePoints;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                codePoints.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
                ++i;
            } else {
                codePoints.push_back(c.unicode());
            }
        }
        m.glyphs.reserve(qsizetype(glyphs.size() * 4));
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const quint32 g = glyphs[i];
            putHex4(m.glyphs, g);
            m.width += font.program->advance(g);
            if (g >= font.used.size())
                font.used.resize(g + 1);
            font.used[g] = true;
            if (i < codePoints.size())
                font.unicode.emplace(g, codePoints[i]);
        }
        return *font.measured.insert(text, m);
    }

    double x(double twips) const { return twips / TwipsPerPoint; }
    double y(double twips) const { return pageHeight - twips / TwipsPerPoint; }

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

    void putText(const ReportDrawItem& item, TextState& state)
    {
        PdfFont& font = fontFor(item.font);
        if (!font.program->valid)
            return;
        const MeasuredText& text = measure(font, item.text);
        const double size = item.font.pointSizeF() > 0 ? item.font.pointSizeF() : item.font.pixelSize() * 0.75;
        const double width = double(text.width) * size / font.program->unitsPerEm * TwipsPerPoint;
        double left = item.rect.left();
        if (item.alignment & Qt::AlignRight)
            left = item.rect.right() - width;
        else if (item.alignment & Qt::AlignHCenter)
            left = item.rect.center().x() - width / 2;
        const double baseline =
            item.rect.top() + double(font.program->ascent) * size / font.program->unitsPerEm * TwipsPerPoint;
        const bool cut = width > item.rect.width() + 0.5;
        if (cut) {
            endText(state);
            clipTo(item.rect);
            content.append('\n');
        }
        const TextState outer = state;
        if (!state.open) {
            content.append("BT\n");
            state.open = true;
            state.x = state.y = 0;
        }
        if (state.font != &font || state.size != size) {
            content.append(font.name);
            content.append(' ');
            putNumber(content, size);
            content.append(" Tf\n");
            state.font = &font;
            state.size = size;
        }
        const double px = std::round(x(left) * 100) / 100;
        const double py = std::round(y(baseline) * 100) / 100;
        putNumber(content, px - state.x);
        content.append(' ');
        putNumber(content, py - state.y);
        content.append(" Td <");
        content.append(text.glyphs);
        content.append("> Tj\n");
        state.x = px;
        state.y = py;
        if (cut) {
            content.append("ET Q\n");
            // What Q puts back: the font from before the cut text.
            state = outer;
            state.open = false;
        }
    }

    void putLine(const ReportDrawItem& item, TextState& state, double& lineWidth)
    {
        endText(state);
        if (lineWidth != item.lineWeight) {
            putNumber(content, item.lineWeight);
            content.append(" w 0 J\n");
            lineWidth = item.lineWeight;
        }
        putNumber(content, x(item.line.x1()));
        content.append(' ');
        putNumber(content, y(item.line.y1()));
        content.append(" m ");
        putNumber(content, x(item.line.x2()));
        content.append(' ');
        putNumber(content, y(item.line.y2()));
        content.append(" l S\n");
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
            }
        }
        endText(state);
        const int contents = newObject();
        writeStream(contents, content);
        const int id = newObject();
        startObject(id);
        write("<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents " + QByteArray::number(contents) +
              " 0 R >>\nendobj\n");
        pages.push_back(id);
    }

    QByteArray toUnicode(const PdfFont& font) const
    {
        QByteArray map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                         "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                         "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
        std::vector<std::pair<quint32, uint>> entries(font.unicode.begin(), font.unicode.end());
        for (std::size_t from = 0; from < entries.size(); from += 100) {
            const std::size_t to = std::min(entries.size(), from + 100);
            map.append(QByteArray::number(qulonglong(to - from)) + " beginbfchar\n");
            for (std::size_t i = from; i < to; ++i) {
                map.append('<');
                putHex4(map, entries[i].first);
                map.append("> <");
                const uint c = entries[i].second;
                if (c > 0xffff) {
                    putHex4(map, QChar::highSurrogate(c));
                    putHex4(map, QChar::lowSurrogate(c));
                } else {
                    putHex4(map, c);
                }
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
        const uint hash = qHash(font.name) ^ uint(index * 7919) ^ uint(font.unicode.size());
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

    bool finish()
    {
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
        const qint64 table = written;
        QByteArray xref = "xref\n0 " + QByteArray::number(qulonglong(offsets.size())) + "\n0000000000 65535 f \n";
        xref.reserve(qsizetype(offsets.size()) * 20 + 64);
        for (std::size_t i = 1; i < offsets.size(); ++i)
            xref.append(QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n");
        write(xref);
        write("trailer\n<< /Size " + QByteArray::number(qulonglong(offsets.size())) + " /Root 1 0 R /Info " +
              QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n");
        return !failed;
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

bool ReportPdfWriter::finish()
{
    return m_impl->finish();
}

double ReportPdfWriter::textWidthTwips(const QFont& font, const QString& text)
{
    const FontProgram& program = fontProgram(font);
    if (!program.valid)
        return 0;
    std::vector<quint32> glyphs;
    program.glyphsOf(text, glyphs);
    long long width = 0;
    for (quint32 g : glyphs)
        width += program.advance(g);
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    return double(width) * size / program.unitsPerEm * TwipsPerPoint;
}

} // namespace rolvek
