#pragma once

#include <QString>

namespace rolvek {

// Envelope sizes and print positions as the envelope size editor reads, proposes and checks them.
// A field's text counts as the number Val reads from it.
// Positions are tenths of an inch on the landscape page, lines from its top edge and columns from
// its left edge; the envelope lies against the page's right edge, centred top to bottom.

// A number as the fields show it: whole numbers without a point, others in their shortest form of
// at most `digits` significant digits (60.5, 19.875, -2).
QString plainNumber(double value, int digits = 7);

// The sizes Save accepts, in inches.
constexpr double MinEnvelopeHeight = 3.5;
constexpr double MaxEnvelopeHeight = 8.5;
constexpr double MinEnvelopeWidth = 5.5;
constexpr double MaxEnvelopeWidth = 11;
bool heightInLimits(double height);
bool widthInLimits(double width);

// The print area of an envelope: its leftmost column, and its highest and lowest line.
struct PrintArea
{
    short left = 0;
    float top = 0;
    float bottom = 0;
};

// The first whole column on the envelope: its left edge, rounded into the envelope. The automatic
// layout and Save both start from it, so a proposed layout always passes Save.
short envelopeLeftColumn(double width, float pageWidth);

// The area the automatic layout works in: it starts 2 tenths left of the envelope, and its lines
// run from 2 tenths above the envelope's top edge to 2 tenths above its bottom edge. A height or
// width outside its limits leaves its values as they were.
void layoutArea(PrintArea& area, double height, double width, float pageWidth, float pageHeight);

// The positions the automatic layout proposes.
struct AutoColumns
{
    float ret = 0, add = 0, bar = 0, fim = 0;
};
struct AutoLines
{
    float ret = 0, add = 0, bar = 0, fim = 0;
};
AutoColumns autoColumns(const PrintArea& area, float pageWidth);
AutoLines autoLines(const PrintArea& area);

// The fields Save checks, as typed.
struct EnvelopeEntry
{
    QString name;
    QString height, width;
    QString colRet, rowRet;
    QString colAdd, rowAdd;
    QString colBar, rowBar;
    QString colFim, rowFim;
};

// What stopped a save.
enum class EnvelopeFault { None, Name, Height, Width, Area };

struct EnvelopeCheck
{
    EnvelopeFault fault = EnvelopeFault::None;
    // The message's parts for an area fault: "Column"/"Line", the element, "Width"/"Height".
    QString what, element, dimension;
};

// Save's checks in their order: the name (when adding), the height and width limits, then each
// element's column and line against the area of the envelope. A bar-code or FIM field holding "0"
// is blanked, and a pair left blank becomes "0" and "0" (no position) and is not checked; those
// changes stay in the entry even when a later check fails. The area Save checked against is left
// in `area`.
EnvelopeCheck checkEnvelope(EnvelopeEntry& entry, bool adding, PrintArea& area, float pageWidth, float pageHeight);

// The texts of the messages.
QString envelopeNameMessage();
QString envelopeHeightMessage();
QString envelopeWidthMessage();
QString areaErrorText(const QString& what, const QString& element, const QString& dimension);

} // namespace rolvek
