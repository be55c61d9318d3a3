/*
 * Lays a banded report out as pages of draw items, measured in twips. Run opens the data and fires
 * the start event, and until it has been called the page functions return nothing. Counting and
 * drawing share one routine, layOut, which walks the rows, binds captions, fires the Format
 * handlers and breaks the pages; with no sink it merely skips building the items. A handler
 * therefore runs again in every pass and must give the same result each time, or the count and the
 * pages drift apart. The page count is kept after the first full pass.
 */
#include "reports/ActiveReport.h"

#include "common/RunLog.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"

#include <QLocale>

#include <map>

namespace rolvek {

namespace {

// A point is 1/72 inch and a twip 1/1440 inch.
constexpr double TwipsPerPoint = 20;

} // namespace

// Letter is 612 x 792 points, so 12240 x 15840 twips upright; landscape swaps the two to 15840 x
// 12240.
QSizeF ReportPageSettings::paperTwips() const
{
    const QSizeF points = PaperSize.size(QPageSize::Point);
    const QSizeF twips = points * TwipsPerPoint;
    return Orientation == QPageLayout::Landscape ? twips.transposed() : twips;
}

QString formatPageNumber(int number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

ActiveReport::ActiveReport(const QString& name) : m_name(name) {}

ActiveReport::~ActiveReport() = default;

// Searches the sections in the order listed, so when two sections hold a control of the same name
// the earlier one wins.
ReportControl* ActiveReport::control(const QString& name)
{
    for (ReportSection* s : {&ReportHeader, &PageHeader, &Detail, &PageFooter, &ReportFooter})
        if (ReportControl* c = s->control(name))
            return c;
    return nullptr;
}

// For callers that cannot go on without the control: a missing name raises an error here where
// control() gives nullptr.
ReportControl& ActiveReport::controlNamed(const QString& name)
{
    if (ReportControl* c = control(name))
        return *c;
    throw RtError(Err::PropertyNotSupported, "The report has no control named " + name);
}

bool ActiveReport::Run(bool)
{
    if (m_ran)
        return !m_unloaded;
    // Set before the data opens and the start event runs, so a call to Run from inside that event
    // returns at once and does not start the report twice.
    m_ran = true;
    openData();
    ActiveReport_ReportStart();
    return !m_unloaded;
}

int ActiveReport::pageCount()
{
    if (!m_ran || m_unloaded)
        return 0;
    if (!m_counted) {
        m_pageCount = layOut(nullptr);
        m_counted = true;
    }
    return m_pageCount;
}

void ActiveReport::renderPages(const ReportPageSink& deliver)
{
    if (!m_ran || m_unloaded)
        return;
    // Called for its side effect: it makes the count known, so that layOut can write it on the
    // very first page.
    pageCount();
    layOut(&deliver);
}

int ActiveReport::renderPagesCountedAtTheEnd(const ReportPageSink& deliver)
{
    if (!m_ran || m_unloaded)
        return 0;
    m_pageCount = layOut(&deliver);
    m_counted = true;
    return m_pageCount;
}

std::vector<ReportPage> ActiveReport::pages()
{
    std::vector<ReportPage> pages;
    // The sink copies the page, because layOut clears and refills the same one for the next page.
    renderPages([&pages](const ReportPage& page) { pages.push_back(page); });
    return pages;
}

void ActiveReport::openData()
{
    try {
        DataControl1.Open();
    } catch (const RtError& e) {
        // A read the disk, the file or the server refused (out of reach, no right, the time it
        // took) is the user's to know and no empty report: the caller's trap tells it.
        if (isUsersSituation(e))
            throw;
        // The report start finds no record to show; the log keeps why (never the connection string).
        WriteLog(m_name + ": the report's data could not be read: " + e.description);
    }
}

// The state of a single pass, made fresh in layOut, so nothing from a counting pass leaks into the
// drawing pass after it.
struct ActiveReport::Layout
{
    const ReportPageSink* deliver = nullptr; // none: the pass only counts the pages
    ReportPage page;
    QString pageCount;    // the text of page-count fields
    double bodyTop = 0;   // twips from the paper's top
    double footerTop = 0; // twips from the paper's top: where the page footer starts
    double y = 0;         // where the next section goes
    int detailsOnPage = 0;
    int pages = 0;
    // The bound fields of each section with their columns, found once per pass.
    std::map<const ReportSection*, std::vector<std::pair<ReportControl*, int>>> bound;
};

int ActiveReport::layOut(const ReportPageSink* deliver)
{
    Layout layout;
    layout.deliver = deliver;
    // Unknown yet: the output fills it in at its end.
    if (m_counted)
        layout.pageCount = formatPageNumber(m_pageCount);
    try {
        // An earlier pass leaves the rows at their end, so each pass has to rewind. A failure here
        // is logged and not passed on to the caller.
        DataControl1.MoveFirst();
    } catch (const RtError& e) {
        WriteLog(m_name + ": the report's data could not be read again: " + e.description);
        DataControl1.Close();
    }
    // Page header and page footer are left out: their captions come from the design or a Format
    // handler, not from a row.
    for (ReportSection* section : {&ReportHeader, &Detail, &ReportFooter})
        for (ReportControl& c : section->controls())
            if (c.kind() == ReportControl::Field && !c.DataField.isEmpty())
                layout.bound[section].emplace_back(&c, DataControl1.columnIndex(c.DataField));
    const QSizeF paper = PageSettings.paperTwips();
    layout.bodyTop = PageSettings.TopMargin;
    // On upright Letter with a 1440 bottom margin and a 360 page footer this is 15840 - 1440 - 360
    // = 14040; a hidden footer gives its height back to the rows.
    layout.footerTop = paper.height() - PageSettings.BottomMargin - (PageFooter.Visible ? PageFooter.Height : 0);
    startPage(layout);
    if (ReportHeader.Visible) {
        // Binding comes before Format so that the handler sees the row's values and can replace
        // them. The rows stand at the first one here.
        bindFields(layout, ReportHeader);
        if (ReportHeader.Format)
            ReportHeader.Format();
        place(layout, ReportHeader, layout.y);
        layout.y += ReportHeader.Height;
    }
    // startPage leaves the page header off page 1 so that it can go here, below the report header.
    if (PageHeader.Visible) {
        place(layout, PageHeader, layout.y);
        layout.y += PageHeader.Height;
    }
    for (; !DataControl1.atEOF(); DataControl1.MoveNext()) {
        // A page takes at least one row before it may break. Without that test, a detail taller
        // than the page would start new pages without ever being placed.
        if (layout.detailsOnPage > 0 && layout.y + Detail.Height > layout.footerTop) {
            finishPage(layout);
            startPage(layout);
        }
        bindFields(layout, Detail);
        if (Detail.Format)
            Detail.Format();
        if (Detail.Visible) {
            place(layout, Detail, layout.y);
            layout.y += Detail.Height;
        }
        ++layout.detailsOnPage;
    }
    if (ReportFooter.Visible && ReportFooter.Height > 0) {
        if (layout.y + ReportFooter.Height > layout.footerTop) {
            finishPage(layout);
            startPage(layout);
        }
        bindFields(layout, ReportFooter);
        place(layout, ReportFooter, layout.y);
        layout.y += ReportFooter.Height;
    }
    finishPage(layout);
    return layout.pages;
}

// Numbers the page before anything is placed on it, so handlers that read pageNumber() get the
// right page.
void ActiveReport::startPage(Layout& layout)
{
    ++layout.pages;
    m_pageNumber = layout.pages;
    layout.page.items.clear();
    layout.y = layout.bodyTop;
    layout.detailsOnPage = 0;
    if (m_pageNumber > 1 && PageHeader.Visible) {
        place(layout, PageHeader, layout.y);
        layout.y += PageHeader.Height;
    }
}

void ActiveReport::finishPage(Layout& layout)
{
    if (PageFooter.Visible) {
        // Runs before the footer is placed, so a caption set by the handler appears on this same
        // page.
        if (PageFooter.Format)
            PageFooter.Format();
        place(layout, PageFooter, layout.footerTop);
    }
    if (layout.deliver)
        (*layout.deliver)(layout.page);
}

void ActiveReport::bindFields(const Layout& layout, ReportSection& section)
{
    const auto bound = layout.bound.find(&section);
    if (bound == layout.bound.end())
        return;
    for (const auto& [control, column] : bound->second)
        control->Caption = DataControl1.text(column);
}

void ActiveReport::place(Layout& layout, const ReportSection& section, double top)
{
    // A counting pass stops here. The callers advance y themselves, so the page breaks fall in the
    // same places as when drawing.
    if (!layout.deliver)
        return;
    std::vector<ReportDrawItem>& items = layout.page.items;
    // Control positions are relative to their section; this moves them to the left margin and the
    // section's top on the paper.
    const QPointF at(PageSettings.LeftMargin, top);
    for (const ReportControl& c : section.controls()) {
        if (!c.Visible)
            continue;
        ReportDrawItem item;
        item.bandTop = top;
        switch (c.kind()) {
        case ReportControl::Label:
        case ReportControl::Field:
            // A page-count item is kept even when its text is empty, since an output that learns
            // the count at its end needs the item to fill in. Other empty texts are dropped.
            item.pageCount = c.SummaryType == ReportControl::PageCount;
            if (c.Caption.isEmpty() && !item.pageCount)
                continue;
            item.kind = ReportDrawItem::Text;
            item.rect = c.rect().translated(at);
            item.text = item.pageCount ? layout.pageCount : c.Caption;
            item.font = c.Font;
            item.alignment = c.Alignment;
            break;
        case ReportControl::Line:
            item.kind = ReportDrawItem::Line;
            item.line = c.line().translated(at);
            item.lineWeight = c.LineWeight;
            break;
        case ReportControl::Image:
            if (c.Picture.isNull())
                continue;
            item.kind = ReportDrawItem::Image;
            // The control's box becomes the clip, while the picture's own rectangle follows from
            // size mode and alignment and may differ from the box.
            item.clip = c.rect().translated(at);
            item.rect = picturePlacement(pictureSizeTwips(c.Picture), item.clip, c.SizeMode, c.PictureAlignment);
            item.picture = c.Picture;
            break;
        }
        items.push_back(std::move(item));
    }
}

} // namespace rolvek
