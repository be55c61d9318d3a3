#pragma once

#include "reports/ReportDataControl.h"
#include "reports/ReportPage.h"
#include "reports/ReportSection.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <vector>

namespace rolvek {

// The printer settings of a report: paper, orientation and margins in twips.
struct ReportPageSettings
{
    QPageSize PaperSize = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    double LeftMargin = 1440;
    double RightMargin = 1440;
    double TopMargin = 1440;
    double BottomMargin = 1440;

    // The paper's size in twips in its orientation.
    QSizeF paperTwips() const;
};

// A banded report: report header, page header, detail, page footer and report footer over the
// rows of its data control. Run lays out every page once: the report header opens the first page,
// each page starts with the page header and ends with the page footer at the foot of the page,
// the detail repeats once per row, and the report footer follows the last row; page-count fields
// are filled in a second pass, when the number of pages is known. Each page costs the same,
// however long the report grows.
class ActiveReport
{
public:
    explicit ActiveReport(const QString& name);
    virtual ~ActiveReport();
    ActiveReport(const ActiveReport&) = delete;
    ActiveReport& operator=(const ActiveReport&) = delete;

    QString name() const { return m_name; }

    ReportSection ReportHeader{"ReportHeader"};
    ReportSection PageHeader{"PageHeader"};
    ReportSection Detail{"Detail"};
    ReportSection PageFooter{"PageFooter"};
    ReportSection ReportFooter{"ReportFooter"};
    ReportDataControl DataControl1;
    ReportPageSettings PageSettings;
    // The width the layout was designed for, in twips.
    double PrintWidth = 0;
    // The report's own title: the preview window's caption and the PDF file's title.
    QString documentName;

    // A control of any section by name; nullptr when there is none.
    ReportControl* control(const QString& name);
    ReportControl& controlNamed(const QString& name);

    // Lays the report out once (later calls return at once). False when the report unloaded itself at
    // its start, so that there is nothing to show.
    bool Run(bool unused = false);
    // From the report's own events: it ends itself and shows nothing.
    void Unload() { m_unloaded = true; }
    bool unloaded() const { return m_unloaded; }

    // The page being laid out (1 for the first); after the run, the number of pages.
    int pageNumber() const { return m_pageNumber; }
    int pageCount() const { return int(m_pages.size()); }
    const std::vector<ReportPage>& pages() const { return m_pages; }

protected:
    // Runs when the report starts, before the first page.
    virtual void ActiveReport_ReportStart() {}

private:
    struct Layout;
    void layOut();
    void openData();
    void startPage(Layout& layout);
    void finishPage(Layout& layout);
    void place(const ReportSection& section, double top);
    void bindFields(ReportSection& section);
    void fillPageCounts();

    QString m_name;
    bool m_ran = false;
    bool m_unloaded = false;
    int m_pageNumber = 0;
    std::vector<ReportPage> m_pages;
};

// The page count as the page footers show it ("1,234").
QString formatPageNumber(int number);

} // namespace rolvek
