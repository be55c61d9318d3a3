#pragma once

#include "reports/ReportControl.h"

#include <QString>

#include <deque>
#include <functional>

namespace rolvek {

// One band of a report: its height in twips, its controls, and the event that runs before it is laid
// out each time (Detail_Format, PageFooter_Format).
class ReportSection
{
public:
    explicit ReportSection(const QString& name) : m_name(name) {}

    QString name() const { return m_name; }
    double Height = 0;
    bool Visible = true;
    std::function<void()> Format;

    ReportControl& addLabel(const QString& name, double left, double top, double width, const QString& caption,
                            const QFont& font, Qt::Alignment alignment = Qt::AlignLeft, double height = 270);
    ReportControl& addField(const QString& name, double left, double top, double width, const QString& dataField,
                            const QFont& font, Qt::Alignment alignment = Qt::AlignLeft, double height = 270);
    ReportControl& addLine(const QString& name, double x1, double y1, double x2, double y2);
    ReportControl& addImage(const QString& name, double left, double top, double width, double height);

    // The control of that name; nullptr when the section has none.
    ReportControl* control(const QString& name);
    const std::deque<ReportControl>& controls() const { return m_controls; }
    std::deque<ReportControl>& controls() { return m_controls; }

private:
    ReportControl& add(ReportControl::Kind kind, const QString& name);
    ReportControl& addText(ReportControl::Kind kind, const QString& name, double left, double top, double width,
                           double height, const QFont& font, Qt::Alignment alignment);

    QString m_name;
    // A deque keeps the references the layouts hold valid as controls are added.
    std::deque<ReportControl> m_controls;
};

} // namespace rolvek
