#pragma once

#include <QString>

namespace rolvek {

// Twips added to every printed line: 72 for the driver "HPPCL5G", plus the current printer's own
// line offset setting.
inline float PrinterLineOffset = 0;
// Width and height in inches of the page in the current orientation; 0 until set.
inline float PageWidth = 0;
inline float PageHeight = 0;

// Sets PrinterLineOffset for the current printer. Runs after every change of printer.
void CheckPrinterDriver();
// The main window's printer set-up: ends any document, shows the printer dialog, checks the driver.
void SetupPrinter();
// "Active Printer: " and the printer's device name, for the main window's Current_Printer label.
QString ActivePrinterCaption();
// "save" keeps the printer's font size, name, bold, underline and italic; "restore" puts them back.
void Fonts(const QString& action);
// Starts a page for text in the orientation given (1 portrait, 2 landscape); RetVal 0, or 9 after the
// printer error message.
void InitPrinter(int orientation);
// Line and column in tenths of an inch from the top-left of the drawing area.
void SetPrintLine(float line);
void SetPrintColumn(float column);

// The printer error message, shown with the exclamation icon under MsgTitle.
void ShowPrinterError();

// A printer's own correction of the line position in twips (negative moves the print up); 0 unless set.
float GetPrinterLineOffsetSetting(const QString& deviceName);
void SavePrinterLineOffsetSetting(const QString& deviceName, float twips);

} // namespace rolvek
