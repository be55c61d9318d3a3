#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <map>
#include <vector>

namespace rolvek {

// A font as the toolkit finds it for a report font or as the fallback for a character: its TrueType
// tables, glyphs and metrics, read once. Only a TrueType font can be embedded (valid); the glyphs of
// any other are drawn as outlines.
class PdfFontProgram
{
public:
    explicit PdfFontProgram(const QRawFont& raw);

    // The characters whose glyphs are kept: those below U+0590, where simpleGlyph() looks.
    static constexpr qsizetype SimpleCharacters = 0x0590;

    bool valid = false;
    int unitsPerEm = 1000;
    int ascent = 0;
    int descent = 0;
    int bbox[4] = {0, 0, 0, 0};
    int glyphCount = 0;
    QByteArray postScriptName;

    // In font units.
    int advance(quint32 glyph) const { return glyph < m_advances.size() ? m_advances[glyph] : 0; }
    // The glyph of a character below SimpleCharacters, as glyphsOf() finds it; 0 for none.
    quint32 simpleGlyph(char16_t c) const { return c < m_simple.size() ? m_simple[c] : 0; }
    const QRawFont& raw() const { return m_raw; }

    // The glyph of each code point of the text.
    void glyphsOf(const QString& text, std::vector<quint32>& glyphs) const;

    // The font file with only the given glyphs' outlines (and the parts they are made of); every other
    // glyph keeps its number but is empty.
    QByteArray subset(std::vector<bool> used) const;

private:
    template <class Offset> void addComponents(int glyph, const Offset& offset, std::vector<bool>& used) const;
    QByteArray nameOf() const;

    QRawFont m_raw;
    std::map<QByteArray, QByteArray> m_tables;
    std::vector<quint16> m_advances;
    std::vector<quint32> m_simple;
};

// The ToUnicode map of an Identity-encoded font: by glyph, the text it was drawn for (none where
// empty), so the words can be found and copied.
QByteArray toUnicodeCMap(const std::vector<QString>& textByGlyph);

} // namespace rolvek
