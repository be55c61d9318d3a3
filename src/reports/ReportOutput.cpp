#include "reports/ReportOutput.h"

#include "platform/RtError.h"
#include "platform/SafeFile.h"
#include "reports/ActiveReport.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <cmath>
#include <map>

namespace rolvek {

namespace {

constexpr int DiskFull = 61;
constexpr int PathFileAccessError = 75;
constexpr int CantShowNonModal = 401;
constexpr int PdfResolution = 1200;

// Text columns and lines of the text output, in twips: 12 characters to the inch, 270 twips a line.
constexpr double TwipsPerColumn = 120;
constexpr double TwipsPerTextLine = 270;

QPageLayout pageLayoutOf(const ActiveReport& report)
{
    return QPageLayout(report.PageSettings.PaperSize, report.PageSettings.Orientation, QMarginsF(0, 0, 0, 0));
}

// The device's own words where it has them, else what kind of failure it was.
QString failureText(const SafeFile& file)
{
    const QString text = file.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return "There is no room left on the device";
    case QFileDevice::OpenError:
        return "The file could not be created";
    case QFileDevice::PermissionsError:
        return "Permission denied";
    default:
        return "The file could not be written in full";
    }
}

RtError fileError(const SafeFile& file, const QString& fileName)
{
    const int number = file.error() == QFileDevice::ResourceError ? DiskFull : PathFileAccessError;
    return RtError(number, fileName + ": " + failureText(file));
}

void openForWriting(SafeFile& file, const QString& fileName)
{
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly))
        throw fileError(file, fileName);
}

// A write that failed on the way (a full disk) shows here; the old file stays as it was.
void commit(SafeFile& file, const QString& fileName)
{
    if (!file.commit())
        throw fileError(file, fileName);
}

// Draws every page of the report on a painter that is already drawing on a paged device.
void paintPages(const ActiveReport& report, QPainter& painter, QPagedPaintDevice& device)
{
    const double dpi = device.logicalDpiX();
    bool first = true;
    for (const ReportPage& page : report.pages()) {
        if (!first && !device.newPage())
            throw RtError(Err::PrinterError, "A page could not be added");
        first = false;
        renderReportPage(painter, page, dpi);
    }
}

void printToDevice(const ActiveReport& report, const PrinterTarget& target)
{
    QPrinter device(QPrinter::HighResolution);
    if (!target.deviceName.isEmpty())
        device.setPrinterName(target.deviceName);
    // Without a printer Qt falls back to writing a PDF nobody asked for: that is no printer.
    if (device.outputFormat() != QPrinter::NativeFormat)
        throw RtError(Err::PrinterError, "No printer is installed");
    if (!target.deviceName.isEmpty() && device.printerName() != target.deviceName)
        throw RtError(Err::PrinterError, "There is no printer named " + target.deviceName);
    device.setFullPage(true);
    device.setPageLayout(pageLayoutOf(report));
    device.setCopyCount(std::max(1, target.copies));
    device.setDocName(report.documentName);
    QPainter painter;
    if (!painter.begin(&device))
        throw RtError(Err::PrinterError, device.printerName() + " is not ready");
    paintPages(report, painter, device);
    painter.end();
}

void printToImages(const ActiveReport& report, const PrinterTarget& target)
{
    const QPageLayout layout = pageLayoutOf(report);
    int number = 0;
    for (const ReportPage& page : report.pages()) {
        QImage image(layout.fullRectPixels(target.resolution).size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(int(std::lround(target.resolution / 0.0254)));
        image.setDotsPerMeterY(image.dotsPerMeterX());
        QPainter painter(&image);
        renderReportPage(painter, page, target.resolution);
        painter.end();
        ++number;
        if (target.fileName.isEmpty())
            continue;
        const QFileInfo info(target.fileName);
        const QString name =
            number == 1 ? target.fileName
                        : info.path() + "/" + info.completeBaseName() + QString("-%1.").arg(number) + info.suffix();
        SafeFile file(name);
        const QByteArray format = info.suffix().isEmpty() ? QByteArray("PNG") : info.suffix().toLatin1();
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format.constData()) || !file.commit())
            throw fileError(file, name);
    }
}

// The lines of one page of text output.
class TextPage
{
public:
    void put(int line, int column, const QString& text)
    {
        QString& row = m_lines[line];
        column = std::max(column, 0);
        // A text never covers another: it moves on past what is there.
        if (row.size() > column && !row.mid(column, text.size()).trimmed().isEmpty())
            column = lastUsed(row) + 2;
        if (row.size() < column + text.size())
            row = row.leftJustified(column + text.size(), ' ');
        row.replace(column, text.size(), text);
    }
    void rule(int line, int from, int to)
    {
        QString& row = m_lines[line];
        if (row.size() < to)
            row = row.leftJustified(to, ' ');
        for (int i = std::max(from, 0); i < to; ++i)
            if (row[i] == ' ')
                row[i] = '_';
    }
    QString text() const
    {
        QStringList lines;
        int next = m_lines.empty() ? 0 : m_lines.begin()->first;
        for (const auto& [line, row] : m_lines) {
            for (; next < line; ++next)
                lines << QString();
            lines << (row.trimmed().isEmpty() ? QString() : QString(row).remove(trailingBlanks()));
            next = line + 1;
        }
        return lines.join('\n') + '\n';
    }

private:
    static int lastUsed(const QString& row)
    {
        int i = int(row.size()) - 1;
        while (i >= 0 && row[i] == ' ')
            --i;
        return i;
    }
    static const QRegularExpression& trailingBlanks()
    {
        static const QRegularExpression blanks(" +$");
        return blanks;
    }
    std::map<int, QString> m_lines;
};

int textColumn(const ReportDrawItem& item)
{
    const double width = item.text.size() * TwipsPerColumn;
    double left = item.rect.left();
    if (item.alignment & Qt::AlignRight)
        left = item.rect.right() - width;
    else if (item.alignment & Qt::AlignHCenter)
        left = item.rect.center().x() - width / 2;
    return int(std::lround(left / TwipsPerColumn));
}

QString pageText(const ReportPage& page)
{
    TextPage text;
    for (const ReportDrawItem& item : page.items) {
        if (item.kind == ReportDrawItem::Text)
            text.put(int(std::lround(item.rect.top() / TwipsPerTextLine)), textColumn(item), item.text);
        else if (item.kind == ReportDrawItem::Line && item.line.dy() == 0)
            text.rule(int(std::lround((item.line.y1() - TwipsPerTextLine / 2) / TwipsPerTextLine)),
                      int(std::lround(std::min(item.line.x1(), item.line.x2()) / TwipsPerColumn)),
                      int(std::lround(std::max(item.line.x1(), item.line.x2()) / TwipsPerColumn)));
    }
    return text.text();
}

} // namespace

void renderReportPage(QPainter& painter, const ReportPage& page, double dotsPerInch)
{
    const double scale = dotsPerInch / 1440.0;
    const auto device = [scale](const QRectF& twips) { return QRectF(twips.topLeft() * scale, twips.size() * scale); };
    painter.save();
    for (const ReportDrawItem& item : page.items) {
        switch (item.kind) {
        case ReportDrawItem::Text:
            painter.setFont(item.font);
            painter.setPen(Qt::black);
            painter.drawText(device(item.rect), int(item.alignment | Qt::AlignTop | Qt::TextSingleLine), item.text);
            break;
        case ReportDrawItem::Line: {
            // Flat ends: a rule covers exactly the distance the layout gives it.
            QPen pen(Qt::black, item.lineWeight * dotsPerInch / 72.0, Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QLineF(item.line.p1() * scale, item.line.p2() * scale));
            break;
        }
        case ReportDrawItem::Image:
            painter.save();
            painter.setClipRect(device(item.clip));
            painter.drawImage(device(item.rect), item.picture);
            painter.restore();
            break;
        }
    }
    painter.restore();
}

void printReport(const ActiveReport& report, const PrinterTarget& target)
{
    switch (target.kind) {
    case PrinterTarget::Pdf:
        exportReportPdf(report, target.fileName);
        break;
    case PrinterTarget::Image:
        printToImages(report, target);
        break;
    default:
        printToDevice(report, target);
        break;
    }
}

void exportReportPdf(const ActiveReport& report, const QString& fileName)
{
    SafeFile file(fileName);
    openForWriting(file, fileName);
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(PdfResolution);
        pdf.setPageLayout(pageLayoutOf(report));
        pdf.setCreator(QStringLiteral("rolvek"));
        pdf.setTitle(report.documentName);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            file.cancelWriting();
            throw RtError(PathFileAccessError, fileName + ": the PDF could not be started");
        }
        paintPages(report, painter, pdf);
        painter.end();
    }
    commit(file, fileName);
}

QString reportText(const ActiveReport& report)
{
    QStringList pages;
    for (const ReportPage& page : report.pages())
        pages << pageText(page);
    return pages.join('\f');
}

void exportReportText(const ActiveReport& report, const QString& fileName)
{
    SafeFile file(fileName);
    openForWriting(file, fileName);
    file.write(reportText(report).toUtf8());
    commit(file, fileName);
}

void showReportPreview(const std::shared_ptr<ActiveReport>& report, bool blocking, bool maximised)
{
    if (!blocking && QApplication::activeModalWidget())
        throw RtError(CantShowNonModal);
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setFullPage(true);
    printer->setPageLayout(pageLayoutOf(*report));
    printer->setDocName(report->documentName);
    auto* preview = new QPrintPreviewDialog(printer, QApplication::activeWindow());
    preview->setObjectName("ReportPreview");
    preview->setWindowTitle(report->documentName);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // The window holds the report and its printer until it closes.
    QObject::connect(preview, &QObject::destroyed, [report, printer] { delete printer; });
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, [report](QPrinter* device) {
        QPainter painter(device);
        try {
            paintPages(*report, painter, *device);
        } catch (const RtError&) {
            // The preview's own pages: what could be drawn stays shown.
        }
    });
    if (maximised)
        preview->setWindowState(preview->windowState() | Qt::WindowMaximized);
    if (blocking)
        preview->exec();
    else
        preview->show();
}

} // namespace rolvek
