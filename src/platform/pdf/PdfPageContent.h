#pragma once

#include "platform/pdf/PdfSyntax.h"

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstring>
#include <utility>

namespace rolvek {

// A page's content stream as it is written, placed in twips from the paper's top-left corner and
// written in PDF's points from the bottom-left. Bytes are appended in place, without the checks and
// the growth steps of a QByteArray at each of the many short pieces a page is made of; the text
// state is kept, so a font and a position are written only where they change.
class PdfPageContent
{
public:
    PdfPageContent();

    // A new page, of paper this many points tall.
    void startPage(double heightPoints);
    // What was written, handed over; the next page is written in `next`, with room for one like this.
    QByteArray take(QByteArray next);
    qsizetype size() const { return m_used; }

    // Twips from the paper's left and top, as points from its left and bottom.
    double x(double twips) const;
    double y(double twips) const;

    // The text object: begun where it is not open, ended where it is.
    void beginText();
    void endText();
    void setFont(const QByteArray& name, double size);
    // The next text's start, in points.
    void moveTo(double x, double y);
    // A string of glyphs (brackets included) shown where the text stands.
    void show(const QByteArray& glyphs);
    // The same, the string appended by `put`.
    template <class Put> void showWith(const Put& put)
    {
        put(*this);
        append(" Tj\n");
    }
    void showGlyph(quint32 glyph);
    // A glyph drawn unseen (text render mode 3): a reader still finds its text where it stands.
    void showUnseen(quint32 glyph);
    // The same, squeezed to `percent` of its width.
    void showUnseenSqueezed(quint32 glyph, double percent);
    // What the glyphs up to endSpan() copy out as, in place of their own texts.
    void beginSpan(const QString& actualText);
    void endSpan();

    // Saves the graphics state and draws nothing outside the box (twips) until restore().
    void clipTo(const QRectF& box);
    // Puts back the graphics state and the text state, font and size, from before clipTo().
    void restore();

    // A rule, `weight` points wide, and a filled box, in twips; in black or their colour.
    void line(const QLineF& line, double weight, const QColor& colour);
    void fill(const QRectF& box, const QColor& colour);
    // A picture (an image object) drawn into `box`, cut at `clip` (twips).
    void image(const QByteArray& name, const QRectF& box, const QRectF& clip);
    // A form object with its bottom-left corner at the box's (twips).
    void form(const QByteArray& name, const QRectF& box);
    // A path filled in black, its y downwards: each point p at origin + (offset + p) * scale, the
    // origin in points.
    void fillPath(const QPainterPath& path, const QPointF& origin, const QPointF& offset, double scale);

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

private:
    struct TextState
    {
        bool open = false;
        QByteArray font;
        double size = 0;
        double x = 0;
        double y = 0;
    };

    void grow(qsizetype length);
    void putNumber(double value) { putPdfNumber(*this, value); }
    void putBox(const QRectF& box);
    void putClip(const QRectF& box);
    // An object drawn with its bottom-left corner at the box's, in a graphics state of its own.
    void putObject(const QByteArray& name, const QRectF& box);
    // A colour other than black, set for one line or box only.
    bool putColour(const QColor& colour, const char* operation);

    QByteArray m_bytes;
    char* m_at = nullptr;
    qsizetype m_used = 0;
    qsizetype m_room = 0;
    double m_height = 0;
    TextState m_text;
    TextState m_beforeClip;
    double m_lineWeight = 1;
};

} // namespace rolvek
