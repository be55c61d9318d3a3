/*
 * Prints a sheet that shows where an envelope's stored positions fall on the page. PrintTestSheet
 * reads the whole row before it touches the printer, then drawSheet writes the heading, the
 * outline with its rulers and the samples, and ends the document. The outline has to come before
 * the samples: it sets the twips scale, which the samples need and do not set themselves. An
 * RtError while drawing is shown and leads to KillDoc.
 */
#include "envelopes/EnvelopeTestSheet.h"

#include "envelopes/PrintRoutines.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/RtError.h"
#include "platform/db/Recordset.h"

#include <cmath>

namespace rolvek {

namespace {

constexpr double TwipsPerTenth = 144;
constexpr double TwipsPerInch = 1440;
constexpr float RulerGap = 288; // the rulers stand 2 tenths off the outline
constexpr int OutlinePen = 4;
constexpr int FimPen = 8;
constexpr float FimSampleHeight = 960;
constexpr float FimBarOffsets[] = {0, 80, 360, 640, 720};

struct SheetColumn
{
    const char* column;
    const char* description;
    double EnvelopeSheetRow::*value;
};

// The order decides which gap is reported: with Height and AddrRow both Null, the message names
// Height.
const SheetColumn SheetColumns[] = {
    {"Height", "Height", &EnvelopeSheetRow::height},
    {"Width", "Width", &EnvelopeSheetRow::width},
    {"RAddrRow", "Return Address Line", &EnvelopeSheetRow::raddrRow},
    {"RAddrCol", "Return Address Column", &EnvelopeSheetRow::raddrCol},
    {"AddrRow", "TO Address Line", &EnvelopeSheetRow::addrRow},
    {"AddrCol", "TO Address Column", &EnvelopeSheetRow::addrCol},
    {"FIMCodeRow", "FIM Code Line", &EnvelopeSheetRow::fimRow},
    {"FIMCodeCol", "FIM Code Column", &EnvelopeSheetRow::fimCol},
    {"BarCodeRow", "Bar Code Line", &EnvelopeSheetRow::barRow},
    {"BarCodeCol", "Bar Code Column", &EnvelopeSheetRow::barCol},
};

// A half goes to the even neighbour, as the printer's rounding does.
long roundEven(double value)
{
    return std::lrint(value);
}

// Format "##": no leading zeros, and nothing at all for 0.
QString rulerNumber(long n)
{
    return n == 0 ? QString() : QString::number(n);
}

void printLineRuler(float top, float bottom, float left)
{
    Printer& p = printer();
    // The first number is the outline's top to the nearest tenth, while the marks start at the top
    // itself: 2862 twips are 19.875 tenths, so 20 stands at 2862 and 21 at 3006.
    long n = roundEven(top / TwipsPerTenth);
    for (long y = roundEven(top); y <= roundEven(bottom); y += long(TwipsPerTenth)) {
        p.setCurrentX(left - RulerGap);
        p.setCurrentY(double(y));
        p.Print(rulerNumber(n++));
    }
}

void printColumnRuler(float top, float left, float rightEnd)
{
    Printer& p = printer();
    long n = roundEven(left / TwipsPerTenth);
    for (long x = roundEven(left); x <= roundEven(rightEnd); x += long(TwipsPerTenth)) {
        p.setCurrentX(double(x));
        p.setCurrentY(top - RulerGap);
        // A 0 prints as an empty text but still counts, so the next mark is 1.
        p.Print(rulerNumber(n++));
    }
}

void printSampleLines(double line, double column, const QString& text, int count)
{
    SetPrintLine(float(line));
    for (int n = 1; n <= count; ++n) {
        SetPrintColumn(float(column));
        printer().Print(text + QString::number(n));
    }
}

void drawFimSample(const EnvelopeSheetRow& row)
{
    Printer& p = printer();
    SetPrintLine(float(row.fimRow));
    // Read back in twips because the bars are drawn by absolute coordinates: they stand at x plus
    // 0 to 720, half an inch from first to last, and reach 960 down.
    const float top = float(p.CurrentY());
    SetPrintColumn(float(row.fimCol));
    const float x = float(p.CurrentX());
    p.setDrawWidth(FimPen);
    for (const float offset : FimBarOffsets)
        p.Line(x + offset, top, x + offset, top + FimSampleHeight);
}

void drawSheet(const EnvelopeSheetRow& row, const PageSize& page)
{
    Printer& p = printer();
    p.Print("Envelope Name: " + row.name);
    p.Print("Envelope Size: " + sheetSizeText(row.width) + "\"W x " + sheetSizeText(row.height) + "\"H");
    PrintEnvelopeOutline(row, page);
    PrintFieldSamples(row);
    p.EndDoc();
}

} // namespace

// Rounds in tenths before formatting, then drops a zero before the point: 9.25 becomes 92.5, then
// 93 and "9.3"; 0.5 becomes ".5".
QString sheetSizeText(double inches)
{
    // Format rounds a half away from zero.
    const double tenths = std::round(inches * 10);
    QString text = QString::number(tenths / 10, 'f', 1);
    if (text.startsWith("0."))
        text.remove(0, 1);
    else if (text.startsWith("-0."))
        text.remove(1, 1);
    return text;
}

QString incompleteEnvelopeMessage(const QString& missing)
{
    return "The test sheet cannot be printed:\r\nthe Envelope's " + missing +
           " is not specified.\r\nCorrect the Envelope Definition and try again.\r\n";
}

bool readEnvelopeSheetRow(const Recordset& rs, EnvelopeSheetRow& row, QString& missing)
{
    row.name = rs.fieldTextOr("Name");
    for (const SheetColumn& c : SheetColumns) {
        const QVariant value = rs.field(c.column);
        bool ok = false;
        const double number = value.isNull() ? 0 : value.toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            missing = c.description;
            return false;
        }
        row.*c.value = number;
    }
    return true;
}

void PrintEnvelopeOutline(const EnvelopeSheetRow& row, const PageSize& page)
{
    Printer& p = printer();
    SetWaitCursor();
    p.setScaleMode(vbTwips);
    SetPrintLine(float((double(page.PageHeight) - row.height) / 0.2 - 2));
    const float top = float(p.CurrentY());
    const float bottom = float(top + TwipsPerInch * row.height);
    SetPrintColumn(float(10 * ((double(page.PageWidth) - 0.2) - row.width)));
    const float left = float(p.CurrentX());
    const float rightEnd = float(p.drawAreaRectTwips().right());

    // Open on the right: the outline runs to the edge of the drawing area.
    p.setDrawWidth(OutlinePen);
    p.Line(left, top, rightEnd, top);
    p.Line(left, top, left, bottom);
    p.Line(left, bottom, rightEnd, bottom);

    // Brackets the 4-point ruler font, so that the samples afterwards print in the font that was
    // set before.
    Fonts("Save");
    p.setFontName("Arial");
    p.setFontSize(4);
    printLineRuler(top, bottom, left);
    printColumnRuler(top, left, rightEnd);
    Fonts("restore");
    SetDefaultCursor();
}

void PrintFieldSamples(const EnvelopeSheetRow& row)
{
    printSampleLines(row.raddrRow, row.raddrCol, "Return Address Line ", 4);
    printSampleLines(row.addrRow, row.addrCol, "To Address Line ", 5);
    // A pair stored as 0 and 0 means no position and gets no sample.
    if (row.fimRow + row.fimCol > 0)
        drawFimSample(row);
    if (row.barRow + row.barCol > 0) {
        SetPrintLine(float(row.barRow));
        SetPrintColumn(float(row.barCol));
        printer().Print("|...|....|....|");
    }
}

bool PrintTestSheet(const Recordset& rs)
{
    EnvelopeSheetRow row;
    QString missing;
    if (!readEnvelopeSheetRow(rs, row, missing)) {
        MsgBox(incompleteEnvelopeMessage(missing), vbExclamation | vbOKOnly);
        return false;
    }
    SetWaitCursor();
    // The sheet shows the fields where the envelope gets them.
    const EnvelopeOrigin origin;
    const PrinterStart start = InitPrinter(vbPRORLandscape);
    bool printed = false;
    // Any other answer draws nothing and goes on to the KillDoc below, with no message from here.
    if (start.answer == 0) {
        // A failure half way abandons the page rather than send a part of it.
        try {
            drawSheet(row, start.page);
            printed = true;
        } catch (const RtError& e) {
            ShowPrinterError(e);
        }
    }
    if (!printed)
        printer().KillDoc();
    SetDefaultCursor();
    return printed;
}

} // namespace rolvek
