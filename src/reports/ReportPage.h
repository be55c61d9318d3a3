#pragma once

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

#include <vector>

namespace rolvek {

// One thing drawn on a laid-out page, placed in twips from the paper's top-left corner.
struct ReportDrawItem
{
    enum Kind { Text, Line, Image };
    Kind kind = Text;
    // Text: its box. Image: where the picture lands.
    QRectF rect;
    // Image: the control's box, which the picture never leaves.
    QRectF clip;
    QLineF line;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QImage picture;
    double lineWeight = 1; // points
    // Text that shows the report's page count, filled in once every page is laid out.
    bool pageCount = false;
};

// A laid-out page: what it shows, in drawing order.
struct ReportPage
{
    std::vector<ReportDrawItem> items;
};

} // namespace rolvek
