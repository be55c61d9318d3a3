#include "reports/ReportOutput.h"

#include "platform/files/FileWriteError.h"
#include "platform/print/FontCoverage.h"
#include "platform/RtError.h"
#include "platform/files/SafeFile.h"
#include "reports/ActiveReport.h"
#include "platform/pdf/ReportPdfWriter.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <cmath>
#include <map>

namespace rolvek {

namespace {

constexpr int CantShowNonModal = 401;

// Text columns and lines of the text output, in twips: 12 characters to the inch, 270 twips a line.
constexpr double TwipsPerColumn = TextColumnTwips;
constexpr double TwipsPerTextLine = 270;

QPageLayout pageLayoutOf(const ActiveReport& report)
{
    return QPageLayout(report.PageSettings.PaperSize, report.PageSettings.Orientation, QMarginsF(0, 0, 0, 0));
}

void openForWriting(SafeFile& file, const QString& fileName)
{
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly))
        throw fileWriteError(file, fileName);
}

// A write that failed on the way (a full disk) shows here; the old file stays as it was.
void commit(SafeFile& file, const QString& fileName)
{
    if (!file.commit())
        throw fileWriteError(file, fileName);
}

// Draws every page of the report on a painter that is already drawing on a paged device.
void paintPages(ActiveReport& report, QPainter& painter, QPagedPaintDevice& device)
{
    const double dpi = device.logicalDpiX();
    bool first = true;
    report.renderPages([&](const ReportPage& page) {
        if (!first && !device.newPage())
            throw RtError(Err::PrinterError, "A page could not be added");
        first = false;
        renderReportPage(painter, page, dpi);
    });
}

void printToDevice(ActiveReport& report, const PrinterTarget& target)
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

void printToImages(ActiveReport& report, const PrinterTarget& target)
{
    const QPageLayout layout = pageLayoutOf(report);
    int number = 0;
    report.renderPages([&](const ReportPage& page) {
        QImage image(layout.fullRectPixels(target.resolution).size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(int(std::lround(target.resolution / 0.0254)));
        image.setDotsPerMeterY(image.dotsPerMeterX());
        QPainter painter(&image);
        renderReportPage(painter, page, target.resolution);
        painter.end();
        ++number;
        if (target.fileName.isEmpty())
            return;
        const QFileInfo info(target.fileName);
        const QString name =
            number == 1 ? target.fileName
                        : info.path() + "/" + info.completeBaseName() + QString("-%1.").arg(number) + info.suffix();
        SafeFile file(name);
        const QByteArray format = info.suffix().isEmpty() ? QByteArray("PNG") : info.suffix().toLatin1();
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format.constData()) || !file.commit())
            throw fileWriteError(file, name);
    });
}

// A text of a page in the grid of the text output: where it starts, and the columns of its box.
struct TextPiece
{
    int line = 0;
    int column = 0;
    QString text;
    int boxFrom = 0;
    int boxTo = 0;
    int end() const { return column + int(text.size()); }
};

// The characters of a text that the printed page shows: those whose middle lies inside the box.
QString printedPart(const ReportDrawItem& item)
{
    const std::vector<double> widths = ReportPdfWriter::characterWidthsTwips(item.font, item.text);
    double total = 0;
    for (const double w : widths)
        total += w;
    if (total <= item.rect.width() + 0.5)
        return item.text;
    double x = item.rect.left();
    if (item.alignment & Qt::AlignRight)
        x = item.rect.right() - total;
    else if (item.alignment & Qt::AlignHCenter)
        x = item.rect.center().x() - total / 2;
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < item.text.size(); ++i) {
        const double middle = x + widths[std::size_t(i)] / 2;
        if (middle >= item.rect.left() && middle <= item.rect.right()) {
            if (from < 0)
                from = i;
            to = i + 1;
        }
        x += widths[std::size_t(i)];
    }
    return from < 0 ? QString() : item.text.mid(from, to - from);
}

int textColumn(const ReportDrawItem& item, const QString& text)
{
    const double width = text.size() * TwipsPerColumn;
    double left = item.rect.left();
    if (item.alignment & Qt::AlignRight)
        left = item.rect.right() - width;
    else if (item.alignment & Qt::AlignHCenter)
        left = item.rect.center().x() - width / 2;
    return std::max(0, int(std::lround(left / TwipsPerColumn)));
}

// The lines of one page of text output. Each text keeps its own columns: what it takes inside its box
// is its own; beyond its box it goes on only over blank columns that no other text takes, with a
// blank left before the next text, and stops at the first that is not.
class TextPage
{
public:
    void add(TextPiece piece)
    {
        for (int c = std::max(piece.column, piece.boxFrom); c < std::min(piece.end(), piece.boxTo); ++c)
            m_taken[piece.line][c] = int(m_pieces.size());
        m_pieces.push_back(std::move(piece));
    }
    void rule(int line, int from, int to) { m_rules.push_back({line, from, to}); }

    QString text()
    {
        for (std::size_t i = 0; i < m_pieces.size(); ++i)
            put(int(i));
        for (const Rule& r : m_rules) {
            QString& row = m_lines[r.line];
            if (row.size() < r.to)
                row = row.leftJustified(r.to, ' ');
            for (int i = std::max(r.from, 0); i < r.to; ++i)
                if (row[i] == ' ')
                    row[i] = '_';
        }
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
    struct Rule
    {
        int line, from, to;
    };

    // True where a column beyond a text's own box is free for it.
    bool freeFor(int piece, int line, int column) const
    {
        const auto taken = m_taken.find(line);
        for (int c : {column, column + 1, column - 1}) {
            if (taken == m_taken.end())
                break;
            const auto owner = taken->second.find(c);
            if (owner != taken->second.end() && owner->second != piece)
                return false;
        }
        const auto row = m_lines.find(line);
        return row == m_lines.end() || column >= row->second.size() || row->second[column] == ' ';
    }

    void put(int index)
    {
        const TextPiece& p = m_pieces[std::size_t(index)];
        QString& row = m_lines[p.line];
        if (row.size() < p.end())
            row = row.leftJustified(p.end(), ' ');
        const auto write = [&](int c) { row[c] = p.text[c - p.column]; };
        const int inFrom = std::clamp(p.boxFrom, p.column, p.end());
        const int inTo = std::clamp(p.boxTo, inFrom, p.end());
        for (int c = inFrom; c < inTo; ++c)
            write(c);
        for (int c = inTo; c < p.end() && freeFor(index, p.line, c); ++c)
            write(c);
        for (int c = inFrom - 1; c >= p.column && freeFor(index, p.line, c); --c)
            write(c);
    }

    static const QRegularExpression& trailingBlanks()
    {
        static const QRegularExpression blanks(" +$");
        return blanks;
    }

    std::vector<TextPiece> m_pieces;
    std::map<int, std::map<int, int>> m_taken; // line, column: the text that takes it
    std::vector<Rule> m_rules;
    std::map<int, QString> m_lines;
};

// The text lines of a page, section by section: a section's texts and rules take lines counted from
// its own top, so a section that is not a whole number of lines high (the Christmas list's 360 twips)
// keeps a record's texts and its rules on one line, and never shares a line with the section before.
class SectionLines
{
public:
    int textLine(const ReportDrawItem& item)
    {
        return lineAt(item, std::lround((item.rect.top() - item.bandTop) / TwipsPerTextLine));
    }
    // A rule underlines the line it is the bottom of.
    int ruleLine(const ReportDrawItem& item)
    {
        const double down = (item.line.y1() - item.bandTop) / TwipsPerTextLine;
        return lineAt(item, std::max(0L, long(std::ceil(down - 1e-6)) - 1));
    }

private:
    int lineAt(const ReportDrawItem& item, long offset)
    {
        if (item.bandTop != m_top || m_first) {
            m_first = false;
            m_top = item.bandTop;
            m_base = std::max(int(std::lround(item.bandTop / TwipsPerTextLine)), m_next);
        }
        const int line = m_base + int(offset);
        m_next = std::max(m_next, line + 1);
        return line;
    }

    bool m_first = true;
    double m_top = 0;
    int m_base = 0;
    int m_next = 0;
};

QString pageText(const ReportPage& page)
{
    TextPage text;
    SectionLines lines;
    for (const ReportDrawItem& item : page.items) {
        if (item.kind == ReportDrawItem::Text) {
            TextPiece piece;
            piece.text = printedPart(item);
            piece.line = lines.textLine(item);
            piece.column = textColumn(item, piece.text);
            piece.boxFrom = int(std::lround(item.rect.left() / TwipsPerColumn));
            piece.boxTo = int(std::lround(item.rect.right() / TwipsPerColumn));
            text.add(std::move(piece));
        } else if (item.kind == ReportDrawItem::Line && item.line.dy() == 0) {
            text.rule(lines.ruleLine(item), int(std::lround(std::min(item.line.x1(), item.line.x2()) / TwipsPerColumn)),
                      int(std::lround(std::max(item.line.x1(), item.line.x2()) / TwipsPerColumn)));
        }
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
            // A character no installed font has prints as the replacement mark, as in the PDF.
            painter.drawText(device(item.rect), int(item.alignment | Qt::AlignTop | Qt::TextSingleLine),
                             printableText(item.text));
            break;
        case ReportDrawItem::Line: {
            // Flat ends: a rule covers exactly the distance the layout gives it.
            QPen pen(item.color, item.lineWeight * dotsPerInch / 72.0, Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QLineF(item.line.p1() * scale, item.line.p2() * scale));
            break;
        }
        case ReportDrawItem::Fill:
            painter.fillRect(device(item.rect), item.color);
            break;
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

void printReport(ActiveReport& report, const PrinterTarget& target)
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

void exportReportPdf(ActiveReport& report, const QString& fileName)
{
    SafeFile file(fileName);
    openForWriting(file, fileName);
    ReportPdfWriter pdf(file, report.PageSettings.paperTwips(), report.documentName);
    // One pass over the rows: the page count goes in at the end.
    const int pages = report.renderPagesCountedAtTheEnd([&pdf](const ReportPage& page) { pdf.addPage(page); });
    pdf.finish(formatPageNumber(pages));
    commit(file, fileName);
}

QString reportText(ActiveReport& report)
{
    QStringList pages;
    report.renderPages([&pages](const ReportPage& page) { pages << pageText(page); });
    return pages.join('\f');
}

void exportReportText(ActiveReport& report, const QString& fileName)
{
    SafeFile file(fileName);
    openForWriting(file, fileName);
    bool first = true;
    report.renderPages([&](const ReportPage& page) {
        if (!first)
            file.write("\f");
        first = false;
        file.write(pageText(page).toUtf8());
    });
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
