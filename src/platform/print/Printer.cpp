/*
 * Turns drawing calls in a caller's own units into pages on a printer, in a PDF file or as images.
 * Positions are held in twips; a call converts them to device pixels, and from there a painter
 * draws them, or, for a PDF, they go back to twips from the paper's corner and wait as page items
 * for the writer. The first drawing call opens the document, and EndDoc or KillDoc closes it.
 * Target and scale outlive a document, and changing the target first ends the one in progress.
 */
#include "platform/print/Printer.h"

#include "platform/files/FileWriteError.h"
#include "platform/print/FontCoverage.h"
#include "platform/pdf/ReportPage.h"
#include "platform/pdf/ReportPdfWriter.h"
#include "platform/settings/SettingKeys.h"
#include "platform/RtError.h"
#include "platform/files/SafeFile.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace rolvek {

namespace {

constexpr double TwipsPerPoint = 20.0;
constexpr double TwipsPerInchF = 1440.0;
constexpr double MetersPerInch = 0.0254;

struct Listeners
{
    // Ids count up from 1 and are not given out again after a removal, so an old id cannot remove
    // a newer listener.
    int next = 1;
    QList<std::pair<int, std::function<void()>>> list;
};

Listeners& listeners()
{
    // Made on first use, so a listener can be added during static initialization, whatever the
    // order of the source files.
    static Listeners l;
    return l;
}

[[noreturn]] void printerError(const QString& why)
{
    throw RtError(Err::PrinterError, RtError::standardErrorText(Err::PrinterError) + ": " + why);
}

void requireProperty(bool valid)
{
    if (!valid)
        throw RtError(Err::InvalidPropertyValue);
}

QPageLayout::Orientation qtOrientation(int orientation)
{
    return orientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QStringList textLines(const QString& text)
{
    // The pair comes first in the pattern so that "a\r\nb" splits into two lines, not three. An
    // empty text gives one empty line.
    static const QRegularExpression lineBreak("\r\n|\r|\n");
    return text.split(lineBreak);
}

void setImageResolution(QImage& image, int dpi)
{
    // An image keeps its resolution in whole dots per metre: 600 dpi is 600 / 0.0254 = 23622.05,
    // stored as 23622.
    const int dotsPerMeter = int(std::lround(dpi / MetersPerInch));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

// Fonts are measured on a device of the target's resolution, so that sizes in points come out
// the same as on the page.
QFontMetricsF metricsAt(const QFont& font, int dpi)
{
    QImage probe(1, 1, QImage::Format_Mono);
    setImageResolution(probe, dpi);
    return QFontMetricsF(font, &probe);
}

void paintLine(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& color, LineKind kind, int width)
{
    QPen pen(color);
    pen.setWidthF(width);
    // Flat ends: a line covers exactly the distance asked for, which the bar codes rely on.
    pen.setCapStyle(Qt::FlatCap);
    // Mitred joins keep the corners of a box square.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case LineKind::Line:
        painter.drawLine(from, to);
        break;
    case LineKind::Box:
        painter.drawRect(QRectF(from, to).normalized());
        break;
    case LineKind::BoxFilled:
        painter.fillRect(QRectF(from, to).normalized(), color);
        break;
    }
}

QString pageFileName(const QString& first, int index)
{
    // The first page keeps the name asked for and later ones are numbered from 2: "out/label.png"
    // is followed by "out/label-2.png". Only the last suffix is split off, so "a.b.png" gives
    // "a.b-2.png".
    if (index == 0)
        return first;
    const QFileInfo info(first);
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    return info.path() + "/" + info.completeBaseName() + "-" + QString::number(index + 1) + suffix;
}

} // namespace

PrinterTarget PrinterTarget::pdf(const QString& fileName, const QPageSize& size, int resolution)
{
    PrinterTarget t;
    t.kind = Pdf;
    t.fileName = fileName;
    t.pageSize = size;
    t.resolution = resolution;
    return t;
}

PrinterTarget PrinterTarget::pdfPrinter(const QString& fileName, const QPageSize& size)
{
    PrinterTarget t = pdf(fileName, size);
    // The setting is in inches and the layout takes points, 72 to the inch: 0.25 becomes 18.
    const double points = pdfPrinterMargin() * 72;
    t.margins = QMarginsF(points, points, points, points);
    return t;
}

double pdfPrinterMargin()
{
    return ReadSettingNumber({}, SettingKeys::PdfPrinterMargin);
}

QPageSize defaultPaper(const QString& printerName)
{
    const QPageSize own =
        printerName.isEmpty() ? QPageSize() : QPrinterInfo::printerInfo(printerName).defaultPageSize();
    // An empty name, or a printer that reports no valid default size, ends up with Letter.
    return own.isValid() ? own : QPageSize(QPageSize::Letter);
}

PrinterTarget PrinterTarget::image(const QString& fileName, const QPageSize& size, int resolution)
{
    PrinterTarget t = pdf(fileName, size, resolution);
    t.kind = Image;
    return t;
}

// One document in progress. A PDF file goes through the program's own writer, page by page, so its
// text copies out as it was typed in every script; the painter, declared last, draws the others and
// ends before its device goes.
struct Printer::Document
{
    // Members are destroyed from the last to the first, so the PDF writer goes before the file it
    // was given.
    std::unique_ptr<SafeFile> file;
    std::unique_ptr<ReportPdfWriter> pdf;
    ReportPage pdfPage;
    QImage image;
    QPainter painter;
};

Printer::Printer() : m_font("Arial")
{
    m_font.setPointSizeF(10);
}

Printer::~Printer() = default;

void Printer::setTarget(const PrinterTarget& target)
{
    // The old document has to end while m_target still describes it, since EndDoc picks its way of
    // closing by the target. If that throws, the old target stays.
    EndDoc();
    m_target = target;
    // Dropped so that the next call to device() builds a printer for the new target.
    m_device.reset();
    notifyDeviceListeners();
}

void Printer::chooseDefault(const PrinterTarget& target)
{
    // Applies only while m_trackDefault is set; otherwise the present target and its open document
    // are left alone.
    if (m_trackDefault)
        setTarget(target);
}

int Printer::addDeviceListener(std::function<void()> listener)
{
    Listeners& l = listeners();
    l.list.append({l.next, std::move(listener)});
    // Returns the id stored with the listener just above and moves on to the next one; the caller
    // needs it for removeDeviceListener.
    return l.next++;
}

void Printer::removeDeviceListener(int id)
{
    auto& list = listeners().list;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& entry) { return entry.first == id; }),
               list.end());
}

void Printer::notifyDeviceListeners()
{
    // A listener may add or remove listeners while it runs, which would upset a loop over the live
    // list. One removed during the round is therefore still called in that round.
    const auto copy = listeners().list;
    for (const auto& entry : copy)
        entry.second();
}

QPrinter& Printer::device() const
{
    // Built on first need and kept until the target changes, so measuring before anything is drawn
    // already creates the printer object.
    if (!m_device) {
        m_device = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!m_target.deviceName.isEmpty())
            m_device->setPrinterName(m_target.deviceName);
        // The toolkit's own fallback is A4; the program's envelopes, labels and postage are US.
        m_device->setPageSize(m_target.pageSize.isValid() ? m_target.pageSize : defaultPaper(m_device->printerName()));
        m_device->setCopyCount(std::max(1, m_target.copies));
    }
    return *m_device;
}

int Printer::resolution() const
{
    return m_target.kind == PrinterTarget::Device ? device().resolution() : m_target.resolution;
}

QPageLayout Printer::pageLayout() const
{
    if (m_target.kind == PrinterTarget::Device) {
        // The orientation is set on a copy. Measurements follow a new orientation at once, while
        // the printer itself is turned only when a document or a page starts.
        QPageLayout layout = device().pageLayout();
        layout.setOrientation(qtOrientation(m_orientation));
        return layout;
    }
    const QPageSize size = m_target.pageSize.isValid() ? m_target.pageSize : QPageSize(QPageSize::Letter);
    return QPageLayout(size, qtOrientation(m_orientation), m_target.margins, QPageLayout::Point);
}

QSizeF Printer::drawAreaTwips() const
{
    // A Letter page without margins is 612 by 792 points, so 12240 by 15840 twips.
    return pageLayout().paintRect(QPageLayout::Point).size() * TwipsPerPoint;
}

QPointF Printer::drawAreaOffsetTwips() const
{
    // Where the device puts the painter's origin: whole device pixels, not the border's exact points.
    return QPointF(pageLayout().paintRectPixels(resolution()).topLeft()) / deviceUnitsPerTwip();
}

double Printer::twipsPerUnitX() const
{
    switch (m_scaleMode) {
    case vbUser:
        // The user scale spreads the drawing area over the given number of units: 12240 twips over
        // a width of 100 makes 122.4 twips a unit. It follows the area, so a change of orientation
        // changes the unit. The setters refuse zero, which keeps this division sound.
        return drawAreaTwips().width() / m_userWidth;
    case vbPoints:
        return TwipsPerPoint;
    case vbPixels:
        // At 600 dpi a pixel is 2.4 twips.
        return TwipsPerInchF / resolution();
    case vbCharacters:
        // Character units differ by axis: 120 twips across is 12 to the inch, and 240 down, in
        // twipsPerUnitY, is 6 to the inch.
        return 120;
    case vbInches:
        return TwipsPerInchF;
    case vbMillimeters:
        return TwipsPerInchF / 25.4;
    case vbCentimeters:
        return TwipsPerInchF / 2.54;
    default:
        return 1;
    }
}

double Printer::twipsPerUnitY() const
{
    switch (m_scaleMode) {
    case vbUser:
        return drawAreaTwips().height() / m_userHeight;
    case vbCharacters:
        return 240;
    default:
        return twipsPerUnitX();
    }
}

double Printer::deviceUnitsPerTwip() const
{
    return resolution() / TwipsPerInchF;
}

void Printer::setOrigin(PrinterOrigin origin, const QPointF& inset)
{
    m_origin = origin;
    // The inset has a meaning only when counting from the paper, so it is cleared for the other
    // origin.
    m_inset = origin == PrinterOrigin::Paper ? inset : QPointF();
}

QPointF Printer::paperCornerTwips() const
{
    // The result is the paper's corner in the caller's coordinates. Counting from the paper, zero
    // lies the inset inside the corner; otherwise zero is the drawing area's corner and the paper
    // begins before it, at negative values.
    return m_origin == PrinterOrigin::Paper ? -m_inset : -drawAreaOffsetTwips();
}

QRectF Printer::drawAreaRectTwips() const
{
    return QRectF(paperCornerTwips() + drawAreaOffsetTwips(), drawAreaTwips());
}

QPointF Printer::toDevice(double xTwips, double yTwips) const
{
    // The painter starts at the drawing area's corner.
    return (QPointF(xTwips, yTwips) - paperCornerTwips() - drawAreaOffsetTwips()) * deviceUnitsPerTwip();
}

QPointF Printer::paperTwipsAt(const QPointF& device) const
{
    // Undoes the painter's shift, whichever origin is in use: with a border of 360 twips, pixel
    // 450 at 600 dpi is 1080 + 360 = 1440 twips from the paper's edge.
    return device / deviceUnitsPerTwip() + drawAreaOffsetTwips();
}

QSizeF Printer::paperTwips() const
{
    return pageLayout().fullRect(QPageLayout::Point).size() * TwipsPerPoint;
}

void Printer::addPdfText(ReportPage& page, const QPointF& baselineDevice, const QString& text) const
{
    // The font metrics below are in device pixels, so each is multiplied by twipsPerDevice before
    // it joins this point.
    const QPointF at = paperTwipsAt(baselineDevice);
    const QFontMetricsF metrics = metricsAt(m_font, resolution());
    const double twipsPerDevice = 1 / deviceUnitsPerTwip();
    ReportDrawItem item;
    item.kind = ReportDrawItem::Text;
    // The box reaches past the paper: the text is never cut, as a printer never cuts it.
    item.rect = QRectF(at.x(), at.y() - metrics.ascent() * twipsPerDevice, 1e7, metrics.height() * twipsPerDevice);
    item.baseline = at.y();
    item.text = text;
    item.font = m_font;
    page.items.push_back(item);
    // The toolkit's underline and strike-out, where the font asks for them.
    const double width = metrics.horizontalAdvance(text) * twipsPerDevice;
    // The distance is measured down from the baseline, which is why the strike-out passes a
    // negative one. Line weights are in points, hence the extra division by 20.
    const auto rule = [&](double below) {
        ReportDrawItem line;
        line.kind = ReportDrawItem::Line;
        line.line = QLineF(at.x(), at.y() + below, at.x() + width, at.y() + below);
        line.lineWeight = metrics.lineWidth() * twipsPerDevice / TwipsPerPoint;
        page.items.push_back(line);
    };
    if (m_font.underline())
        rule(metrics.underlinePos() * twipsPerDevice);
    if (m_font.strikeOut())
        rule(-metrics.strikeOutPos() * twipsPerDevice);
}

void Printer::addPdfLine(ReportPage& page, const QPointF& from, const QPointF& to, const QColor& color,
                         LineKind kind) const
{
    const QPointF a = paperTwipsAt(from);
    const QPointF b = paperTwipsAt(to);
    ReportDrawItem item;
    item.color = color;
    // The pen width is in device pixels and the weight in points: 5 pixels at 600 dpi make 0.6
    // points.
    item.lineWeight = m_drawWidth * 72.0 / resolution();
    if (kind == LineKind::BoxFilled) {
        item.kind = ReportDrawItem::Fill;
        item.rect = QRectF(a, b).normalized();
        page.items.push_back(item);
        return;
    }
    item.kind = ReportDrawItem::Line;
    if (kind == LineKind::Line) {
        item.line = QLineF(a, b);
        page.items.push_back(item);
        return;
    }
    // The top and bottom sides reach over the corners, which the flat ends of the sides leave open.
    const QRectF box = QRectF(a, b).normalized();
    // Half the line's thickness in twips; a weight of 0.6 points lengthens the top and bottom
    // sides by 6 twips at each end.
    const double half = item.lineWeight * TwipsPerPoint / 2;
    for (const QLineF& side : {QLineF(box.left() - half, box.top(), box.right() + half, box.top()),
                               QLineF(box.topRight(), box.bottomRight()),
                               QLineF(box.left() - half, box.bottom(), box.right() + half, box.bottom()),
                               QLineF(box.bottomLeft(), box.topLeft())}) {
        item.line = side;
        page.items.push_back(item);
    }
}

double Printer::CurrentX() const
{
    // Since the position is stored in twips, changing the scale gives it other numbers but does
    // not move it.
    return m_xTwips / twipsPerUnitX();
}

void Printer::setCurrentX(double x)
{
    m_xTwips = x * twipsPerUnitX();
}

double Printer::CurrentY() const
{
    return m_yTwips / twipsPerUnitY();
}

void Printer::setCurrentY(double y)
{
    m_yTwips = y * twipsPerUnitY();
}

void Printer::setScaleMode(int mode)
{
    requireProperty(mode >= vbUser && mode <= vbCentimeters);
    if (mode == vbUser && m_scaleMode != vbUser) {
        // The user scale starts as the scale that was in use.
        m_userWidth = ScaleWidth();
        m_userHeight = ScaleHeight();
    }
    // Changed last, because ScaleWidth and ScaleHeight above must still answer in the old mode.
    m_scaleMode = mode;
}

double Printer::ScaleWidth() const
{
    return m_scaleMode == vbUser ? m_userWidth : drawAreaTwips().width() / twipsPerUnitX();
}

void Printer::setScaleWidth(double width)
{
    setUserScale(m_userWidth, width);
}

void Printer::setUserScale(double& extent, double value)
{
    requireProperty(value != 0 && std::isfinite(value));
    // Must come before the assignment: on entering the user scale it fills both extents, and would
    // overwrite the new value. From inches on an 11 inch high area, setting the width to 100
    // leaves the height at 11.
    setScaleMode(vbUser);
    extent = value;
}

double Printer::ScaleHeight() const
{
    return m_scaleMode == vbUser ? m_userHeight : drawAreaTwips().height() / twipsPerUnitY();
}

void Printer::setScaleHeight(double height)
{
    setUserScale(m_userHeight, height);
}

void Printer::setFontName(const QString& name)
{
    m_font.setFamily(name);
}

void Printer::setFontSize(double points)
{
    // A NaN is refused too, since it fails both comparisons.
    requireProperty(points > 0 && points <= 2160);
    m_font.setPointSizeF(points);
}

void Printer::setFont(const QFont& font)
{
    m_font = font;
}

void Printer::setDrawWidth(int pixels)
{
    requireProperty(pixels >= 1);
    m_drawWidth = pixels;
}

void Printer::setOrientation(int orientation)
{
    requireProperty(orientation == vbPRORPortrait || orientation == vbPRORLandscape);
    m_orientation = orientation;
}

QString Printer::DeviceName() const
{
    if (!m_target.deviceName.isEmpty())
        return m_target.deviceName;
    switch (m_target.kind) {
    case PrinterTarget::Pdf:
        return "PDF";
    case PrinterTarget::Image:
        return "Image";
    default:
        return QPrinterInfo::defaultPrinterName();
    }
}

QString Printer::DriverName() const
{
    if (!m_target.driverName.isEmpty())
        return m_target.driverName;
    switch (m_target.kind) {
    case PrinterTarget::Pdf:
        return "PDF";
    case PrinterTarget::Image:
        return "Image";
    default:
        // Asks through DeviceName(), so a target without a device name reports the driver of the
        // default printer.
        return QPrinterInfo::printerInfo(DeviceName()).makeAndModel();
    }
}

Printer::Document& Printer::page()
{
    // Documents open lazily, so the errors of opening, such as an unwritable file or an absent
    // printer, come out of the first call that draws.
    if (!m_doc)
        beginDocument();
    return *m_doc;
}

void Printer::beginDocument()
{
    // Kept local until the start has succeeded. If something below throws for a PDF or a printer,
    // m_doc stays empty and the next drawing call tries afresh.
    auto doc = std::make_unique<Document>();
    switch (m_target.kind) {
    case PrinterTarget::Pdf: {
        doc->file = std::make_unique<SafeFile>(m_target.fileName);
        if (m_target.fileName.isEmpty() || !doc->file->open(QIODevice::WriteOnly))
            throw fileWriteError(*doc->file, m_target.fileName);
        // Paper size is fixed as the page starts; an orientation set later reaches the paper with
        // the next page.
        doc->pdfPage.paperTwips = paperTwips();
        doc->pdf = std::make_unique<ReportPdfWriter>(*doc->file, doc->pdfPage.paperTwips, QString());
        break;
    }
    case PrinterTarget::Image:
        // Pages of the last image document stay in memory until this point, where the next one
        // begins.
        m_images.clear();
        // startNextPage works on m_doc, so the document has to be in place before the call.
        m_doc = std::move(doc);
        startNextPage();
        m_page = 1;
        return;
    default: {
        QPrinter& dev = device();
        // Without a printer Qt falls back to writing a PDF nobody asked for: that is no printer.
        if (dev.outputFormat() != QPrinter::NativeFormat)
            printerError("no printer is installed");
        // The name is read back from the device, so that a job for one printer does not come out
        // on another.
        if (!m_target.deviceName.isEmpty() && dev.printerName() != m_target.deviceName)
            printerError("no printer named " + m_target.deviceName);
        // Set before the painter begins, since that is when the first page starts.
        dev.setPageOrientation(qtOrientation(m_orientation));
        if (!doc->painter.begin(&dev))
            printerError(dev.printerName() + " is not ready");
        break;
    }
    }
    m_doc = std::move(doc);
    m_page = 1;
}

// Ends the image page being drawn (if any) and starts a fresh white one.
void Printer::startNextPage()
{
    Document& doc = *m_doc;
    switch (m_target.kind) {
    case PrinterTarget::Pdf:
        // The page goes to the writer complete, and an empty one with the present paper size takes
        // its place.
        doc.pdf->addPage(doc.pdfPage);
        doc.pdfPage = {};
        doc.pdfPage.paperTwips = paperTwips();
        break;
    case PrinterTarget::Image: {
        // On the first page no painter is active yet, so this does nothing.
        finishImagePage();
        const QPageLayout layout = pageLayout();
        doc.image = QImage(layout.fullRectPixels(m_target.resolution).size(), QImage::Format_RGB32);
        doc.image.fill(Qt::white);
        // Set before the painter begins, because fonts sized in points are scaled by the image's
        // resolution.
        setImageResolution(doc.image, m_target.resolution);
        doc.painter.begin(&doc.image);
        // The image covers the whole paper while toDevice counts from the drawing area, so the
        // painter's origin is moved in by the border.
        doc.painter.translate(layout.paintRectPixels(m_target.resolution).topLeft());
        break;
    }
    default:
        device().setPageOrientation(qtOrientation(m_orientation));
        if (!device().newPage())
            printerError("cannot add a page");
        break;
    }
}

void Printer::finishImagePage()
{
    if (m_doc && m_doc->painter.isActive()) {
        // Painting has to end before the image is stored among the finished pages.
        m_doc->painter.end();
        m_images.append(m_doc->image);
    }
}

void Printer::saveImages() const
{
    // Without a file name the pages are only kept in m_images.
    if (m_target.fileName.isEmpty())
        return;
    for (int i = 0; i < m_images.size(); ++i) {
        // Each page is a file of its own, committed before the next is begun, so a failure on the
        // third page leaves the first two written.
        SafeFile file(pageFileName(m_target.fileName, i));
        if (!file.open(QIODevice::WriteOnly) || !m_images[i].save(&file, "PNG") || !file.commit())
            throw fileWriteError(file, file.fileName());
    }
}

double Printer::lineSpacingTwips() const
{
    return metricsAt(m_font, resolution()).lineSpacing() / deviceUnitsPerTwip();
}

double Printer::textWidthTwips(const QString& text) const
{
    return metricsAt(m_font, resolution()).horizontalAdvance(text) / deviceUnitsPerTwip();
}

void Printer::Print(const QString& text, PrintAdvance advance)
{
    Document& doc = page();
    if (!doc.pdf) {
        doc.painter.setFont(m_font);
        doc.painter.setPen(Qt::black);
    }
    // The current position is the top of the line, while text is placed by its baseline, one
    // ascent lower.
    const double ascent = metricsAt(m_font, resolution()).ascent();
    // A character no installed font has would print as nothing: it prints as the replacement mark.
    const QStringList lines = textLines(printableText(text));
    for (int i = 0; i < lines.size(); ++i) {
        const QPointF at = toDevice(m_xTwips, m_yTwips);
        if (doc.pdf)
            addPdfText(doc.pdfPage, QPointF(at.x(), at.y() + ascent), lines[i]);
        else
            doc.painter.drawText(QPointF(at.x(), at.y() + ascent), lines[i]);
        // A line break inside the text moves down whatever the advance says; the advance decides
        // only what follows the last line. Printing "a\nb" without NextLine leaves the position
        // right after the b. A new line starts at x = 0, not where the text began.
        if (i + 1 < lines.size() || advance == PrintAdvance::NextLine) {
            m_xTwips = 0;
            m_yTwips += lineSpacingTwips();
        } else {
            m_xTwips += textWidthTwips(lines[i]);
        }
    }
}

void Printer::Line(double x1, double y1, double x2, double y2, const QColor& color, LineKind kind)
{
    Document& doc = page();
    const QPointF from = toDevice(x1 * twipsPerUnitX(), y1 * twipsPerUnitY());
    const QPointF to = toDevice(x2 * twipsPerUnitX(), y2 * twipsPerUnitY());
    if (doc.pdf)
        addPdfLine(doc.pdfPage, from, to, color, kind);
    else
        paintLine(doc.painter, from, to, color, kind, m_drawWidth);
    // The position moves to the second point, so a following Print starts there.
    m_xTwips = x2 * twipsPerUnitX();
    m_yTwips = y2 * twipsPerUnitY();
}

void Printer::NewPage()
{
    // Opens the document if none is open, so NewPage as the very first call leaves a blank first
    // page and goes on with the second.
    page();
    startNextPage();
    // Counted only after the page has started, so a failure leaves the old number.
    ++m_page;
    m_xTwips = 0;
    m_yTwips = 0;
}

void Printer::resetDocumentState()
{
    m_xTwips = 0;
    m_yTwips = 0;
    // Zero stands for no open document; the first page is 1. Font, scale and orientation are kept.
    m_page = 0;
}

void Printer::EndDoc()
{
    if (!m_doc)
        return;
    // State is cleared, and below the document is taken out of m_doc, before anything is written.
    // If writing then throws, the printer is ready for a new document.
    resetDocumentState();
    if (m_target.kind == PrinterTarget::Image) {
        finishImagePage();
        m_doc.reset();
        saveImages();
        return;
    }
    const std::unique_ptr<Document> doc = std::move(m_doc);
    if (doc->pdf) {
        // The last page is still waiting here, since startNextPage hands over only the ones before
        // it.
        doc->pdf->addPage(doc->pdfPage);
        // A write that failed on the way (a full disk) leaves the file that was there.
        if (!doc->pdf->finish() || !doc->file->commit())
            throw fileWriteError(*doc->file, m_target.fileName);
        return;
    }
    // An unfinished document never takes the place of the file that was there.
    if (!doc->painter.end())
        printerError("the document could not be finished");
    if (doc->file && !doc->file->commit())
        throw fileWriteError(*doc->file, m_target.fileName);
}

void Printer::KillDoc()
{
    if (!m_doc)
        return;
    resetDocumentState();
    const std::unique_ptr<Document> doc = std::move(m_doc);
    // The job is aborted while the painter is still active; ending the painter first would finish
    // the job and send it.
    if (m_target.kind == PrinterTarget::Device)
        device().abort();
    doc->painter.end();
    // The writer works on the file, so it goes before the writing is cancelled.
    doc->pdf.reset();
    if (doc->file)
        doc->file->cancelWriting();
    if (m_target.kind == PrinterTarget::Image)
        m_images.clear();
}

double Printer::TextWidth(const QString& text) const
{
    double widest = 0;
    for (const QString& line : textLines(text))
        widest = std::max(widest, textWidthTwips(line));
    return widest / twipsPerUnitX();
}

double Printer::TextHeight(const QString& text) const
{
    // Lines are counted as Print splits them: an empty text is one line high, and a break at the
    // end adds a line.
    return textLines(text).size() * lineSpacingTwips() / twipsPerUnitY();
}

// Counts positions from the paper for as long as the object lives. The origin and inset in use
// before are remembered, so such scopes can be nested and an exception restores them too.
PaperOrigin::PaperOrigin(const QPointF& inset) : m_was(printer().Origin()), m_wasInset(printer().originInsetTwips())
{
    printer().setOrigin(PrinterOrigin::Paper, inset);
}

PaperOrigin::~PaperOrigin()
{
    printer().setOrigin(m_was, m_wasInset);
}

Printer& printer()
{
    // Never destroyed: the printer outlives the windows that print through it, up to the very end.
    static Printer* const thePrinter = new Printer;
    return *thePrinter;
}

} // namespace rolvek
