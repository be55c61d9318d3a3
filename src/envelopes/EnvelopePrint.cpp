/*
 * Prints one envelope on a landscape page from a stored size row, the given texts and a ready-made
 * bar code. envelopeSizeOf turns the row into numbers, feedOffsets turns the feed into one shift,
 * and PrintEnvelope adds that shift to each position, text first and codes last. The drawing goes
 * through the shared printer(), so font, scale and current position carry over from one step to
 * the next. No step here ends the document.
 */
#include "envelopes/EnvelopePrint.h"

#include "data/modOpenDatabases.h"
#include "envelopes/PrintRoutines.h"
#include "platform/print/Printer.h"
#include "platform/RtError.h"
#include "platform/db/Recordset.h"

#include <cfenv>
#include <cmath>

namespace rolvek {

namespace {

constexpr double LandscapeHeight = LandscapePage.PageHeight;
constexpr double LandscapeWidth = LandscapePage.PageWidth;

void applyFont(const FontSpec& f)
{
    Printer& p = printer();
    p.setFontName(f.Name);
    p.setFontSize(f.Size);
    p.setFontBold(f.Bold);
    p.setFontItalic(f.Italic);
}

// The lines of a block, each at the block's column, blank lines too.
void printBlock(const QStringList& lines, float column)
{
    for (const QString& text : lines) {
        // Print ends its line and moves down one, so the column is set again for each text while
        // the line is set once, before the block.
        SetPrintColumn(column);
        printer().Print(text);
    }
}

short roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, so the mode is set for this one call and then
    // put back: -2.5 gives -2 and -3.5 gives -4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    return short(rounded);
}

} // namespace

FeedOffsets feedOffsets(EnvelopeFeed feed, double height, double width)
{
    switch (feed) {
    case EnvelopeFeed::Tray:
        // Moves up by the margin above a centred envelope, less half a tenth: on a page 8.5 high,
        // a height of 4.5 gives -(20 - 0.5) = -19.5.
        return {float(-((LandscapeHeight - height) / 0.2 - 0.5)), 0};
    case EnvelopeFeed::Right:
        // Moves down by that margin and left by the free width, less about 3 tenths: on an 11 by
        // 8.5 page, 9.5 by 4.5 gives 20 lines and -14.95 + 3 = -11.95, rounded to -12 columns.
        return {float(((LandscapeHeight - height) / 2) / 0.1),
                roundHalfEven(-((LandscapeWidth - width) * 10 - 0.05) + 3)};
    case EnvelopeFeed::Center:
        break;
    }
    return {};
}

std::optional<EnvelopeSize> envelopeSizeOf(const Recordset& row)
{
    // The bar code and FIM columns are left out of this test: number() reads their Null as 0,
    // which means no position.
    for (const char* column : {"Height", "Width", "RAddrRow", "RAddrCol", "AddrRow", "AddrCol"}) {
        if (row.isNull(QString::fromLatin1(column)))
            return std::nullopt;
    }
    const auto number = [&row](const char* column) {
        const QVariant v = row.field(QString::fromLatin1(column));
        return v.isNull() ? 0.0 : v.toDouble();
    };
    EnvelopeSize e;
    e.name = row.fieldTextOr("Name");
    e.height = number("Height");
    e.width = number("Width");
    e.returnRow = float(number("RAddrRow"));
    e.returnColumn = float(number("RAddrCol"));
    e.addressRow = float(number("AddrRow"));
    e.addressColumn = float(number("AddrCol"));
    e.codes = {float(number("BarCodeRow")), float(number("BarCodeCol")), float(number("FIMCodeRow")),
               float(number("FIMCodeCol"))};
    return e;
}

void PrintEnvelope(const EnvelopeSize& envelope, EnvelopeFeed feed, const EnvelopeContent& content,
                   const ZipBarCode& code)
{
    Printer& p = printer();
    const EnvelopeOrigin origin;
    // An earlier page may have left another scale: every position here is in twips.
    p.setScaleMode(vbTwips);
    const FeedOffsets offsets = feedOffsets(feed, envelope.height, envelope.width);

    applyFont(content.returnFont);
    SetPrintLine(envelope.returnRow + offsets.FeedLineOffset);
    const float returnColumn = envelope.returnColumn + offsets.FeedColumnOffset;
    printBlock(content.returnLines, returnColumn);
    if (!content.message.isEmpty()) {
        p.Print();
        printBlock({content.message}, returnColumn);
    }

    applyFont(content.addressFont);
    SetPrintLine(envelope.addressRow + offsets.FeedLineOffset);
    const QStringList addressee(content.addressLines.begin() + 1, content.addressLines.end());
    printBlock(addressee, envelope.addressColumn + offsets.FeedColumnOffset);

    if (code.UseFIMCode)
        PrintFIMCode(envelope.codes, offsets);
    if (code.UseBarCode)
        PrintBarCode(envelope.codes, code.BarString, offsets);
}

QString GetSpecialMessage(const QVariant& msgId)
{
    if (msgId.isNull() || !msgId.isValid())
        return {};
    // A failed query counts as no message, and PrintEnvelope then leaves the text out.
    try {
        Recordset rs;
        rs.Open("SELECT Message FROM Messages WHERE MsgID = ?", DataConn, CursorType::Static, LockType::ReadOnly,
                {msgId.toInt()});
        const QString message = rs.atEOF() ? QString() : rs.fieldTextOr("Message");
        rs.Close();
        return message;
    } catch (const RtError&) {
        return {};
    }
}

} // namespace rolvek
