#include "platform/pdf/ReportPdfWriter.h"

#include "platform/pdf/PdfEmbeddedFont.h"
#include "platform/pdf/PdfFileObjects.h"
#include "platform/pdf/PdfFontTable.h"
#include "platform/pdf/PdfPageContent.h"
#include "platform/pdf/PdfSyntax.h"
#include "platform/pdf/PdfTextShaping.h"
#include "platform/pdf/ReportPage.h"

#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rolvek {

namespace {

constexpr double TwipsPerPoint = 20;
// Texts measured and encoded per font are kept up to this many; a report's repeated texts (captions,
// city lines) stay, the unique ones come and go.
constexpr int MeasuredTextsKept = 20000;
// Objects set aside: 1 the catalogue, 2 the page list, 3 the resources every page shares.
constexpr int Catalogue = 1;
constexpr int PageList = 2;
constexpr int Resources = 3;

double sizeOf(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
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

// The texts measured in one report font, with what they draw.
struct FontUse
{
    QFont font;
    PdfEmbeddedFont* pdf = nullptr;
    QHash<QString, MeasuredText> measured;
};

// A text's own glyphs from `from` to `to` as the string of its Tj, each glyph marked used with the
// character it draws.
template <class Out>
void putPlain(Out& out, PdfEmbeddedFont& font, const QString& text, const std::vector<quint32>& textGlyphs,
              std::size_t from = 0, std::size_t to = std::size_t(-1))
{
    to = std::min(to, textGlyphs.size());
    out.append('(');
    for (std::size_t i = from; i < to; ++i) {
        const quint32 g = textGlyphs[i];
        putPdfGlyph(out, g);
        font.markUsed(g);
        // Looked at before the character is made a text: most glyphs have theirs already.
        if (g != 0 && font.unicode[g].isNull())
            font.unicode[g] = text[qsizetype(i)];
    }
    out.append(')');
}

// Whether the font's map gives the glyph another text than the one it is drawn for here: a glyph
// copies out as the text of its first use, and a mirrored bracket of a right-to-left line, or a
// glyph that one character shares with another, may have been first drawn for another character.
bool mappedToOther(const PdfEmbeddedFont& font, quint32 glyph, const QString& text)
{
    return glyph != 0 && glyph < font.unicode.size() && !font.unicode[glyph].isNull() && font.unicode[glyph] != text;
}
bool mappedToOther(const PdfEmbeddedFont& font, quint32 glyph, QChar character)
{
    if (glyph == 0 || glyph >= font.unicode.size() || font.unicode[glyph].isNull())
        return false;
    const QString& mapped = font.unicode[glyph];
    return mapped.size() != 1 || mapped[0] != character;
}

} // namespace

struct ReportPdfWriter::Impl
{
    double pageWidth;  // points
    double pageHeight; // points
    QString title;
    PdfFileObjects file;
    std::vector<int> pages;
    std::vector<quint32> glyphs;
    // The fonts this file embeds, by their programs in the run's font table, in the order first drawn.
    QHash<const PdfFontProgram*, PdfEmbeddedFont> fonts;
    std::vector<const PdfFontProgram*> fontOrder;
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
    PdfPageContent content;

    Impl(QIODevice& device, const QSizeF& paper, const QString& documentTitle)
        : pageWidth(paper.width() / TwipsPerPoint), pageHeight(paper.height() / TwipsPerPoint), title(documentTitle),
          file(device, Resources)
    {
    }

    PdfEmbeddedFont& pdfFontOf(const PdfFontProgram* program)
    {
        auto it = fonts.find(program);
        if (it != fonts.end())
            return *it;
        PdfEmbeddedFont f;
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
        use->pdf = &pdfFontOf(&PdfFontTable::fonts().programFor(font));
        uses.push_back(std::move(use));
        return *uses.back();
    }

    const MeasuredText& measure(FontUse& use, const QString& text)
    {
        auto it = use.measured.find(text);
        if (it != use.measured.end())
            return *it;
        if (use.measured.size() >= MeasuredTextsKept)
            use.measured.clear();
        MeasuredText m;
        PdfEmbeddedFont& font = *use.pdf;
        const PdfFontProgram& program = *font.program;
        if (drawnByItself(program, text, glyphs)) {
            m.glyphs.reserve(qsizetype(glyphs.size() * 2 + 2));
            putPlain(m.glyphs, font, text, glyphs);
            m.width = plainWidth(program, glyphs);
            return *use.measured.insert(text, m);
        }
        m.shaped = true;
        m.width = shapedText(use.font, program, text, glyphs, m.pieces);
        // A glyph that is a character by itself stands for it; the glyphs of a character drawn in
        // several are given its text as a whole where they are drawn.
        for (const ShapedPiece& piece : m.pieces) {
            for (std::size_t i = 0; i < piece.glyphs.size(); ++i) {
                const PlacedGlyph& g = piece.glyphs[i];
                if (g.program->valid)
                    pdfFontOf(g.program).markUsed(g.glyph, piece.characters[i]);
            }
            for (std::size_t i = 0; i < piece.hidden.size(); ++i)
                pdfFontOf(piece.hidden[i].program).markUsed(piece.hidden[i].glyph, piece.hiddenCharacters[i]);
        }
        return *use.measured.insert(text, m);
    }

    // A glyph of a font that cannot be embedded, drawn as its outline (after the text object).
    void putOutline(const PlacedGlyph& g, double size, double left, double baseline)
    {
        QRawFont raw = g.program->raw();
        raw.setPixelSize(LayoutPixels);
        const QPainterPath path = raw.pathForGlyph(g.glyph);
        if (path.isEmpty())
            return;
        content.fillPath(path, {content.x(left), content.y(baseline)}, {g.x, g.y}, size / LayoutPixels);
    }

    void moveToGlyph(const PlacedGlyph& g, double size, double left, double baseline)
    {
        content.setFont(pdfFontOf(g.program).name, size);
        content.moveTo(content.x(left) + g.x * size / LayoutPixels, content.y(baseline) - g.y * size / LayoutPixels);
    }

    // An invisible empty glyph at an edge of a character drawn in several glyphs: a reader takes the
    // character's text to reach from its first glyph to its last, and the glyphs of a reordered or
    // joined character need not start or end where the character does, which would read as a blank
    // beside it.
    void putEdge(const ShapedPiece& piece, double edge, double size, double left, double baseline)
    {
        const auto drawn = std::find_if(piece.glyphs.begin(), piece.glyphs.end(),
                                        [](const PlacedGlyph& g) { return g.program->valid; });
        if (drawn == piece.glyphs.end())
            return;
        const PdfFontProgram& program = *drawn->program;
        // The right edge is where the empty glyph ends.
        const double width = edge == piece.right ? program.advance(0) * double(LayoutPixels) / program.unitsPerEm : 0;
        content.setFont(pdfFontOf(&program).name, size);
        content.moveTo(content.x(left) + (edge - width) * size / LayoutPixels, content.y(baseline));
        content.showUnseen(0);
    }

    bool mapsToOther(const ShapedPiece& piece)
    {
        for (std::size_t i = 0; i < piece.glyphs.size(); ++i) {
            const PlacedGlyph& g = piece.glyphs[i];
            if (g.program->valid && mappedToOther(pdfFontOf(g.program), g.glyph, piece.characters[i]))
                return true;
        }
        return false;
    }

    // A text of the font's own glyphs: one string, but for a glyph whose map gives it another's text,
    // which is drawn by itself with its own.
    void putPlainText(PdfEmbeddedFont& font, const QString& text, const std::vector<quint32>& textGlyphs)
    {
        std::size_t from = 0;
        for (std::size_t i = 0; i < textGlyphs.size(); ++i) {
            if (!mappedToOther(font, textGlyphs[i], text[qsizetype(i)]))
                continue;
            if (i > from)
                content.showWith([&](PdfPageContent& out) { putPlain(out, font, text, textGlyphs, from, i); });
            font.markUsed(textGlyphs[i]);
            content.beginSpan(QString(text[qsizetype(i)]));
            content.showGlyph(textGlyphs[i]);
            content.endSpan();
            from = i + 1;
        }
        if (from < textGlyphs.size() || textGlyphs.empty())
            content.showWith([&](PdfPageContent& out) { putPlain(out, font, text, textGlyphs, from); });
    }

    void putShaped(const MeasuredText& text, double size, double left, double baseline)
    {
        content.beginText();
        bool outlines = false;
        for (const ShapedPiece& piece : text.pieces) {
            // Glyphs that join or reorder a character's parts copy out as the character written, and so
            // do the several glyphs of one (a letter with its marks, a Thai cluster): read glyph by
            // glyph, a mark that stands back over its letter reads as a blank after it, or as a
            // character of the next. So does a glyph whose map gives it another's text.
            const bool spelled = piece.spelled || piece.glyphs.size() > 1 || mapsToOther(piece);
            if (!piece.hidden.empty())
                content.beginSpan({});
            if (spelled) {
                content.beginSpan(piece.text);
                putEdge(piece, piece.left, size, left, baseline);
            }
            for (const PlacedGlyph& g : piece.glyphs) {
                if (!g.program->valid) {
                    outlines = true;
                    continue;
                }
                moveToGlyph(g, size, left, baseline);
                content.showGlyph(g.glyph);
            }
            if (spelled) {
                putEdge(piece, piece.right, size, left, baseline);
                content.endSpan();
            }
            if (!piece.hidden.empty()) {
                content.endSpan();
                for (std::size_t i = 0; i < piece.hidden.size(); ++i) {
                    const PlacedGlyph& g = piece.hidden[i];
                    moveToGlyph(g, size, left, baseline);
                    const bool other = mappedToOther(pdfFontOf(g.program), g.glyph, piece.hiddenCharacters[i]);
                    if (other)
                        content.beginSpan(piece.hiddenCharacters[i]);
                    // Squeezed to its share of the glyph drawn, so the characters stand side by side.
                    content.showUnseenSqueezed(g.glyph, 100 * piece.hiddenShare * g.program->unitsPerEm /
                                                            (double(LayoutPixels) * g.program->advance(g.glyph)));
                    if (other)
                        content.endSpan();
                }
            }
        }
        if (!outlines)
            return;
        content.endText();
        content.append("q 0 g\n");
        for (const ShapedPiece& piece : text.pieces)
            for (const PlacedGlyph& g : piece.glyphs)
                if (!g.program->valid)
                    putOutline(g, size, left, baseline);
        content.append("Q\n");
    }

    // A page count not known yet: a form of its own, the same on every page, written at the end.
    void putPageCount(const ReportDrawItem& item)
    {
        FontUse& use = useOf(item.font);
        const PageCountForm* form = nullptr;
        for (const PageCountForm& f : pageCountForms)
            if (f.use == &use && f.box == item.rect.size() && f.alignment == item.alignment)
                form = &f;
        if (!form) {
            const QByteArray name = "/Pc" + QByteArray::number(qulonglong(pageCountForms.size() + 1));
            pageCountForms.push_back({&use, item.rect.size(), item.alignment, name, file.newObject()});
            form = &pageCountForms.back();
        }
        content.form(form->name, item.rect);
    }

    void writePageCountForms(const QString& count)
    {
        for (const PageCountForm& form : pageCountForms) {
            const MeasuredText& text = measure(*form.use, count);
            const PdfEmbeddedFont& font = *form.use->pdf;
            const double size = sizeOf(form.use->font);
            const double width = text.width * size / 1000 * TwipsPerPoint;
            double left = 0;
            if (form.alignment & Qt::AlignRight)
                left = form.box.width() - width;
            else if (form.alignment & Qt::AlignHCenter)
                left = (form.box.width() - width) / 2;
            const double baseline = double(font.program->ascent) * size / font.program->unitsPerEm * TwipsPerPoint;
            QByteArray stream = "BT " + font.name + " ";
            putPdfNumber(stream, size);
            stream.append(" Tf ");
            putPdfNumber(stream, left / TwipsPerPoint);
            stream.append(' ');
            putPdfNumber(stream, (form.box.height() - baseline) / TwipsPerPoint);
            stream.append(" Td " + (text.shaped ? QByteArray("()") : text.glyphs) + " Tj ET\n");
            QByteArray box;
            putPdfNumber(box, form.box.width() / TwipsPerPoint);
            box.append(' ');
            putPdfNumber(box, form.box.height() / TwipsPerPoint);
            file.writeStream(form.id, stream,
                             " /Type /XObject /Subtype /Form /BBox [0 0 " + box + "] /Resources " +
                                 QByteArray::number(Resources) + " 0 R");
        }
    }

    // A text that does not fit its box is cut at the box, as printed.
    void putText(const ReportDrawItem& item)
    {
        if (item.pageCount && item.text.isEmpty()) {
            putPageCount(item);
            return;
        }
        FontUse& use = useOf(item.font);
        PdfEmbeddedFont& font = *use.pdf;
        const PdfFontProgram& program = *font.program;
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
        if (cut)
            content.clipTo(item.rect);
        if (measured && measured->shaped) {
            putShaped(*measured, size, left, baseline);
        } else {
            content.beginText();
            content.setFont(font.name, size);
            content.moveTo(content.x(left), content.y(baseline));
            if (measured)
                content.show(measured->glyphs);
            else
                putPlainText(font, item.text, glyphs);
        }
        if (cut)
            content.restore();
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
        const int id = file.newObject();
        file.writeStream(id, pixels,
                         " /Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height " +
                             QByteArray::number(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8");
        const QByteArray name = "/Im" + QByteArray::number(images.size() + 1);
        images.insert(picture.cacheKey(), {name, id});
        return name;
    }

    void addPage(const ReportPage& page)
    {
        const bool ownPaper =
            page.paperTwips.isValid() && page.paperTwips != QSizeF(pageWidth, pageHeight) * TwipsPerPoint;
        const double height = ownPaper ? page.paperTwips.height() / TwipsPerPoint : pageHeight;
        content.startPage(height);
        for (const ReportDrawItem& item : page.items) {
            switch (item.kind) {
            case ReportDrawItem::Text:
                putText(item);
                break;
            case ReportDrawItem::Line:
                content.line(item.line, item.lineWeight, item.color);
                break;
            case ReportDrawItem::Image:
                content.image(imageNamed(item.picture), item.rect, item.clip);
                break;
            case ReportDrawItem::Fill:
                content.fill(item.rect, item.color);
                break;
            }
        }
        content.endText();
        const int contents = file.newObject();
        // The page's text goes to the writing thread whole; the next page starts a buffer of its own.
        file.writeStream(contents, content.take(file.spareBuffer()));
        const int id = file.newObject();
        QByteArray paper;
        if (ownPaper) {
            paper = " /MediaBox [0 0 ";
            putPdfNumber(paper, page.paperTwips.width() / TwipsPerPoint);
            paper.append(' ');
            putPdfNumber(paper, height);
            paper.append(']');
        }
        file.writeObject(id, "<< /Type /Page /Parent " + QByteArray::number(PageList) + " 0 R" + paper +
                                 " /Resources " + QByteArray::number(Resources) + " 0 R /Contents " +
                                 QByteArray::number(contents) + " 0 R >>");
        pages.push_back(id);
    }

    bool finish(const QString& pageCount)
    {
        writePageCountForms(pageCount);
        QByteArray resources = "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
        int index = 0;
        for (const PdfFontProgram* key : fontOrder) {
            const PdfEmbeddedFont& font = fonts[key];
            if (!font.program->valid || font.used.empty())
                continue;
            resources.append(" " + font.name + " " + QByteArray::number(font.write(file, ++index)) + " 0 R");
        }
        resources.append(" >> /XObject <<");
        for (const auto& [name, id] : images)
            resources.append(" " + name + " " + QByteArray::number(id) + " 0 R");
        for (const PageCountForm& form : pageCountForms)
            resources.append(" " + form.name + " " + QByteArray::number(form.id) + " 0 R");
        resources.append(" >> >>");
        file.writeObject(Resources, resources);
        QByteArray kids;
        kids.reserve(qsizetype(pages.size()) * 10);
        for (int page : pages)
            kids.append(QByteArray::number(page) + " 0 R ");
        QByteArray box;
        putPdfNumber(box, pageWidth);
        box.append(' ');
        putPdfNumber(box, pageHeight);
        file.writeObject(PageList, "<< /Type /Pages /MediaBox [0 0 " + box + "] /Count " +
                                       QByteArray::number(qulonglong(pages.size())) + " /Kids [" + kids + "] >>");
        const int info = file.newObject();
        file.writeObject(info, "<< /Title " + pdfTextString(title) + " /Creator (rolvek) /Producer (rolvek) >>");
        file.writeObject(Catalogue, "<< /Type /Catalog /Pages " + QByteArray::number(PageList) + " 0 R >>");
        return file.finish(Catalogue, info);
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
    thread_local std::vector<quint32> glyphs;
    return textWidth(PdfFontTable::fonts().programFor(font), font, text, glyphs) * sizeOf(font) / 1000 * TwipsPerPoint;
}

std::vector<double> ReportPdfWriter::characterWidthsTwips(const QFont& font, const QString& text)
{
    thread_local std::vector<quint32> glyphs;
    const PdfFontProgram& program = PdfFontTable::fonts().programFor(font);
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
        widths[std::size_t(i)] = textWidth(program, font, text.mid(i, pair ? 2 : 1), glyphs) * scale;
        if (pair)
            ++i;
    }
    return widths;
}

} // namespace rolvek
