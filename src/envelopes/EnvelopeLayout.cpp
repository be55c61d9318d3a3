#include "envelopes/EnvelopeLayout.h"

#include "platform/VbConvert.h"

#include <cmath>

namespace rolvek {

namespace {

// The area leaves 2 tenths between its edge and the envelope's.
constexpr float AreaMargin = 2;

float lineOfTop(double height, float pageHeight)
{
    return float((double(pageHeight) - height) / 0.2 - AreaMargin);
}

void setLines(PrintArea& area, double height, float pageHeight)
{
    area.top = lineOfTop(height, pageHeight);
    area.bottom = float(height * 10 + double(area.top));
}

// The whole text, blanks around it aside, is one number; "4,25" or "4.2.5" holds more than the number
// it begins with and is refused rather than stored as 4 or 4.2. A blank position reads as 0.
bool holdsNumber(const QString& text, bool blankIsZero)
{
    const QString t = text.trimmed();
    double number = 0;
    return (blankIsZero && t.isEmpty()) || vbNumber(t, &number);
}

// A position fits single precision and lies at or right of the area's left column.
bool columnFits(double column, const PrintArea& area)
{
    return std::isfinite(float(column)) && column >= area.left;
}

bool lineFits(double line, float highest, const PrintArea& area)
{
    const float single = float(line);
    return std::isfinite(single) && single >= highest && single <= area.bottom;
}

EnvelopeCheck areaFault(const QString& what, const QString& element)
{
    return {EnvelopeFault::Area, what, element, what == "Column" ? "Width" : "Height"};
}

// The column and line of one element; an empty check when both fit.
EnvelopeCheck checkElement(const QString& column, const QString& line, const QString& element, float highest,
                           const PrintArea& area)
{
    if (!holdsNumber(column, true) || !columnFits(Val(column), area))
        return areaFault("Column", element);
    if (!holdsNumber(line, true) || !lineFits(Val(line), highest, area))
        return areaFault("Line", element);
    return {};
}

// A "0" means no position; a pair left without one is stored as "0" and "0". True when the pair
// has a position to check.
bool pairHasPosition(QString& column, QString& line)
{
    if (column == "0")
        column.clear();
    if (line == "0")
        line.clear();
    if (column.isEmpty() && line.isEmpty()) {
        column = line = "0";
        return false;
    }
    return true;
}

} // namespace

QString plainNumber(double value, int digits)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', digits);
}

bool heightInLimits(double height)
{
    const double tenths = height * 10;
    return tenths >= MinEnvelopeHeight * 10 && tenths <= MaxEnvelopeHeight * 10;
}

bool widthInLimits(double width)
{
    const double tenths = width * 10;
    return tenths >= MinEnvelopeWidth * 10 && tenths <= MaxEnvelopeWidth * 10;
}

short envelopeLeftColumn(double width, float pageWidth)
{
    return short(std::lround(double(pageWidth) * 10) - std::lround(std::floor(width * 10)));
}

void layoutArea(PrintArea& area, double height, double width, float pageWidth, float pageHeight)
{
    if (heightInLimits(height))
        setLines(area, height, pageHeight);
    if (widthInLimits(width))
        area.left = short(envelopeLeftColumn(width, pageWidth) - short(AreaMargin));
}

AutoColumns autoColumns(const PrintArea& area, float pageWidth)
{
    AutoColumns c;
    c.ret = float(short(area.left + short(AreaMargin)));
    c.add = float(area.left) + ((pageWidth * 10 - float(area.left)) / 2 - 1);
    c.bar = 72;
    c.fim = 83;
    return c;
}

AutoLines autoLines(const PrintArea& area)
{
    AutoLines l;
    l.ret = area.top + AreaMargin;
    l.add = area.top + ((area.bottom - area.top) / 2 - 1);
    l.bar = area.bottom - 4;
    l.fim = area.top;
    return l;
}

EnvelopeCheck checkEnvelope(EnvelopeEntry& entry, bool adding, PrintArea& area, float pageWidth, float pageHeight)
{
    if (adding && entry.name.isEmpty())
        return {EnvelopeFault::Name, {}, {}, {}};
    const double height = Val(entry.height);
    if (!holdsNumber(entry.height, false) || !heightInLimits(height))
        return {EnvelopeFault::Height, {}, {}, {}};
    const double width = Val(entry.width);
    if (!holdsNumber(entry.width, false) || !widthInLimits(width))
        return {EnvelopeFault::Width, {}, {}, {}};

    area.left = envelopeLeftColumn(width, pageWidth);
    setLines(area, height, pageHeight);

    EnvelopeCheck check = checkElement(entry.colRet, entry.rowRet, "RETURN ADDRESS", area.top, area);
    if (check.fault != EnvelopeFault::None)
        return check;
    check = checkElement(entry.colAdd, entry.rowAdd, "TO ADDRESS", area.top, area);
    if (check.fault != EnvelopeFault::None)
        return check;
    if (pairHasPosition(entry.colBar, entry.rowBar)) {
        check = checkElement(entry.colBar, entry.rowBar, "BAR CODE", area.top, area);
        if (check.fault != EnvelopeFault::None)
            return check;
    }
    // The FIM alone may stand one tenth above the area.
    if (pairHasPosition(entry.colFim, entry.rowFim))
        return checkElement(entry.colFim, entry.rowFim, "FIM CODE", area.top - 1, area);
    return {};
}

QString envelopeNameMessage()
{
    return "Envelope Descriptor Missing!\r\n";
}

QString envelopeHeightMessage()
{
    return "Invalid Height specified for Envelope!\r\nEnvelope Height must be between\r\n3.5 and 8.5 inches.\r\n";
}

QString envelopeWidthMessage()
{
    return "Invalid Width specified for Envelope!\r\nEnvelope Width must be between\r\n5.5 and 11 inches.\r\n";
}

QString areaErrorText(const QString& what, const QString& element, const QString& dimension)
{
    return what + " specified for " + element + "\r\nwill not print within the area available\r\nfor the Envelope " +
           dimension + " specified.";
}

} // namespace rolvek
