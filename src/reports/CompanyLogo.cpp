/*
 * Loads picture files into a box and keeps their proportions, for a report's image control or for
 * a label on a window. The report version stores the picture with zoom mode and alignment and
 * leaves the fitting to the layout; the label version works out the rectangle with fitPictureToBox
 * and resizes the label to it. Both hide the control first and show it again at the end, so a file
 * that is not found leaves it hidden after the message.
 */
#include "reports/CompanyLogo.h"

#include "common/ProgramIdentity.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/Twips.h"
#include "reports/ReportControl.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace rolvek {

namespace {

// In order of preference: the first file that exists is used, so a GIF hides a BMP or JPG beside
// it.
const char* const LogoFiles[] = {"CompanyLogo.GIF", "CompanyLogo.BMP", "CompanyLogo.JPG"};

// The picture of a file, whatever its name says it is.
QImage readPicture(const QString& fileName)
{
    QImageReader reader(fileName);
    // Without this the reader would go by the extension, and a JPEG saved under a .GIF name could
    // fail to load.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// The file must be there; else the not-found message, as the picture box of the system gives it.
bool pictureFileFound(const QString& fileName)
{
    if (QFile::exists(fileName))
        return true;
    MsgBox("Image was not found at the specified location.  The file may have been renamed or moved.  Please "
           "select a new file name.",
           vbExclamation);
    return false;
}

} // namespace

// Tests for the files itself, so having no logo brings no message and leaves the control as it
// was.
void LoadCompanyLogo(ReportControl& image, int alignment)
{
    for (const char* name : LogoFiles) {
        const QString file = program().AppFolder + name;
        if (QFile::exists(file)) {
            LoadPictureToFit(file, image, alignment, image.Height, image.Width);
            return;
        }
    }
}

void LoadPictureToFit(const QString& fileName, ReportControl& image, int alignment, double boxHeight, double boxWidth)
{
    // The report's image fits its picture itself: zoomed into the box at the alignment.
    image.Visible = false;
    image.Height = boxHeight;
    image.Width = boxWidth;
    // An empty name is no error: the control is sized and shown with whatever picture it already
    // holds.
    if (fileName.isEmpty()) {
        image.Visible = true;
        return;
    }
    image.SizeMode = ddSMZoom;
    if (!pictureFileFound(fileName))
        return;
    // An unreadable file gives a null picture here; the control is still shown, but the page
    // layout skips null pictures.
    image.Picture = readPicture(fileName);
    image.PictureAlignment = alignment;
    image.Visible = true;
}

// Compares height to width. In a box 1000 high and 2000 wide (0.5), a square picture (1.0) is
// limited by height and becomes 1000 x 1000; one four times as wide as high (0.25) is limited by
// width and becomes 2000 wide, 500 high. Both widths must be above zero, as they are divisors.
QRectF fitPictureToBox(const QSizeF& picture, double boxHeight, double boxWidth, int alignment, const QPointF& box,
                       const QPointF& current)
{
    const double boxRatio = boxHeight / boxWidth;
    const double pictureRatio = picture.height() / picture.width();
    QSizeF size(boxWidth, boxHeight);
    if (pictureRatio > boxRatio)
        size = QSizeF(boxHeight / pictureRatio, boxHeight);
    else if (pictureRatio < boxRatio)
        size = QSizeF(boxWidth, boxWidth * pictureRatio);
    QPointF at = current;
    // 0 puts the picture at the box's top left, 1 at its bottom right, 2 in its centre; other
    // values keep the current position. The 1000 x 1000 picture in the 2000 wide box, centred,
    // starts 500 from the left.
    switch (alignment) {
    case 0:
        at = box;
        break;
    case 1:
        at = QPointF(boxWidth - size.width() + box.x(), boxHeight - size.height() + box.y());
        break;
    case 2:
        at = QPointF((boxWidth - size.width()) / 2 + box.x(), (boxHeight - size.height()) / 2 + box.y());
        break;
    default:
        break;
    }
    return QRectF(at, size);
}

void LoadPictureToFit(const QString& fileName, QLabel* image, int alignment, double boxHeight, double boxWidth)
{
    // The label is placed in pixels but the box is given in twips, so the fitting is done in twips
    // and converted back for setGeometry.
    const QPointF box(pixelsToTwips(image->x()), pixelsToTwips(image->y()));
    image->setVisible(false);
    if (fileName.isEmpty()) {
        image->setVisible(true);
        return;
    }
    if (!pictureFileFound(fileName))
        return;
    const QImage picture = readPicture(fileName);
    if (picture.isNull())
        return;
    // Unstretched, the control takes the picture's own size where it stands.
    image->setScaledContents(false);
    const QSizeF own = pictureSizeTwips(picture);
    const QRectF fitted = fitPictureToBox(own, boxHeight, boxWidth, alignment, box, box);
    image->setPixmap(QPixmap::fromImage(picture));
    // The label now stretches the pixmap to its geometry, which already has the picture's
    // proportions, so nothing is distorted beyond rounding.
    image->setScaledContents(true);
    image->setGeometry(twipsToPixels(fitted.toRect()));
    image->update();
    image->setVisible(true);
}

} // namespace rolvek
