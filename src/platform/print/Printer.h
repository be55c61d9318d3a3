#pragma once

#include "platform/settings/SettingKeys.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;

namespace rolvek {

struct ReportPage;

// The units of the printer's coordinates (ScaleMode).
enum ScaleModeConstants : int {
    vbUser = 0,
    vbTwips = 1,
    vbPoints = 2,
    vbPixels = 3,
    vbCharacters = 4,
    vbInches = 5,
    vbMillimeters = 6,
    vbCentimeters = 7,
};

// The printer's own orientation codes.
enum PrinterOrientationConstants : int { vbPRORPortrait = 1, vbPRORLandscape = 2 };

// Where the printer's pages go: a printer of the system, a PDF file, or images.
struct PrinterTarget
{
    enum Kind { Device, Pdf, Image };
    Kind kind = Device;
    // Device: the system printer's name, empty for the system's default printer.
    // Pdf and Image: the name the program shows for this printer.
    QString deviceName;
    // Empty: the device's make and model, "PDF" or "Image".
    QString driverName;
    // Pdf: the file written. Image: the PNG file of page 1 (page n gets "-n" before the suffix);
    // empty keeps the pages in memory only.
    QString fileName;
    // An invalid size means the device's own paper (Device) or Letter (Pdf, Image).
    QPageSize pageSize;
    // Pdf and Image: the border, in points, that the drawing area leaves free.
    QMarginsF margins;
    // Pdf and Image: dots per inch.
    int resolution = 1200;
    int copies = 1;

    static PrinterTarget pdf(const QString& fileName, const QPageSize& size = QPageSize(QPageSize::Letter),
                             int resolution = 1200);
    // The PDF printer the print dialog offers: it stands in for a real printer, so its drawing area
    // starts where a typical printer's printable area does, the setting "PDF Printer"/"Margin" in
    // inches from every edge (pdfPrinterMargin).
    static PrinterTarget pdfPrinter(const QString& fileName, const QPageSize& size = QPageSize(QPageSize::Letter));
    static PrinterTarget image(const QString& fileName, const QPageSize& size = QPageSize(QPageSize::Letter),
                               int resolution = 300);
};

// The unprintable border of the PDF printer, in inches: the setting, or a typical laser printer's
// quarter inch.
double pdfPrinterMargin();
inline const double DefaultPdfPrinterMargin = QString(SettingKeys::PdfPrinterMargin.defaultValue).toDouble();

// The paper a printer takes when nothing else is asked for: its own default, else US Letter.
QPageSize defaultPaper(const QString& printerName);

// Where the printer's coordinates count from.
enum class PrinterOrigin {
    DrawArea, // the corner of the drawing area, inside the printer's unprintable border
    Paper,    // the paper's corner: the border is taken off, so marks meet the die cuts of a label sheet
};

// How Line draws: a line, a box, or a filled box.
enum class LineKind { Line, Box, BoxFilled };
// Whether Print moves to the next text line afterwards (VB's Print without or with a trailing ";").
enum class PrintAdvance { NextLine, SameLine };

// The program's printer: text, lines and boxes placed in twips (or a scale of the caller's), drawn on
// a printer or into images through QPainter, and into a PDF file by the program's PDF writer, where
// every script copies out as typed. A document starts with the first output and ends with EndDoc.
// Failures of the device raise RtError 482 (printer error); a PDF or picture file that cannot be
// written raises the file's own error (fileWriteError), which names the file.
class Printer
{
public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The target; a document in progress is ended first. Every change tells the device listeners.
    void setTarget(const PrinterTarget& target);
    const PrinterTarget& target() const { return m_target; }
    // The printer chosen in the printer dialog: becomes the target while TrackDefault is on.
    void chooseDefault(const PrinterTarget& target);
    // Called after every change of target, by any printer object (kept apart from the object so that a
    // module can listen before the program has a printer).
    static int addDeviceListener(std::function<void()> listener);
    static void removeDeviceListener(int id);
    // The pages of the last document drawn to an Image target.
    QList<QImage> pageImages() const { return m_images; }
    // Dots per inch of the target.
    int resolution() const;
    // Whether a document has been started and not yet ended.
    bool documentOpen() const { return bool(m_doc); }
    // The drawing area of the page in twips.
    QSizeF drawAreaTwips() const;
    // The drawing area's corner from the paper's, in twips: the printer's unprintable border.
    QPointF drawAreaOffsetTwips() const;
    // Where (0, 0) lies; the drawing area's corner unless set otherwise. From the paper's corner,
    // (0, 0) may stand `inset` twips inside it.
    PrinterOrigin Origin() const { return m_origin; }
    QPointF originInsetTwips() const { return m_inset; }
    void setOrigin(PrinterOrigin origin, const QPointF& inset = {});
    // The paper's top-left corner and the drawing area, in twips from (0, 0).
    QPointF paperCornerTwips() const;
    QRectF drawAreaRectTwips() const;

    double CurrentX() const;
    void setCurrentX(double x);
    double CurrentY() const;
    void setCurrentY(double y);

    int ScaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode);
    double ScaleWidth() const;
    void setScaleWidth(double width);
    double ScaleHeight() const;
    void setScaleHeight(double height);

    QString FontName() const { return m_font.family(); }
    void setFontName(const QString& name);
    double FontSize() const { return m_font.pointSizeF(); }
    void setFontSize(double points);
    bool FontBold() const { return m_font.bold(); }
    void setFontBold(bool on) { m_font.setBold(on); }
    bool FontItalic() const { return m_font.italic(); }
    void setFontItalic(bool on) { m_font.setItalic(on); }
    bool FontUnderline() const { return m_font.underline(); }
    void setFontUnderline(bool on) { m_font.setUnderline(on); }
    bool FontStrikethru() const { return m_font.strikeOut(); }
    void setFontStrikethru(bool on) { m_font.setStrikeOut(on); }
    QFont Font() const { return m_font; }
    void setFont(const QFont& font);

    // Pen width of Line, in device pixels.
    int DrawWidth() const { return m_drawWidth; }
    void setDrawWidth(int pixels);

    int Orientation() const { return m_orientation; }
    // 1 portrait, 2 landscape; takes effect from the next page on.
    void setOrientation(int orientation);
    bool TrackDefault() const { return m_trackDefault; }
    void setTrackDefault(bool on) { m_trackDefault = on; }
    QString DeviceName() const;
    QString DriverName() const;
    // The page being drawn, 0 when no document is open.
    int Page() const { return m_page; }

    // Prints text at the current position; each line break starts a new text line at the left edge.
    void Print(const QString& text = {}, PrintAdvance advance = PrintAdvance::NextLine);
    // Draws from (x1, y1) to (x2, y2) in the current scale; the current position becomes (x2, y2).
    void Line(double x1, double y1, double x2, double y2, const QColor& color = Qt::black,
              LineKind kind = LineKind::Line);
    void NewPage();
    void EndDoc();
    void KillDoc();
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text = {}) const;

private:
    struct Document;

    QPageLayout pageLayout() const;
    QPrinter& device() const;
    double twipsPerUnitX() const;
    double twipsPerUnitY() const;
    double deviceUnitsPerTwip() const;
    void setUserScale(double& extent, double value);
    QPointF toDevice(double xTwips, double yTwips) const;
    // A point of the painter's, in twips from the paper's corner, and the paper of the next page.
    QPointF paperTwipsAt(const QPointF& device) const;
    QSizeF paperTwips() const;
    void addPdfText(ReportPage& page, const QPointF& baselineDevice, const QString& text) const;
    void addPdfLine(ReportPage& page, const QPointF& from, const QPointF& to, const QColor& color, LineKind kind) const;
    Document& page();
    void beginDocument();
    void startNextPage();
    void finishImagePage();
    void saveImages() const;
    void resetDocumentState();
    double lineSpacingTwips() const;
    double textWidthTwips(const QString& text) const;
    static void notifyDeviceListeners();

    PrinterTarget m_target;
    mutable std::unique_ptr<QPrinter> m_device;
    std::unique_ptr<Document> m_doc;
    QList<QImage> m_images;
    QFont m_font;
    double m_xTwips = 0;
    double m_yTwips = 0;
    int m_scaleMode = vbTwips;
    double m_userWidth = 0;
    double m_userHeight = 0;
    int m_drawWidth = 1;
    int m_orientation = vbPRORPortrait;
    bool m_trackDefault = true;
    int m_page = 0;
    PrinterOrigin m_origin = PrinterOrigin::DrawArea;
    QPointF m_inset;
};

// The printer the whole program prints through.
Printer& printer();

// While it lives, the program's printer counts from the paper's corner (or from `inset` twips inside
// it, right and down); afterwards from where it did.
class PaperOrigin
{
public:
    explicit PaperOrigin(const QPointF& inset = {});
    ~PaperOrigin();
    PaperOrigin(const PaperOrigin&) = delete;
    PaperOrigin& operator=(const PaperOrigin&) = delete;

private:
    PrinterOrigin m_was;
    QPointF m_wasInset;
};

} // namespace rolvek
