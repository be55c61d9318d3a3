#include "reports/ActiveReport.h"

#include "common/RunLog.h"
#include "platform/RtError.h"

#include <QLocale>

#include <array>

namespace rolvek {

namespace {

constexpr double TwipsPerPoint = 20;

} // namespace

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

ReportControl* ActiveReport::control(const QString& name)
{
    for (ReportSection* s : {&ReportHeader, &PageHeader, &Detail, &PageFooter, &ReportFooter})
        if (ReportControl* c = s->control(name))
            return c;
    return nullptr;
}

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
    m_ran = true;
    openData();
    ActiveReport_ReportStart();
    if (m_unloaded)
        return false;
    layOut();
    fillPageCounts();
    return true;
}

void ActiveReport::openData()
{
    try {
        DataControl1.Open();
    } catch (const RtError& e) {
        // The report start finds no record to show; the log keeps why (never the connection string).
        WriteLog(m_name + ": the report's data could not be read: " + e.description);
    }
}

struct ActiveReport::Layout
{
    double bodyTop = 0;   // twips from the paper's top
    double footerTop = 0; // twips from the paper's top: where the page footer starts
    double y = 0;         // where the next section goes
    int detailsOnPage = 0;
};

void ActiveReport::layOut()
{
    Layout layout;
    const QSizeF paper = PageSettings.paperTwips();
    layout.bodyTop = PageSettings.TopMargin;
    layout.footerTop = paper.height() - PageSettings.BottomMargin - (PageFooter.Visible ? PageFooter.Height : 0);
    startPage(layout);
    if (ReportHeader.Visible) {
        bindFields(ReportHeader);
        if (ReportHeader.Format)
            ReportHeader.Format();
        place(ReportHeader, layout.y);
        layout.y += ReportHeader.Height;
    }
    if (PageHeader.Visible) {
        place(PageHeader, layout.y);
        layout.y += PageHeader.Height;
    }
    for (DataControl1.MoveFirst(); !DataControl1.atEOF(); DataControl1.MoveNext()) {
        if (layout.detailsOnPage > 0 && layout.y + Detail.Height > layout.footerTop) {
            finishPage(layout);
            startPage(layout);
        }
        bindFields(Detail);
        if (Detail.Format)
            Detail.Format();
        if (Detail.Visible) {
            place(Detail, layout.y);
            layout.y += Detail.Height;
        }
        ++layout.detailsOnPage;
    }
    if (ReportFooter.Visible && ReportFooter.Height > 0) {
        if (layout.y + ReportFooter.Height > layout.footerTop) {
            finishPage(layout);
            startPage(layout);
        }
        bindFields(ReportFooter);
        place(ReportFooter, layout.y);
        layout.y += ReportFooter.Height;
    }
    finishPage(layout);
}

void ActiveReport::startPage(Layout& layout)
{
    m_pages.emplace_back();
    m_pageNumber = int(m_pages.size());
    layout.y = layout.bodyTop;
    layout.detailsOnPage = 0;
    if (m_pageNumber > 1 && PageHeader.Visible) {
        place(PageHeader, layout.y);
        layout.y += PageHeader.Height;
    }
}

void ActiveReport::finishPage(Layout& layout)
{
    if (!PageFooter.Visible)
        return;
    if (PageFooter.Format)
        PageFooter.Format();
    place(PageFooter, layout.footerTop);
}

void ActiveReport::bindFields(ReportSection& section)
{
    for (ReportControl& c : section.controls()) {
        if (c.kind() == ReportControl::Field && !c.DataField.isEmpty())
            c.Caption = DataControl1.text(c.DataField);
    }
}

void ActiveReport::place(const ReportSection& section, double top)
{
    std::vector<ReportDrawItem>& items = m_pages.back().items;
    const QPointF at(PageSettings.LeftMargin, top);
    for (const ReportControl& c : section.controls()) {
        if (!c.Visible)
            continue;
        ReportDrawItem item;
        switch (c.kind()) {
        case ReportControl::Label:
        case ReportControl::Field:
            item.pageCount = c.SummaryType == ReportControl::PageCount;
            if (c.Caption.isEmpty() && !item.pageCount)
                continue;
            item.kind = ReportDrawItem::Text;
            item.rect = c.rect().translated(at);
            item.text = c.Caption;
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
            item.clip = c.rect().translated(at);
            item.rect = picturePlacement(pictureSizeTwips(c.Picture), item.clip, c.SizeMode, c.PictureAlignment);
            item.picture = c.Picture;
            break;
        }
        items.push_back(std::move(item));
    }
}

void ActiveReport::fillPageCounts()
{
    const QString count = formatPageNumber(pageCount());
    for (ReportPage& page : m_pages)
        for (ReportDrawItem& item : page.items)
            if (item.pageCount)
                item.text = count;
}

} // namespace rolvek
