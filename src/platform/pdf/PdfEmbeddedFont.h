#pragma once

#include "platform/pdf/PdfFontProgram.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace rolvek {

class PdfFileObjects;

// A font as one file uses it: its resource name, the glyphs drawn so far and the text each stands
// for. At the end it is written embedded, cut down to those glyphs, with their widths and its
// Unicode map.
struct PdfEmbeddedFont
{
    const PdfFontProgram* program = nullptr;
    QByteArray name; // resource name, /F1 …
    std::vector<bool> used;
    std::vector<QString> unicode; // by glyph: the text it was drawn for

    void markUsed(quint32 glyph)
    {
        if (glyph >= used.size()) {
            used.resize(glyph + 1);
            unicode.resize(glyph + 1);
        }
        used[glyph] = true;
    }
    // The glyph drawn for a text: a glyph keeps the first text it was drawn for.
    void markUsed(quint32 glyph, const QString& text)
    {
        markUsed(glyph);
        if (unicode[glyph].isNull())
            unicode[glyph] = text;
    }

    // The font objects: the cut-down font program, its descriptor, widths and text map; returns the
    // font's own object. `index` tells this font's subset tag from the file's others.
    int write(PdfFileObjects& file, int index) const;
};

} // namespace rolvek
