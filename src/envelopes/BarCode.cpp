#include "envelopes/BarCode.h"

#include "common/TextRoutines.h"
#include "envelopes/PrintRoutines.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"

#include <algorithm>
#include <cmath>

namespace rolvek {

namespace {

// POSTNET digits, weights 7 4 2 1 0 left to right; 1 is a full bar.
constexpr std::array<const char*, 10> DigitBars = {"11000", "00011", "00101", "00110", "01001",
                                                   "01010", "01100", "10001", "10010", "10100"};

// A full bar of 0.125 in and a half bar of 0.042 in, 21.2 bars to the inch: inside the postal
// service's ranges (full 0.115-0.135 in, half 0.040-0.060 in, 20-24 bars an inch).
constexpr int BarPitch = 68;
constexpr int FullBarHeight = 180;
constexpr int HalfBarTop = FullBarHeight - 60;
constexpr int BarPixels = 5;
constexpr std::array<int, 5> FimBarOffsets = {0, 80, 360, 640, 720};
constexpr int FimBarHeight = 860;
constexpr int FimPixels = 8;
constexpr int ZipSlots = 9;
constexpr int CheckSlot = 10;

// The pen widths are pixels of a 300 dpi printer; finer devices get the same width on paper.
int penAt300Dpi(int pixels)
{
    return std::max(1, int(std::lround(pixels * printer().resolution() / 300.0)));
}

bool isZipDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QString LastAddressLine(const AddressLines& lines)
{
    QString last;
    for (int i = 1; i <= 5; ++i) {
        const QString line = VbTrim(lines[i]);
        if (!line.isEmpty())
            last = line;
    }
    return last;
}

ZipScan ScanZipDigits(const QString& line)
{
    ZipScan scan;
    for (qsizetype i = line.size() - 1; i >= 0; --i) {
        if (!isZipDigit(line[i]))
            continue;
        if (scan.count == ZipSlots) {
            scan.tooMany = true;
            break;
        }
        scan.digits[ZipSlots - scan.count] = line[i];
        ++scan.count;
    }
    return scan;
}

bool ValidZipScan(const ZipScan& scan)
{
    if (scan.tooMany) {
        MsgBox("Invalid Zip Code Specified in address", vbExclamation | vbOKOnly);
        return false;
    }
    if (scan.count != 0 && scan.count != 5 && scan.count != 9) {
        MsgBox("Invalid Zip Code Specified!\r\nIf present, zip code must be either\r\n5 or 9-digits in length\r\n",
               vbCritical | vbOKOnly, "Dialer Program");
        return false;
    }
    return true;
}

ZipDigitsRead FillZipDigits(const AddressLines& lines)
{
    const ZipScan scan = ScanZipDigits(LastAddressLine(lines));
    return {scan.digits, ValidZipScan(scan) ? scan.count : -1};
}

QString ZipText(const ZipDigitSlots& digits)
{
    QString text;
    for (int i = 1; i <= ZipSlots; ++i)
        text += digits[i];
    return text;
}

QString PostnetCheckDigit(const ZipDigitSlots& digits)
{
    int sum = 0;
    for (int i = 1; i <= ZipSlots; ++i)
        sum += digits[i].isEmpty() ? 0 : digits[i].toInt();
    return QString::number((10 - sum % 10) % 10);
}

QString PostnetBarString(const ZipDigitSlots& digits)
{
    QString bars(FullBar);
    for (int i = 1; i <= CheckSlot; ++i) {
        if (digits[i].isEmpty())
            continue;
        for (const char* bar = DigitBars[digits[i].toInt()]; *bar; ++bar)
            bars += *bar == '1' ? FullBar : HalfBar;
    }
    return bars + FullBar;
}

QString PostnetBarsWithCheck(ZipDigitSlots& digits)
{
    digits[CheckSlot] = PostnetCheckDigit(digits);
    return PostnetBarString(digits);
}

ZipBarCode BuildZipBarCode(short skipBars, const AddressLines& lines, const CodePositions& envelope)
{
    const ZipDigitsRead read = FillZipDigits(lines);
    ZipBarCode code;
    code.ZipDigits = read.ZipDigits;
    if (read.count < 0)
        return code;
    code.zip = ZipText(code.ZipDigits);
    if (skipBars != 0)
        return code;
    code.UseBarCode = read.count > 0 && envelope.BarCodeRow > 0 && envelope.BarCodeCol > 0;
    // Only a full ZIP+4 gets the FIM; an addressee without a ZIP gets none.
    code.UseFIMCode = read.count == 9 && envelope.FIMCodeRow > 0 && envelope.FIMCodeCol > 0;
    code.BarString = PostnetBarsWithCheck(code.ZipDigits);
    return code;
}

void DrawPostnetBars(const QString& bars, float line, float column)
{
    Printer& p = printer();
    SetPrintLine(line);
    const double top = p.CurrentY();
    SetPrintColumn(column);
    double x = p.CurrentX();
    p.setDrawWidth(penAt300Dpi(BarPixels));
    for (const QChar bar : bars) {
        if (bar == HalfBar)
            p.Line(x, top + FullBarHeight, x, top + HalfBarTop);
        else if (bar == FullBar)
            p.Line(x, top, x, top + FullBarHeight);
        x += BarPitch;
    }
}

void DrawFIMBars(float line, float column, double highestTop)
{
    Printer& p = printer();
    SetPrintLine(line);
    const double top = std::max(p.CurrentY(), highestTop);
    SetPrintColumn(column);
    const double x = p.CurrentX();
    p.setDrawWidth(penAt300Dpi(FimPixels));
    for (const int offset : FimBarOffsets)
        p.Line(x + offset, top, x + offset, top + FimBarHeight);
}

void PrintFIMCode(const CodePositions& envelope, const FeedOffsets& feed)
{
    printer().setScaleMode(vbTwips);
    // The tray lifts the envelope to the top of the paper, above which the stored row could put the
    // mark: it starts no higher than the paper's top, whole on the envelope's edge.
    DrawFIMBars(envelope.FIMCodeRow + feed.FeedLineOffset, envelope.FIMCodeCol + feed.FeedColumnOffset,
                printer().paperCornerTwips().y());
}

void PrintBarCode(const CodePositions& envelope, const QString& bars, const FeedOffsets& feed)
{
    DrawPostnetBars(bars, envelope.BarCodeRow + feed.FeedLineOffset, envelope.BarCodeCol + feed.FeedColumnOffset);
}

} // namespace rolvek
