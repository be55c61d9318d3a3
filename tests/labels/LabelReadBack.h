#pragma once

// What the label tests share: a program folder with the installed contacts database open as DataConn,
// and the POSTNET bars of a printed page read back and decoded.

#include "PdfReadBack.h"
#include "PrintQueue.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenDatabases.h"
#include "platform/print/Printer.h"
#include "platform/settings/Registry.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace rolvek::test {

// A fresh program folder as AppFolder, its contacts database open on DataConn.
class LabelProgramFolder
{
public:
    LabelProgramFolder()
    {
        program().AppFolder = m_folder.path();
        DataConn = Connection();
        DataConn.OpenLocal(m_folder.file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
    }
    ~LabelProgramFolder() { DataConn.Close(); }
    QString path() const { return m_folder.path(); }
    QString file(const QString& name) const { return m_folder.file(name); }

private:
    TempProgramFolder m_folder;
};

// The program's printer to a fresh PDF without margins, no document open.
inline void printToPdf(const QString& file, const QPageSize& size = QPageSize(QPageSize::Letter))
{
    printer().KillDoc();
    printer().setTarget(PrinterTarget::pdf(file, size, 1200));
    printer().setScaleMode(vbTwips);
    printer().setOrientation(vbPRORPortrait);
}

// The program's printer to the print dialog's PDF printer, which leaves the unprintable border of a
// printer: that many inches of it, or the setting's default for an empty text; no document open.
inline void printToPdfPrinter(const QString& file, const QString& border)
{
    if (border.isEmpty())
        DeleteSetting({}, "PDF Printer", "Margin");
    else
        SaveSetting({}, "PDF Printer", "Margin", border);
    printer().KillDoc();
    printer().setTarget(PrinterTarget::pdfPrinter(file));
    DeleteSetting({}, "PDF Printer", "Margin");
    printer().setScaleMode(vbTwips);
    printer().setOrientation(vbPRORPortrait);
}

// A label printer: a plain PDF ("none"), the run's print queue ("queue", which writes a file of its
// own), else the PDF printer with that border (printToPdfPrinter).
inline void printToLabelPrinter(const QString& file, const QString& border)
{
    if (border == "queue") {
        printer().KillDoc();
        printer().setTarget(PrintQueue::target());
        printer().setScaleMode(vbTwips);
        printer().setOrientation(vbPRORPortrait);
    } else if (border == "none") {
        printToPdf(file);
    } else {
        printToPdfPrinter(file, border);
    }
}

// The file a label printer wrote: the queue's next one, or the PDF named.
inline QString labelPrinterOutput(PrintQueue& queue, const QString& file, const QString& border)
{
    if (border != "queue")
        return file;
    QString why;
    const QString written = queue.nextOutput(&why);
    if (written.isEmpty())
        qWarning().noquote() << why;
    return written;
}

// A label of the 2 x 5 sheet of 4 x 2 in address labels, in inches from the paper's corner: the top
// row half an inch below the paper's top, the columns 5/32 in from its sides.
inline QRectF sheetLabelInches(int place)
{
    const double left = place % 2 == 1 ? 0.15625 : 8.5 - 0.15625 - 4;
    return QRectF(left, 0.5 + (place - 1) / 2 * 2, 4, 2);
}

// The dark areas of a page that are not wholly inside one label of the sheet, told for a failure
// message (the first few of them); empty when there are none.
inline QString areasOffTheLabels(const QList<QRect>& areas, int dpi)
{
    QStringList off;
    for (const QRect& a : areas) {
        bool inside = false;
        for (int place = 1; place <= 10 && !inside; ++place) {
            const QRectF label = sheetLabelInches(place);
            inside = QRectF(label.topLeft() * dpi, label.size() * dpi).contains(QRectF(a));
        }
        if (!inside)
            off << QString("%1 x %2 px at (%3, %4) in")
                       .arg(a.width())
                       .arg(a.height())
                       .arg(double(a.left()) / dpi, 0, 'f', 3)
                       .arg(double(a.top()) / dpi, 0, 'f', 3);
    }
    if (off.isEmpty())
        return {};
    return QString("%1 areas off their labels: ").arg(off.size()) + off.mid(0, 4).join("; ");
}

inline double pixelsOf(double twips, int dpi)
{
    return twips * dpi / 1440.0;
}

inline QRect pixelRect(const QRectF& twips, int dpi)
{
    return QRect(QPoint(int(pixelsOf(twips.left(), dpi)), int(pixelsOf(twips.top(), dpi))),
                 QPoint(int(pixelsOf(twips.right(), dpi)), int(pixelsOf(twips.bottom(), dpi))));
}

// Bars among a page's dark areas: taller than wide, inside a region given in twips.
inline QList<QRect> barsInside(const QList<QRect>& areas, const QRectF& twips, int dpi)
{
    QList<QRect> bars;
    for (const QRect& a : areasInside(areas, pixelRect(twips, dpi)))
        if (a.height() > a.width())
            bars << a;
    return bars;
}

// A ZIP's digits followed by its check digit, as the bars must spell them.
inline QString withCheckDigit(const QString& zip)
{
    QString digits;
    int sum = 0;
    for (const QChar c : zip)
        if (c.isDigit()) {
            digits += c;
            sum += c.digitValue();
        }
    return digits + QString::number((10 - sum % 10) % 10);
}

// The first word of a page with that text; an empty box when there is none.
inline QRectF wordBox(const QList<PdfWord>& words, const QString& text, int page = 1)
{
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text)
            return w.box;
    return {};
}

} // namespace rolvek::test
