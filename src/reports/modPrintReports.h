#pragma once

#include <QDate>
#include <QString>

#include <memory>

namespace rolvek {

class ActiveReport;
struct ReportChoice;

namespace ReportNumbers {
constexpr short AddressList = 0;
constexpr short PhoneList = 1;
constexpr short ChristmasList = 2;
} // namespace ReportNumbers

// Runs one report by number with the catalogue's name for it, to the output the choice names:
// preview (maximised), printer without a dialog, preview and then a PDF file, or a text file, over
// the choice's period. An unknown number does nothing.
void PrintReports(short ReportType, const QString& reportName, const ReportChoice& choice);

// The report of that number made ready to run: its statement, computed columns, page set-up and
// captions (the Christmas list's title names the year the period ends in), over the contacts
// database of DataConnString; nullptr for an unknown number.
std::shared_ptr<ActiveReport> prepareReport(short ReportType, const QString& reportName,
                                            const QDate& periodEnd = QDate());

// The statement of a report (empty for an unknown number).
QString reportStatement(short reportNumber);

} // namespace rolvek
