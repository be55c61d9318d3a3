#include "reports/modPrintReports.h"

#include "common/Trap.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/modFormControls.h"
#include "platform/files/FileWriteError.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/RtError.h"
#include "reports/ContactColumns.h"
#include "reports/ReportOutput.h"
#include "reports/modReports.h"
#include "reports/rptAddressList.h"
#include "reports/rptPhoneList.h"
#include "reports/rptXmasList.h"

#include <QApplication>
#include <QDate>
#include <QWidget>

namespace rolvek {

namespace {

constexpr int CantShowNonModal = 401;

using Inputs = std::span<const QVariant>;

// The stored columns are read as they are and joined here, so that a missing part leaves the
// others standing (the database's own + would make the whole column Null).
void addNameColumn(ReportDataControl& data, const ReportControl& field)
{
    const QFont font = field.Font;
    const double width = field.Width;
    data.addComputedColumn("Name", {"LastName", "FirstName"},
                           [font, width](Inputs in) { return fittedContactName(in[0], in[1], font, width); });
}

void addPhoneColumns(ReportDataControl& data)
{
    const struct
    {
        const char* name;
        const char* area;
        const char* number;
    } phones[] = {{"Home", "HomeAreaCode", "HomePhone"},    {"Work", "WorkAreaCode", "WorkPhone"},
                  {"Pager", "PagerAreaCode", "PagerPhone"}, {"Mobile", "CarPhoneAreaCode", "CarPhone"},
                  {"FAX", "FAXAreaCode", "FAXNumber"},      {"VoiceMail", "VoiceMailAreaCode", "VoiceMail"}};
    for (const auto& p : phones)
        data.addComputedColumn(p.name, {p.area, p.number}, [](Inputs in) { return phoneNumber(in[0], in[1]); });
}

const QString PhoneColumns = "HomeAreaCode, HomePhone, WorkAreaCode, WorkPhone, WorkExtension, PagerAreaCode, "
                             "PagerPhone, CarPhoneAreaCode, CarPhone, FAXAreaCode, FAXNumber, VoiceMailAreaCode, "
                             "VoiceMail ";

std::shared_ptr<ActiveReport> newLayout(short reportNumber)
{
    switch (reportNumber) {
    case ReportNumbers::AddressList:
        return std::make_shared<rptAddressList>();
    case ReportNumbers::PhoneList:
        return std::make_shared<rptPhoneList>();
    case ReportNumbers::ChristmasList:
        return std::make_shared<rptXmasList>();
    default:
        return nullptr;
    }
}

void addComputedColumns(short reportNumber, ActiveReport& report)
{
    ReportDataControl& data = report.DataControl1;
    addNameColumn(data, report.controlNamed("txtName"));
    if (reportNumber == ReportNumbers::ChristmasList)
        return;
    addPhoneColumns(data);
    if (reportNumber == ReportNumbers::AddressList)
        data.addComputedColumn("CityStZIP", {"City", "State", "Zip"},
                               [](Inputs in) { return cityStateZip(in[0], in[1], in[2]); });
}

QString reportTitle(short reportNumber, const QString& reportName, const QDate& periodEnd)
{
    if (reportNumber == ReportNumbers::ChristmasList)
        return " " + QString::number(periodEnd.year()) + " " + reportName;
    return reportName;
}

// A step of the runner: the errors it passes over let the next step run; any other ends the program.
// A step of setting up a report whose property the report may lack: it is skipped.
template <class Step> void runStep(Step&& step)
{
    Ignoring({Err::PropertyNotSupported, Err::ObjectClosed, Err::InvalidUseOfNull}, step);
}

void printWithoutDialog(ActiveReport& report)
{
    if (!report.Run(false))
        return;
    try {
        printReport(report, printer().target());
    } catch (const RtError& e) {
        if (e.number != Err::PrinterError && !isFileWriteError(e))
            throw;
        // The printer's own words are part of the message; a printer that writes a file names it.
        MsgBox("The report could not be printed.\r\n" + e.description, vbExclamation);
    }
}

// Without waiting while nothing modal is up; else, and from then on, waiting for the user to close it.
void openPreview(const std::shared_ptr<ActiveReport>& report, bool& blocking, bool maximised)
{
    if (!report->Run(false))
        return;
    if (Ignoring({CantShowNonModal}, [&] { showReportPreview(report, blocking, maximised); })) {
        blocking = true;
        showReportPreview(report, blocking, maximised);
    }
}

} // namespace

// The editor stores a field left empty as empty text, not Null: a blank value counts as absent here
// (Null never equals '' either). A Null inactive flag, as older files hold, counts as active, as in
// the lookup and the dialer.
QString reportStatement(short reportNumber)
{
    // In the order of the names as the lists print them: without the blanks around them.
    const QString nameOrder = nameOrderFor(settings().SqlType, "Trim(LastName)", "Trim(FirstName)");
    switch (reportNumber) {
    case ReportNumbers::AddressList:
        return "SELECT LastName, FirstName, Street, City, State, Zip, " + PhoneColumns + "FROM Contacts " +
               "WHERE Trim(Street) <> '' AND " + ActiveContactsCondition + nameOrder;
    case ReportNumbers::PhoneList:
        return "SELECT LastName, FirstName, " + PhoneColumns + "FROM Contacts " +
               "WHERE (Trim(HomePhone) <> '' OR Trim(WorkPhone) <> '' OR Trim(FAXNumber) <> '' " +
               "OR Trim(PagerPhone) <> '' OR Trim(Carphone) <> '' OR Trim(VoiceMail) <> '') AND " +
               ActiveContactsCondition + nameOrder;
    case ReportNumbers::ChristmasList:
        return QString("SELECT Codes, LastName, FirstName ") + "FROM Contacts " +
               "WHERE (Codes = 1 OR Codes = 9) AND " + ActiveContactsCondition + nameOrder;
    default:
        return {};
    }
}

std::shared_ptr<ActiveReport> prepareReport(short ReportType, const QString& reportName, const QDate& periodEnd)
{
    std::shared_ptr<ActiveReport> report = newLayout(ReportType);
    if (!report)
        return nullptr;
    const QString statement = reportStatement(ReportType);
    runStep([&] { report->PageSettings.Orientation = QPageLayout::Portrait; });
    runStep([&] {
        report->PageSettings.TopMargin = 360;
        report->PageSettings.LeftMargin = 720;
        report->PageSettings.RightMargin = 720;
        report->PageSettings.BottomMargin = 720;
    });
    runStep([&] { report->controlNamed("lblReportPeriod").Caption.clear(); });
    runStep([&] {
        ReportDataControl& data = report->DataControl1;
        data.ConnectionString = settings().DataConnString;
        data.Source = statement;
        data.UserName.clear();
        data.Password.clear();
        data.DatabaseName.clear();
        data.Filter.clear();
        data.Sort.clear();
        addComputedColumns(ReportType, *report);
    });
    runStep([&] {
        report->controlNamed("lblReportDate").Caption =
            "Report Printed on " + QDate::currentDate().toString("MM/dd/yyyy");
    });
    runStep([&] { report->controlNamed("lblReportHeader").Caption = reportTitle(ReportType, reportName, periodEnd); });
    runStep([&] { report->documentName = reportName; });
    runStep([&] { report->controlNamed("lblReportName").Caption = "Report - " + reportName; });
    return report;
}

void PrintReports(short ReportType, const QString& reportName, const ReportChoice& choice)
{
    Trap("PrintReports", [&] {
        bool blocking = false;
        if (QWidget* active = QApplication::activeWindow())
            active->repaint();
        SetDefaultCursor();
        std::shared_ptr<ActiveReport> report = prepareReport(ReportType, reportName, choice.end);
        if (!report)
            return;
        switch (choice.output) {
        case ReportOutput::Print:
            runStep([&] { printWithoutDialog(*report); });
            break;
        case ReportOutput::Pdf:
            runStep([&] { openPreview(report, blocking, false); });
            runStep([&] { CreatePDFFile(*report); });
            break;
        case ReportOutput::Text:
            runStep([&] { CreateTextFile(*report); });
            break;
        default:
            runStep([&] { openPreview(report, blocking, true); });
            break;
        }
    });
}

} // namespace rolvek
