#pragma once

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

namespace rolvek {

// How an image control fits its picture (the report component's SizeMode).
enum ReportSizeMode : int { ddSMClip = 0, ddSMStretch = 1, ddSMZoom = 2 };
// Where a clipped or zoomed picture sits in its control (PictureAlignment).
enum ReportPictureAlignment : int {
    ddPATopLeft = 0,
    ddPATopRight = 1,
    ddPACenter = 2,
    ddPABottomLeft = 3,
    ddPABottomRight = 4,
};

// One control of a report section: a label (a caption), a field (a query column bound by name, or a
// text the report's events set), a line between two points, or an image. Places are in twips from the
// section's top-left corner.
class ReportControl
{
public:
    enum Kind { Label, Field, Line, Image };
    // What a field sums up: nothing, or the report's page count, filled in once every page is laid out.
    enum Summary { NoSummary, PageCount };

    ReportControl(Kind kind, const QString& name);

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }

    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 270;
    bool Visible = true;
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft;

    // Label: the caption. Field: the text shown (from DataField at each record when bound).
    QString Caption;
    // Field: the query column it shows; empty for a field the events fill.
    QString DataField;
    Summary SummaryType = NoSummary;

    // Line: from (X1, Y1) to (X2, Y2).
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    // Line: width in points.
    double LineWeight = 1;

    // Image.
    QImage Picture;
    int SizeMode = ddSMClip;
    int PictureAlignment = ddPATopLeft;

    QRectF rect() const { return QRectF(Left, Top, Width, Height); }
    QLineF line() const { return QLineF(X1, Y1, X2, Y2); }

private:
    Kind m_kind;
    QString m_name;
};

// The font of a report control: family, size in points, bold.
QFont reportFont(const QString& family, double points, bool bold = false, int weight = -1);

// Where a picture of the given size (twips) lands in a control's box under its size mode and alignment,
// and the part of the box it may cover (the box itself).
QRectF picturePlacement(const QSizeF& picture, const QRectF& box, int sizeMode, int alignment);

// The picture's own size in twips, from the resolution it records (96 dots per inch when it has none).
QSizeF pictureSizeTwips(const QImage& picture);

} // namespace rolvek
