#pragma once

#include "reports/ReportDataControl.h"
#include "platform/pdf/ReportPage.h"
#include "reports/ReportSection.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <functional>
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

// Receives each laid-out page as it is finished; the page is let go afterwards.
using ReportPageSink = std::function<void(const ReportPage& page)>;

// A banded report: report header, page header, detail, page footer and report footer over the
// rows of its data control. The report header opens the first page, each page starts with the page
// header and ends with the page footer at the foot of the page, the detail repeats once per row,
// and the report footer follows the last row. Run goes through the rows once without drawing, to
// count the pages; each output then lays the pages out again and hands each over as it is
// finished, with the page count known. No more than one page is held at a time, however long the
// report grows.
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

    // Starts the report, once (later calls return at once). False when the report unloaded itself at
    // its start, so that there is nothing to show.
    bool Run(bool unused = false);
    // After Run: lays the pages out from the first row on and hands each to `deliver` as it is done.
    // The page count is known on the first page (counted first, when not yet known).
    void renderPages(const ReportPageSink& deliver);
    // The same in one pass, for an output that fills the page count in at its end: the page-count
    // texts are left empty. Returns the number of pages.
    int renderPagesCountedAtTheEnd(const ReportPageSink& deliver);
    // After Run: every page, held at once (for a short report, or to look at the layout).
    std::vector<ReportPage> pages();
    // From the report's own events: it ends itself and shows nothing.
    void Unload() { m_unloaded = true; }
    bool unloaded() const { return m_unloaded; }

    // The page being laid out (1 for the first).
    int pageNumber() const { return m_pageNumber; }
    // After Run: the number of pages (counted now, when not yet known).
    int pageCount();

protected:
    // Runs when the report starts, before the first page.
    virtual void ActiveReport_ReportStart() {}

private:
    struct Layout;
    // One pass over the rows; without a sink it only counts the pages. Returns the number of pages.
    int layOut(const ReportPageSink* deliver);
    void openData();
    void startPage(Layout& layout);
    void finishPage(Layout& layout);
    void place(Layout& layout, const ReportSection& section, double top);
    void bindFields(const Layout& layout, ReportSection& section);

    QString m_name;
    bool m_ran = false;
    bool m_unloaded = false;
    int m_pageNumber = 0;
    int m_pageCount = 0;
    bool m_counted = false;
};

// The page count as the page footers show it ("1,234").
QString formatPageNumber(int number);

} // namespace rolvek
