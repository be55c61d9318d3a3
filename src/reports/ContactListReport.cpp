#include "reports/ContactListReport.h"

#include "common/ProgramIdentity.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "reports/CompanyLogo.h"

namespace rolvek {

namespace {

const QFont footerFont = reportFont("Arial", 8);

} // namespace

ContactListReport::ContactListReport(const QString& name, double printWidth, double footerTop, double footerHeight)
    : ActiveReport(name),
      lblReportHeader(ReportHeader.addLabel("lblReportHeader", 0, 0, 10800, QString(),
                                            reportFont("Times New Roman MT Extra Bold", 16, true, 800),
                                            Qt::AlignHCenter, 540)),
      imgCompanyLogo(ReportHeader.addImage("imgCompanyLogo", 0, 0, 990, 720)),
      lblReportPeriod(ReportHeader.addLabel("lblReportPeriod", 2880, 540, 7920, QString(),
                                            reportFont("Arial", 10, true), Qt::AlignRight)),
      Line3(PageFooter.addLine("Line3", 90, 180, 10800, 180)),
      lblReportName(PageFooter.addLabel("lblReportName", 90, footerTop, 4140, QString(), footerFont)),
      lblPageNumber(PageFooter.addLabel("lblPageNumber", 4500, footerTop, 1260, QString(), footerFont, Qt::AlignRight)),
      txtPageCount(PageFooter.addField("txtPageCount", 5760, footerTop, 540, QString(), footerFont)),
      lblReportDate(PageFooter.addLabel("lblReportDate", 8550, footerTop, 2250, QString(), footerFont, Qt::AlignRight))
{
    PrintWidth = printWidth;
    ReportHeader.Height = 810;
    PageFooter.Height = footerHeight;
    ReportFooter.Height = 0;
    txtPageCount.SummaryType = ReportControl::PageCount;
    PageFooter.Format = [this] { PageFooter_Format(); };
}

void ContactListReport::ActiveReport_ReportStart()
{
    bool empty = true;
    try {
        empty = !DataControl1.isOpen() || DataControl1.atEOF();
    } catch (const RtError&) {
        // An error while testing counts as no record.
    }
    if (empty) {
        MsgBox("Nothing to report", vbExclamation, program().ProgramTitle);
        Unload();
        return;
    }
    try {
        LoadCompanyLogo(imgCompanyLogo, 0);
    } catch (const RtError&) {
        // No logo is no reason to stop the report.
    }
}

void ContactListReport::PageFooter_Format()
{
    lblPageNumber.Caption = "Page " + formatPageNumber(pageNumber()) + " of ";
}

} // namespace rolvek
