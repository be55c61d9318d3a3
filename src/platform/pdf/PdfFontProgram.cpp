/*
 * Reads a TrueType font's tables by byte offset, and writes back a smaller font with only the
 * outlines a document uses. The constructor copies the tables and derives metrics, advances and
 * the glyphs of common characters; the const methods then work from those copies. subset() follows
 * composite glyphs to their parts, rebuilds the outlines and their index, and packs the tables
 * into a file. Glyph numbers stay the same throughout, so text already written with them still
 * fits, as does the map from glyphs to text built at the end.
 */
#include "platform/pdf/PdfFontProgram.h"

#include "platform/pdf/PdfSyntax.h"

#include <algorithm>
#include <cmath>

namespace rolvek {

namespace {

quint16 be16(const QByteArray& b, int at)
{
    // Gives 0 when the second byte lies past the end, so an absent or short table reads as zeros.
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

// A font file of the given tables, in the order of their tags, each with its checksum.
QByteArray fontFile(const std::map<QByteArray, QByteArray>& tables)
{
    const int count = int(tables.size());
    int power = 1;
    int selector = 0;
    // Finds the largest power of two not above the count, which the header's search fields need: 9
    // tables give power 8, selector 3, range 128 and a rest of 16.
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
    // Table data starts after the 12-byte header and a 16-byte record for each table, so at byte
    // 156 for 9 tables.
    quint32 at = quint32(12 + 16 * count);
    QByteArray body;
    for (const auto& [tag, data] : tables) {
        // The zeros round the data up to whole 32-bit words for the checksum and keep the next
        // table aligned; the record still gives the unpadded length.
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

} // namespace

PdfFontProgram::PdfFontProgram(const QRawFont& raw) : m_raw(raw)
{
    // A tag gets its entry even where the font lacks the table, so the at() lookups in the const
    // methods find their key.
    for (const char* tag : {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "cvt ", "fpgm", "prep", "name"})
        m_tables[tag] = m_raw.fontTable(tag);
    const QByteArray& head = m_tables["head"];
    const QByteArray& hhea = m_tables["hhea"];
    // The two lengths cover the fixed offsets read below and the bytes subset() overwrites in
    // head, so subset() is for a valid font only.
    valid = m_raw.isValid() && head.size() >= 54 && hhea.size() >= 36 && !m_tables["glyf"].isEmpty();
    if (!valid) {
        if (m_raw.isValid() && m_raw.pixelSize() > 0) {
            unitsPerEm = std::max(1, int(m_raw.unitsPerEm()));
            // Turns pixels into font units: an ascent of 15 at pixel size 16 with 2048 units to
            // the em gives 1920. The advances and the kept glyphs stay empty here, so their
            // lookups return 0.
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
        // Only the first glyphs have an advance of their own; the rest repeat the last one. With 3
        // metrics, glyph 3 and those after it take the advance of glyph 2.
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
    // Position stands for character only if there is one glyph for each. With any other count the
    // characters are asked for singly, and one without a single glyph gets 0.
    if (glyphs.size() == std::size_t(SimpleCharacters))
        m_simple.assign(glyphs.begin(), glyphs.end());
    else
        for (qsizetype c = 0; c < SimpleCharacters; ++c) {
            glyphsOf(QString(QChar(char16_t(c))), glyphs);
            m_simple.push_back(glyphs.size() == 1 ? glyphs[0] : 0);
        }
}

void PdfFontProgram::glyphsOf(const QString& text, std::vector<quint32>& glyphs) const
{
    // One slot for each UTF-16 unit is the most that can be needed, as a surrogate pair yields one
    // glyph. The list is then cut to the count returned, or to nothing on failure.
    glyphs.resize(std::size_t(text.size()));
    int count = int(glyphs.size());
    if (!m_raw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs.data(), &count))
        count = 0;
    glyphs.resize(std::size_t(std::max(count, 0)));
}

template <class Offset>
void PdfFontProgram::addComponents(int glyph, const Offset& offset, std::vector<bool>& used) const
{
    const QByteArray& glyf = m_tables.at("glyf");
    int at = offset(glyph);
    // A negative contour count marks a composite glyph. Simple glyphs, and entries too short for
    // the 10-byte header, have no parts to follow.
    if (offset(glyph + 1) - at < 10 || s16(glyf, at) >= 0)
        return;
    at += 10;
    for (;;) {
        const quint16 flags = be16(glyf, at);
        const quint16 component = be16(glyf, at + 2);
        // Steps over the flags, the component number, its two arguments (words or bytes) and an
        // optional scale of one, two or four values. Flags 0x21 mean word arguments, no scale and
        // another component to come: 8 bytes.
        at += 4 + ((flags & 0x1) ? 4 : 2);
        if (flags & 0x8)
            at += 2;
        else if (flags & 0x40)
            at += 4;
        else if (flags & 0x80)
            at += 8;
        if (component < used.size() && !used[component]) {
            // Marked before the recursion, so glyphs that refer to each other cannot loop. The
            // recursion also covers parts numbered below the glyph that subset() has reached,
            // which its loop will not visit again.
            used[component] = true;
            addComponents(component, offset, used);
        }
        if (!(flags & 0x20) || at >= glyf.size())
            break;
    }
}

QByteArray PdfFontProgram::subset(std::vector<bool> used) const
{
    const QByteArray& loca = m_tables.at("loca");
    const QByteArray& glyf = m_tables.at("glyf");
    const bool longOffsets = be16(m_tables.at("head"), 50) == 1;
    // The short form of loca stores half the offset, so an entry of 300 means byte 600.
    const auto offset = [&](int g) { return longOffsets ? int(be32(loca, 4 * g)) : 2 * be16(loca, 2 * g); };
    used.resize(std::size_t(glyphCount));
    // Glyph 0 is the one shown for a missing character, and a TrueType font is expected to have
    // it.
    if (!used.empty())
        used[0] = true;
    for (int g = 0; g < glyphCount; ++g)
        if (used[std::size_t(g)])
            addComponents(g, offset, used);
    QByteArray newGlyf;
    QByteArray newLoca;
    for (int g = 0; g < glyphCount; ++g) {
        // Written for unused glyphs too: two equal offsets in a row mean an empty outline. This
        // keeps the numbering, so hmtx and maxp can be copied unchanged.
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
    // Marks loca as the long form, since the new one is written in 32-bit offsets whatever the
    // source used.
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

QByteArray PdfFontProgram::nameOf() const
{
    const QByteArray& name = m_tables.at("name");
    const int count = be16(name, 2);
    const int strings = be16(name, 4);
    for (int i = 0; i < count; ++i) {
        const int record = 6 + 12 * i;
        // Name 6 is the PostScript name. A record pointing outside the table is passed over and
        // the next one tried; the family name without spaces is the last resort.
        if (be16(name, record + 6) != 6)
            continue;
        const int platform = be16(name, record);
        const int length = be16(name, record + 8);
        const int at = strings + be16(name, record + 10);
        if (at + length > name.size())
            continue;
        QByteArray text;
        if (platform == 3 || platform == 0) {
            // These platforms store UTF-16, high byte first. A PostScript name is ASCII, so seven
            // bits of each unit are enough.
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

QByteArray toUnicodeCMap(const std::vector<QString>& textByGlyph)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                     "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    std::vector<quint32> entries;
    for (quint32 g = 0; g < textByGlyph.size(); ++g)
        if (!textByGlyph[g].isEmpty())
            entries.push_back(g);
    // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
    // and 50.
    for (std::size_t from = 0; from < entries.size(); from += 100) {
        const std::size_t to = std::min(entries.size(), from + 100);
        map.append(QByteArray::number(qulonglong(to - from)) + " beginbfchar\n");
        for (std::size_t i = from; i < to; ++i) {
            map.append('<');
            putPdfHex4(map, entries[i]);
            map.append("> <");
            // Written by UTF-16 unit, so a ligature's text or a surrogate pair simply takes more
            // digits.
            for (const QChar c : textByGlyph[entries[i]])
                putPdfHex4(map, c.unicode());
            map.append(">\n");
        }
        map.append("endbfchar\n");
    }
    map.append("endcmap CMapName currentdict /CMap defineresource pop end end\n");
    return map;
}

} // namespace rolvek
