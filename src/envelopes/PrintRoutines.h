#pragma once

#include "platform/print/Printer.h"

#include <QString>

namespace rolvek {

struct RtError;

// The current printer as the printing routines use it: one for the program, as the printer is.
struct PrinterSetup
{
    // Twips added to every printed line: 72 for the driver "HPPCL5G", plus the current printer's own
    // line offset setting.
    float PrinterLineOffset = 0;
};
PrinterSetup& printerSetup();

// Width and height in inches of a page in one orientation.
struct PageSize
{
    float PageWidth = 0;
    float PageHeight = 0;
};
// The page envelopes and the test sheet are printed on.
inline constexpr PageSize LandscapePage{11, 8.5f};

// The lines and columns of the Envelopes table count from a quarter inch inside the paper's top-left
// corner, where the printers its sizes were laid out for start drawing. While it lives, the printer
// counts from there whatever border it reports, so an envelope's marks land at the same places on
// the paper on every printer.
inline constexpr double EnvelopeOriginInsetTwips = 360;
class EnvelopeOrigin
{
    PaperOrigin m_paper{QPointF(EnvelopeOriginInsetTwips, EnvelopeOriginInsetTwips)};
};

// What InitPrinter answers: 0, or 9 after the printer error message; and the page it set up, as far as
// it got (0 until set).
struct PrinterStart
{
    int answer = 0;
    PageSize page;
};

// Sets and returns the PrinterLineOffset of the current printer. Runs after every change of printer.
float CheckPrinterDriver();
// The main window's printer set-up: ends any document, shows the printer dialog, checks the driver.
void SetupPrinter();
// "Active Printer: " and the printer's device name, for the main window's Current_Printer label.
QString ActivePrinterCaption();
// "save" keeps the printer's font size, name, bold, underline and italic; "restore" puts them back.
void Fonts(const QString& action);
// Starts a page for text in the orientation given (1 portrait, 2 landscape).
PrinterStart InitPrinter(int orientation);
// Line and column in tenths of an inch from the top-left of the drawing area; the line gets the
// PrinterLineOffset.
void SetPrintLine(float line);
void SetPrintColumn(float column);

// The printer error message, shown with the exclamation icon under MsgTitle.
void ShowPrinterError();
// The message for a failed print: a PDF file that could not be written says so and where, as the
// reports' PDF does; any other failure gives the printer error message.
void ShowPrinterError(const RtError& error);

// A printer's own correction of the line position in twips (negative moves the print up); 0 unless set.
float GetPrinterLineOffsetSetting(const QString& deviceName);
// A setting that cannot be saved (a full disk) is told, and the stored one stays.
void SavePrinterLineOffsetSetting(const QString& deviceName, float twips);

} // namespace rolvek
