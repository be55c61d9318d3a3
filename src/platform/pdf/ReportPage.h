#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace rolvek {

// One thing drawn on a laid-out page, placed in twips from the paper's top-left corner.
struct ReportDrawItem
{
    enum Kind { Text, Line, Image, Fill };
    Kind kind = Text;
    // Text: its box. Image: where the picture lands. Fill: the box filled.
    QRectF rect;
    // Image: the control's box, which the picture never leaves.
    QRectF clip;
    QLineF line;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QImage picture;
    double lineWeight = 1; // points
    // Line and Fill.
    QColor color = Qt::black;
    // Text that shows the report's page count, filled in once every page is laid out.
    bool pageCount = false;
    // The top of the section it belongs to, twips from the paper's top.
    double bandTop = 0;
    // Text: its baseline, twips from the paper's top, where the drawing gives it; else the font's
    // ascent below the box's top.
    std::optional<double> baseline;
};

// A laid-out page: what it shows, in drawing order.
struct ReportPage
{
    std::vector<ReportDrawItem> items;
    // Its paper, in twips, where it is not the document's.
    QSizeF paperTwips;
};

} // namespace rolvek
