#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

class QLabel;

namespace rolvek {

class ReportControl;

// The first of CompanyLogo.GIF, CompanyLogo.BMP and CompanyLogo.JPG in the program folder that
// exists, fitted into the image's box; without one the image stays empty, without a message.
void LoadCompanyLogo(ReportControl& image, int alignment);

// Loads the picture file into the image and fits it into a box of boxWidth x boxHeight twips at
// the image's place, keeping its proportions. A report image fits the picture itself (zoom, at the
// alignment); a missing file says so and leaves the image hidden.
void LoadPictureToFit(const QString& fileName, ReportControl& image, int alignment, double boxHeight, double boxWidth);
// The same for a picture control of a window, which takes the picture's own size unless stretched:
// the control is sized to the fitted picture and placed by the alignment (0 the box's top-left,
// 1 its bottom-right, 2 centred; others keep the place). Places and sizes in twips.
void LoadPictureToFit(const QString& fileName, QLabel* image, int alignment, double boxHeight, double boxWidth);

// Where a picture of the given size lands when fitted into the box whose top-left corner is `box` by
// the rules of a stretched picture control; `current` is the control's place before the fit, which
// an alignment other than 0, 1 and 2 keeps.
QRectF fitPictureToBox(const QSizeF& picture, double boxHeight, double boxWidth, int alignment, const QPointF& box,
                       const QPointF& current);

} // namespace rolvek
