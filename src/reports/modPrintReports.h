#pragma once

#include <QString>

#include <memory>

namespace rolvek {

class ActiveReport;

namespace ReportNumbers {
constexpr short AddressList = 0;
constexpr short PhoneList = 1;
constexpr short ChristmasList = 2;
} // namespace ReportNumbers

// Runs one report by number with the catalogue's name for it, to the output ReportOutputMode names:
// preview (maximised), printer without a dialog, preview and then a PDF file, or a text file. An
// unknown number does nothing. The third argument is not used.
void PrintReports(short reportNumber, const QString& reportName, short spare);

// The report of that number made ready to run: its statement, computed columns, page set-up and
// captions, over the contacts database of DataConnString; nullptr for an unknown number.
std::shared_ptr<ActiveReport> prepareReport(short reportNumber, const QString& reportName);

// The statement of a report (empty for an unknown number).
QString reportStatement(short reportNumber);

} // namespace rolvek
