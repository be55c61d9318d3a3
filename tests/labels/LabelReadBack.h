#pragma once

// What the label tests share: a program folder with the installed contacts database open as DataConn,
// and the POSTNET bars of a printed page read back and decoded.

#include "PdfReadBack.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenDatabases.h"
#include "platform/Printer.h"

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
