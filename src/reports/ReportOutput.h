#pragma once

#include "platform/print/Printer.h"

#include <QString>

#include <memory>

class QPainter;

namespace rolvek {

class ActiveReport;
struct ReportPage;

// Draws a laid-out page on a painter whose device has the given resolution, with (0, 0) at the
// paper's top-left corner.
void renderReportPage(QPainter& painter, const ReportPage& page, double dotsPerInch);

// The outputs of a report that has run (ActiveReport::Run). Each raises RtError when the device fails.

// Straight to the printer target, without a dialog: a printer of the system, a PDF file or images.
void printReport(ActiveReport& report, const PrinterTarget& target);
// A PDF file, written through SafeFile: the file appears only once it is complete, and a failed
// export (a full disk among them) leaves an older file of that name as it was, byte for byte.
void exportReportPdf(ActiveReport& report, const QString& fileName);
// A text file of the pages' texts in their places, a form feed between pages, through SafeFile.
void exportReportText(ActiveReport& report, const QString& fileName);
// The text output's columns, in twips: 12 characters to the inch.
inline constexpr double TextColumnTwips = 120;
// The pages as text, as the text file holds them.
QString reportText(ActiveReport& report);

// The preview window over a report that has run. Non-blocking, the window keeps the report alive
// until it closes; a modal window on the screen refuses that with error 401. Blocking returns when
// the user has closed it.
void showReportPreview(const std::shared_ptr<ActiveReport>& report, bool blocking, bool maximised);

} // namespace rolvek
