#pragma once

#include "reports/ActiveReport.h"

namespace rolvek {

// What the three contact lists share: the report header with its title, company logo and period,
// the page footer with its rule, report name, "Page n of N" and print date, the empty report footer,
// US Letter portrait paper, and the report start that ends a report without records.
class ContactListReport : public ActiveReport
{
public:
    // footerTop: where the footer's texts stand in the page footer of footerHeight twips.
    ContactListReport(const QString& name, double printWidth, double footerTop, double footerHeight);

protected:
    void ActiveReport_ReportStart() override;
    void PageFooter_Format();

    ReportControl& lblReportHeader;
    ReportControl& imgCompanyLogo;
    ReportControl& lblReportPeriod;
    ReportControl& Line3;
    ReportControl& lblReportName;
    ReportControl& lblPageNumber;
    ReportControl& txtPageCount;
    ReportControl& lblReportDate;
};

} // namespace rolvek
