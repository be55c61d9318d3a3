#include "PdfGlyphs.h"

#include "PdfReadBack.h"

#include <poppler-qt6.h>
#include <unicode/ubidi.h>

#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace rolvek::test {

namespace {

// Letters only, each in its compatibility form.
QString letters(const QString& text)
{
    QString kept;
    const QList<uint> codes = text.normalized(QString::NormalizationForm_KC).toUcs4();
    for (const uint c : codes) {
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Separator_Space:
            continue;
        default:
            if (c > ' ')
                kept += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
    }
    return kept;
}

} // namespace

QList<PdfGlyph> pdfGlyphs(const QString& pdf)
{
    QList<PdfGlyph> glyphs;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    if (!document || document->isLocked()) {
        qWarning("poppler cannot read %s", qPrintable(pdf));
        return glyphs;
    }
    for (int p = 0; p < document->numPages(); ++p) {
        const std::unique_ptr<Poppler::Page> page = document->page(p);
        for (const std::unique_ptr<Poppler::TextBox>& word : page->textList()) {
            const QList<uint> codes = word->text().toUcs4();
            for (qsizetype i = 0; i < codes.size(); ++i)
                glyphs.append({p + 1, QString::fromUcs4(reinterpret_cast<const char32_t*>(&codes[i]), 1),
                               word->charBoundingBox(int(i))});
        }
    }
    return glyphs;
}

QString drawnLetters(const QList<PdfGlyph>& glyphs, int page, const QRectF& region)
{
    QList<PdfGlyph> inside;
    for (const PdfGlyph& g : glyphs)
        if (g.page == page && region.contains(g.box.center()))
            inside.append(g);
    std::stable_sort(inside.begin(), inside.end(),
                     [](const PdfGlyph& a, const PdfGlyph& b) { return a.box.center().x() < b.box.center().x(); });
    QString line;
    for (const PdfGlyph& g : inside)
        line += g.text;
    return letters(line);
}

QString bidiLetters(const QString& logical)
{
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(logical.utf16()), int32_t(logical.size()), UBIDI_DEFAULT_LTR,
                  nullptr, &status);
    QString visual(logical.size() * 2 + 1, QChar());
    // Marks stay after their letters, as a glyph's box carries them; a bracket as stored, which its
    // glyph copies out as, drawn mirrored or not.
    const int32_t length = ubidi_writeReordered(bidi, reinterpret_cast<UChar*>(visual.data()), int32_t(visual.size()),
                                                UBIDI_KEEP_BASE_COMBINING, &status);
    ubidi_close(bidi);
    if (U_FAILURE(status)) {
        qWarning("ICU cannot order %s: %s", qPrintable(logical), u_errorName(status));
        return {};
    }
    visual.resize(length);
    return letters(visual);
}

QList<QRectF> glyphLines(const QList<PdfGlyph>& glyphs, const QRectF& region)
{
    QList<double> middles;
    for (const PdfGlyph& g : glyphs)
        if (g.page == 1 && region.contains(g.box.center()))
            middles << g.box.center().y();
    std::sort(middles.begin(), middles.end());
    QList<QRectF> lines;
    for (const double y : middles)
        if (lines.isEmpty() || y > lines.last().center().y() + 5)
            lines << QRectF(region.left(), y - 5, region.width(), 10);
    return lines;
}

bool someLineDraws(const QList<PdfGlyph>& glyphs, const QString& logical)
{
    const QString expected = bidiLetters(logical);
    for (const QRectF& line : glyphLines(glyphs, QRectF(0, 0, 1e4, 1e4)))
        if (drawnLetters(glyphs, 1, line).contains(expected))
            return true;
    return false;
}

QString copiedText(const QString& pdf)
{
    static const QRegularExpression marks("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]");
    return pdfText(pdf).remove(marks);
}

bool copiesOut(const QString& pdfText, const QString& typed)
{
    static const QRegularExpression rightToLeft("[\\x{0590}-\\x{08FF}\\x{FB1D}-\\x{FEFC}]");
    static const QRegularExpression punctuation("^\\p{P}+|\\p{P}+$");
    if (!typed.contains(rightToLeft))
        return pdfText.contains(typed);
    for (QString word : typed.split(' ', Qt::SkipEmptyParts))
        if (!pdfText.contains(word.remove(punctuation)))
            return false;
    return true;
}

} // namespace rolvek::test
