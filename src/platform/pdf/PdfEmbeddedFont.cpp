/*
 * Writes one used font into a PDF as a chain of objects: subset program, descriptor, CID font,
 * Unicode map and the Type0 font on top. Each object is written after those it refers to, so their
 * numbers are already known, and the last number is the one returned.
 */
#include "platform/pdf/PdfEmbeddedFont.h"

#include "platform/pdf/PdfFileObjects.h"

#include <QHash>

#include <cmath>

namespace rolvek {

int PdfEmbeddedFont::write(PdfFileObjects& file, int index) const
{
    // The program pointer must be set before this call; it is not tested.
    const PdfFontProgram& font = *program;
    // PDF glyph measures are in thousandths of the em: 1024 in a font of 2048 units becomes 500.
    const auto units = [&](int v) { return QByteArray::number(std::lround(v * 1000.0 / font.unitsPerEm)); };
    QByteArray tag;
    const uint hash = qHash(name) ^ uint(index * 7919) ^ uint(used.size());
    // A subset's font name starts with six capital letters and a plus sign; each letter comes from
    // the hash shifted four bits further.
    for (int i = 0; i < 6; ++i)
        tag.append(char('A' + (hash >> (i * 4)) % 26));
    const QByteArray baseFont = "/" + tag + "+" + font.postScriptName;
    const int fontFile = file.newObject();
    const QByteArray fontData = font.subset(used);
    file.writeStream(fontFile, fontData, " /Length1 " + QByteArray::number(fontData.size()));
    const int descriptor = file.newObject();
    file.writeObject(descriptor, "<< /Type /FontDescriptor /FontName " + baseFont + " /Flags 32 /FontBBox [" +
                                     units(font.bbox[0]) + " " + units(font.bbox[1]) + " " + units(font.bbox[2]) + " " +
                                     units(font.bbox[3]) + "] /ItalicAngle 0 /Ascent " + units(font.ascent) +
                                     " /Descent " + units(font.descent) + " /CapHeight " + units(font.ascent) +
                                     " /StemV 80 /FontFile2 " + QByteArray::number(fontFile) + " 0 R >>");
    QByteArray widths;
    // Neighbouring used glyphs share one entry: with 3, 4 and 7 used, the array reads "3 [w3 w4]"
    // and then "7 [w7]".
    for (quint32 g = 0; g < used.size(); ++g) {
        if (!used[g])
            continue;
        widths.append(QByteArray::number(g) + " [" + units(font.advance(g)));
        while (g + 1 < used.size() && used[g + 1]) {
            ++g;
            widths.append(" " + units(font.advance(g)));
        }
        widths.append("]\n");
    }
    const int cidFont = file.newObject();
    // With the identity mapping, character codes are glyph numbers, so the subset program must
    // keep the original numbering.
    file.writeObject(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + baseFont +
                                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                  "/FontDescriptor " +
                                  QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /W [" + widths +
                                  "] >>");
    const int map = file.newObject();
    file.writeStream(map, toUnicodeCMap(unicode));
    const int id = file.newObject();
    file.writeObject(id, "<< /Type /Font /Subtype /Type0 /BaseFont " + baseFont +
                             " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont) +
                             " 0 R] /ToUnicode " + QByteArray::number(map) + " 0 R >>");
    return id;
}

} // namespace rolvek
