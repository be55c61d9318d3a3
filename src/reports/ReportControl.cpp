#include "reports/ReportControl.h"

namespace rolvek {

ReportControl::ReportControl(Kind kind, const QString& name) : m_kind(kind), m_name(name)
{
    Font = reportFont("Arial", 10);
}

QFont reportFont(const QString& family, double points, bool bold, int weight)
{
    QFont font(family);
    font.setPointSizeF(points);
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    else
        font.setBold(bold);
    return font;
}

QSizeF pictureSizeTwips(const QImage& picture)
{
    const double dpmX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() : 96 / 0.0254;
    return QSizeF(picture.width() / dpmX / 0.0254 * 1440, picture.height() / dpmY / 0.0254 * 1440);
}

QRectF picturePlacement(const QSizeF& picture, const QRectF& box, int sizeMode, int alignment)
{
    if (sizeMode == ddSMStretch || picture.isEmpty())
        return box;
    QSizeF size = picture;
    if (sizeMode == ddSMZoom)
        size = picture.scaled(box.size(), Qt::KeepAspectRatio);
    double x = box.left();
    double y = box.top();
    switch (alignment) {
    case ddPATopRight:
        x = box.right() - size.width();
        break;
    case ddPACenter:
        x = box.left() + (box.width() - size.width()) / 2;
        y = box.top() + (box.height() - size.height()) / 2;
        break;
    case ddPABottomLeft:
        y = box.bottom() - size.height();
        break;
    case ddPABottomRight:
        x = box.right() - size.width();
        y = box.bottom() - size.height();
        break;
    default:
        break;
    }
    return QRectF(QPointF(x, y), size);
}

} // namespace rolvek
