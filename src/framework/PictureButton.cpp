#include "framework/PictureButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace rolvek {

namespace {
constexpr int Margin = 3;
// Pictures of the icon themes come in these sizes; a larger one only blurs.
constexpr int SmallestPicture = 16;
constexpr int LargestPicture = 48;
} // namespace

PictureButton::PictureButton(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void PictureButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    fitPicture();
}

void PictureButton::fitPicture()
{
    const QRect area = rect().adjusted(Margin, Margin, -Margin, -Margin);
    // Room for two caption lines, so that the buttons of a window show pictures of one size.
    const int caption =
        text().isEmpty()
            ? 0
            : std::max(2 * fontMetrics().lineSpacing(),
                       fontMetrics()
                           .boundingRect(QRect(0, 0, area.width(), area.height()), Qt::TextWordWrap, text())
                           .height());
    const int side = std::clamp(std::min(area.width(), area.height() - caption), SmallestPicture, LargestPicture);
    setIconSize(QSize(side, side));
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The frame from the style; picture and caption drawn here, so the caption may wrap.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const QRect area = rect().adjusted(Margin, Margin, -Margin, -Margin);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap picture = icon().pixmap(iconSize(), devicePixelRatio(), mode);
    const QRect pictureArea(area.x() + (area.width() - iconSize().width()) / 2, area.y(), iconSize().width(),
                            iconSize().height());
    painter.drawPixmap(pictureArea, picture);
    const QRect captionArea(area.x(), pictureArea.bottom() + 1, area.width(), area.bottom() - pictureArea.bottom());
    style()->drawItemText(&painter, captionArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, palette(),
                          isEnabled(), text(), QPalette::ButtonText);
}

} // namespace rolvek
