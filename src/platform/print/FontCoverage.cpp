/*
 * Decides which characters of a text can be printed and puts a mark in place of the others. The
 * text is walked once; what lies below U+0300 passes unasked, and the rest is looked up through
 * fontconfig, with the answers cached under a lock because a query lists fonts and is slow.
 */
#include "platform/print/FontCoverage.h"

#include <QHash>
#include <QMutex>

#include <fontconfig/fontconfig.h>

namespace rolvek {

namespace {

bool askFontconfig(char32_t codePoint)
{
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, FcChar32(codePoint));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
    // Listing matches a font whose character set holds the one asked for.
    FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fields);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

bool installedFontsHave(char32_t codePoint)
{
    // Controls and blanks are drawn as nothing by every font; they need no glyph.
    if (codePoint < 0x20 || codePoint == 0x7f || codePoint == 0xa0)
        return true;
    static QMutex lock;
    static QHash<char32_t, bool> known;
    // Held through the query as well, so two threads asking for the same new character cause one
    // lookup, not two.
    const QMutexLocker locker(&lock);
    const auto it = known.constFind(codePoint);
    if (it != known.constEnd())
        return *it;
    const bool found = askFontconfig(codePoint);
    known.insert(codePoint, found);
    return found;
}

QString printableText(const QString& text)
{
    // Latin letters, digits and punctuation are in every font the program prints with.
    qsizetype i = 0;
    // Text wholly below U+0300 is returned as it came, without a lookup or a rebuilt string.
    while (i < text.size() && text[i].unicode() < 0x0300)
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, text[i + 1]);
            if (installedFontsHave(codePoint)) {
                out += c;
                out += text[i + 1];
            } else {
                out += QChar(ReplacementCharacter);
            }
            // Both halves are used up here, so a missing U+1F600 gives one mark, not two.
            ++i;
        } else if (c.isSurrogate()) {
            // Half a pair alone is no character, so there is nothing to look up.
            out += QChar(ReplacementCharacter);
        } else if (c.unicode() < 0x0300 || c.category() == QChar::Other_Format || installedFontsHave(c.unicode())) {
            out += c;
        } else {
            out += QChar(ReplacementCharacter);
        }
    }
    return out;
}

} // namespace rolvek
