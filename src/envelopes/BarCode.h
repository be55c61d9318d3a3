#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <limits>

namespace rolvek {

// Slots 1 to 9: the ZIP digits, right-aligned (a five-digit ZIP fills 5 to 9); slot 10: the check digit.
// Slot 0 is not used.
using ZipDigitSlots = std::array<QString, 11>;

// The shift of every line and column of an envelope, in tenths of an inch, for its feed.
struct FeedOffsets
{
    float FeedLineOffset = 0;
    short FeedColumnOffset = 0;
};

// One character a bar: code 179 of the program's 8-bit character set for a full bar, "." for a half bar.
inline constexpr QChar FullBar = QChar(0x00B3);
inline constexpr QChar HalfBar = QChar(u'.');

// A window's addressee lines MLine(1) to MLine(5); index 0 is not used.
using AddressLines = std::array<QString, 6>;

// Where an Envelopes row puts the bar code and the FIM, in tenths of an inch. A position is printed only
// when its row and column are both above 0; a Null column is 0.
struct CodePositions
{
    float BarCodeRow = 0;
    float BarCodeCol = 0;
    float FIMCodeRow = 0;
    float FIMCodeCol = 0;
};

// The digits of a ZIP line, read from its last character to its first.
struct ZipScan
{
    ZipDigitSlots digits;
    int count = 0;
    bool tooMany = false; // a tenth digit stopped the scan
};

// The last of the lines 1 to 5 that is not blank, without its outer blanks; empty when all are blank.
QString LastAddressLine(const AddressLines& lines);
ZipScan ScanZipDigits(const QString& line);
// False, after its message, for a ZIP of other than 0, 5 or 9 digits.
bool ValidZipScan(const ZipScan& scan);

// The ZIP digits of an addressee as they were read, and their number: -1 after the message of ValidZipScan.
struct ZipDigitsRead
{
    ZipDigitSlots ZipDigits;
    int count = 0;
};
// Reads the digits from the last of the addressee lines that is not blank.
ZipDigitsRead FillZipDigits(const AddressLines& lines);
// The digits of slots 1 to 9, left to right.
QString ZipText(const ZipDigitSlots& digits);
// The digit that brings the sum of slots 1 to 9 to a multiple of 10.
QString PostnetCheckDigit(const ZipDigitSlots& digits);
// A frame bar, the five bars of each digit in slots 1 to 10 that holds one, and a frame bar.
QString PostnetBarString(const ZipDigitSlots& digits);
// Puts the check digit of slots 1 to 9 in slot 10 and returns the bars of all ten.
QString PostnetBarsWithCheck(ZipDigitSlots& digits);

// What BuildZipBarCode builds from the last addressee line.
struct ZipBarCode
{
    QString zip; // the ZIP's nine or five digits, or empty
    ZipDigitSlots ZipDigits;
    QString BarString;
    // Whether the envelope gets the POSTNET bar code and the FIM.
    bool UseBarCode = false;
    bool UseFIMCode = false;
};
// skipBars other than 0 reads the digits only: no check digit, no bars, both flags false.
ZipBarCode BuildZipBarCode(short skipBars, const AddressLines& lines, const CodePositions& envelope);
// Draw the FIM and the bars at the envelope's positions plus the feed offsets.
void PrintFIMCode(const CodePositions& envelope, const FeedOffsets& feed);
void PrintBarCode(const CodePositions& envelope, const QString& bars, const FeedOffsets& feed);

// The drawing itself, at a line and column in tenths of an inch (PrinterLineOffset applies), in the
// printer's current scale, which the sizes take as twips. The FIM's top stands no higher than
// highestTop, in the printer's scale.
void DrawPostnetBars(const QString& bars, float line, float column);
void DrawFIMBars(float line, float column, double highestTop = -std::numeric_limits<double>::infinity());

} // namespace rolvek
