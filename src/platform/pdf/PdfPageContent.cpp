/*
 * Turns drawing calls in twips into PDF operators appended to one growing buffer. A page runs from
 * startPage() through the drawing calls to take(), which hands over the bytes and sets up the next
 * buffer. The font, position and line width last written are remembered to leave out repeats, so
 * they must match what a reader of the stream would hold at that point. Drawing calls for lines,
 * boxes and objects therefore end an open text object first, and clipTo() and restore() save and
 * put back the text state together with the graphics state.
 */
#include "platform/pdf/PdfPageContent.h"

#include <algorithm>
#include <cmath>

namespace rolvek {

namespace {

constexpr double TwipsPerPoint = 20;
// A page's content stream starts with room for a list's page at least.
constexpr qsizetype ContentReserved = 16 * 1024;

} // namespace

PdfPageContent::PdfPageContent()
{
    take({});
}

void PdfPageContent::startPage(double heightPoints)
{
    m_used = 0;
    m_height = heightPoints;
    m_text = {};
    m_beforeClip = {};
    m_lineWeight = 1;
}

QByteArray PdfPageContent::take(QByteArray next)
{
    // Allows a quarter more than this page used, and no less than the fixed minimum: 40000 bytes
    // make room for 50000.
    const qsizetype room = std::max<qsizetype>(ContentReserved, m_used + m_used / 4);
    m_bytes.resize(m_used);
    QByteArray bytes = std::exchange(m_bytes, std::move(next));
    m_used = 0;
    m_room = std::max(room, m_bytes.capacity());
    m_bytes.resize(m_room);
    // append() writes through this raw pointer, so it must be fetched again after any resize.
    m_at = m_bytes.data();
    return bytes;
}

void PdfPageContent::grow(qsizetype length)
{
    // Doubling keeps growth rare; the second figure covers a single piece larger than that.
    const qsizetype room = std::max(m_room * 2, m_used + length);
    m_bytes.resize(room);
    m_at = m_bytes.data();
    m_room = room;
}

double PdfPageContent::x(double twips) const
{
    return twips / TwipsPerPoint;
}

double PdfPageContent::y(double twips) const
{
    // The y axis is turned over: on paper 842 points tall, 1440 twips from the top is 842 - 72 =
    // 770.
    return m_height - twips / TwipsPerPoint;
}

void PdfPageContent::beginText()
{
    if (m_text.open)
        return;
    append("BT\n");
    m_text.open = true;
    // BT puts the text position back to the origin. The font outlasts ET, so it is left as
    // remembered.
    m_text.x = m_text.y = 0;
}

void PdfPageContent::endText()
{
    if (m_text.open)
        append("ET\n");
    m_text.open = false;
}

void PdfPageContent::setFont(const QByteArray& name, double size)
{
    if (m_text.font == name && m_text.size == size)
        return;
    append(name);
    append(' ');
    putNumber(size);
    append(" Tf\n");
    m_text.font = name;
    m_text.size = size;
}

void PdfPageContent::moveTo(double px, double py)
{
    // Where the text stands is kept as written, so the moves add up to it exactly.
    px = std::round(px * 100) / 100;
    py = std::round(py * 100) / 100;
    // Td counts from the start of the previous piece, not from where its glyphs ended: going from
    // 72 to 100.5 writes 28.5.
    putNumber(px - m_text.x);
    append(' ');
    putNumber(py - m_text.y);
    append(" Td ");
    m_text.x = px;
    m_text.y = py;
}

void PdfPageContent::show(const QByteArray& glyphs)
{
    append(glyphs);
    append(" Tj\n");
}

void PdfPageContent::showGlyph(quint32 glyph)
{
    append('(');
    putPdfGlyph(*this, glyph);
    append(") Tj\n");
}

void PdfPageContent::showUnseen(quint32 glyph)
{
    append("3 Tr (");
    putPdfGlyph(*this, glyph);
    append(") Tj 0 Tr\n");
}

void PdfPageContent::showUnseenSqueezed(quint32 glyph, double percent)
{
    putNumber(percent);
    append(" Tz 3 Tr (");
    putPdfGlyph(*this, glyph);
    // Render mode and scaling last beyond this string, so both are put back or later text would be
    // invisible and narrow.
    append(") Tj 0 Tr 100 Tz\n");
}

void PdfPageContent::beginSpan(const QString& actualText)
{
    append("/Span << /ActualText ");
    append(pdfTextString(actualText));
    append(" >> BDC\n");
}

void PdfPageContent::endSpan()
{
    append("EMC\n");
}

void PdfPageContent::putBox(const QRectF& box)
{
    putNumber(x(box.left()));
    append(' ');
    // The box's bottom on paper is the lower edge PDF wants: on an 800-point page, a top of 200
    // and a height of 400 twips give y 770 and height 20.
    putNumber(y(box.bottom()));
    append(' ');
    putNumber(box.width() / TwipsPerPoint);
    append(' ');
    putNumber(box.height() / TwipsPerPoint);
}

void PdfPageContent::putClip(const QRectF& box)
{
    append("q ");
    putBox(box);
    append(" re W n");
}

void PdfPageContent::clipTo(const QRectF& box)
{
    endText();
    putClip(box);
    append('\n');
    // There is room for one saved state, so a clip must be restored before the next clipTo().
    m_beforeClip = m_text;
}

void PdfPageContent::restore()
{
    endText();
    append("Q\n");
    // What Q puts back: the font from before the clip.
    m_text = m_beforeClip;
    m_text.open = false;
}

bool PdfPageContent::putColour(const QColor& colour, const char* operation)
{
    // Black is a page's starting colour and needs no operator. The result tells the caller whether
    // a q was opened that it must close with Q.
    if (colour == Qt::black)
        return false;
    append("q ");
    for (const double part : {colour.redF(), colour.greenF(), colour.blueF()}) {
        putNumber(part);
        append(' ');
    }
    append(operation);
    append('\n');
    return true;
}

void PdfPageContent::line(const QLineF& line, double weight, const QColor& colour)
{
    endText();
    if (m_lineWeight != weight) {
        // Written before putColour() opens its q, so the Q that ends this line does not undo the
        // width.
        putNumber(weight);
        append(" w 0 J\n");
        m_lineWeight = weight;
    }
    const bool coloured = putColour(colour, "RG");
    putNumber(x(line.x1()));
    append(' ');
    putNumber(y(line.y1()));
    append(" m ");
    putNumber(x(line.x2()));
    append(' ');
    putNumber(y(line.y2()));
    append(" l S\n");
    if (coloured)
        append("Q\n");
}

void PdfPageContent::fill(const QRectF& box, const QColor& colour)
{
    endText();
    const bool coloured = putColour(colour, "rg");
    putBox(box);
    append(" re f\n");
    if (coloured)
        append("Q\n");
}

// Completes what the caller began: a q and the first four numbers of the matrix must already be
// written. This adds the position, draws, and closes with Q.
void PdfPageContent::putObject(const QByteArray& name, const QRectF& box)
{
    putNumber(x(box.left()));
    append(' ');
    putNumber(y(box.bottom()));
    append(" cm ");
    append(name);
    append(" Do Q\n");
}

void PdfPageContent::image(const QByteArray& name, const QRectF& box, const QRectF& clip)
{
    endText();
    putClip(clip);
    append(' ');
    // An image fills a unit square, so the matrix scales it to the box's size; a form keeps its
    // own size and is only moved.
    putNumber(box.width() / TwipsPerPoint);
    append(" 0 0 ");
    putNumber(box.height() / TwipsPerPoint);
    append(' ');
    putObject(name, box);
}

void PdfPageContent::form(const QByteArray& name, const QRectF& box)
{
    endText();
    append("q 1 0 0 1 ");
    putObject(name, box);
}

// An open text object is not ended here, so the caller calls endText() first.
void PdfPageContent::fillPath(const QPainterPath& path, const QPointF& origin, const QPointF& offset, double scale)
{
    const auto point = [&](const QPointF& p) {
        putNumber(origin.x() + (offset.x() + p.x()) * scale);
        append(' ');
        // Subtracted because the path's y runs down: from origin 700, a y of 10 at scale 0.5 lands
        // at 695.
        putNumber(origin.y() - (offset.y() + p.y()) * scale);
        append(' ');
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            point(e);
            append("m ");
        } else if (e.isLineTo()) {
            point(e);
            append("l ");
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            append("c ");
            // A curve takes three elements, its two control points and its end, so the two just
            // used are skipped.
            i += 2;
        }
    }
    append("f\n");
}

} // namespace rolvek
