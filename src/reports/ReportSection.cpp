#include "reports/ReportSection.h"

#include <algorithm>
#include <cmath>

namespace rolvek {

ReportControl& ReportSection::add(ReportControl::Kind kind, const QString& name)
{
    m_controls.emplace_back(kind, name);
    return m_controls.back();
}

ReportControl& ReportSection::addText(ReportControl::Kind kind, const QString& name, double left, double top,
                                      double width, double height, const QFont& font, Qt::Alignment alignment)
{
    ReportControl& c = add(kind, name);
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
    c.Font = font;
    c.Alignment = alignment;
    return c;
}

ReportControl& ReportSection::addLabel(const QString& name, double left, double top, double width,
                                       const QString& caption, const QFont& font, Qt::Alignment alignment,
                                       double height)
{
    ReportControl& c = addText(ReportControl::Label, name, left, top, width, height, font, alignment);
    c.Caption = caption;
    return c;
}

ReportControl& ReportSection::addField(const QString& name, double left, double top, double width,
                                       const QString& dataField, const QFont& font, Qt::Alignment alignment,
                                       double height)
{
    ReportControl& c = addText(ReportControl::Field, name, left, top, width, height, font, alignment);
    c.DataField = dataField;
    return c;
}

ReportControl& ReportSection::addLine(const QString& name, double x1, double y1, double x2, double y2)
{
    ReportControl& c = add(ReportControl::Line, name);
    c.X1 = x1;
    c.Y1 = y1;
    c.X2 = x2;
    c.Y2 = y2;
    c.Left = std::min(x1, x2);
    c.Top = std::min(y1, y2);
    c.Width = std::abs(x2 - x1);
    c.Height = std::abs(y2 - y1);
    return c;
}

ReportControl& ReportSection::addImage(const QString& name, double left, double top, double width, double height)
{
    ReportControl& c = add(ReportControl::Image, name);
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
    return c;
}

ReportControl* ReportSection::control(const QString& name)
{
    for (ReportControl& c : m_controls)
        if (c.name().compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace rolvek
