#include "labels/LabelDocument.h"

#include "common/RunLog.h"
#include "envelopes/BarCode.h"
#include "envelopes/PrintRoutines.h"
#include "platform/print/Printer.h"
#include "platform/RtError.h"

#include <QPageSize>

#include <algorithm>

namespace rolvek {

namespace {

constexpr float TenthsPerInch = 10;

// A page of the label's size, drawn from the label's corner whatever border the printer leaves. The
// printer's device and orientation as they were before the label are put back afterwards.
class LabelPage
{
public:
    LabelPage(double width, double height) : m_target(printer().target()), m_orientation(printer().Orientation())
    {
        PrinterTarget label = m_target;
        label.pageSize = QPageSize(QSizeF(width, height), QPageSize::Inch, "Label", QPageSize::ExactMatch);
        Printer& p = printer();
        p.setTarget(label);
        p.setOrientation(vbPRORPortrait);
        p.setScaleMode(vbTwips);
    }
    ~LabelPage()
    {
        Printer& p = printer();
        p.KillDoc();
        p.setTarget(m_target);
        p.setOrientation(m_orientation);
    }
    LabelPage(const LabelPage&) = delete;
    LabelPage& operator=(const LabelPage&) = delete;

private:
    PrinterTarget m_target;
    int m_orientation;
    PaperOrigin m_paper;
};

void drawPostnet(const QString& digits, float line, float column)
{
    const ZipScan scan = ScanZipDigits(digits);
    if (scan.tooMany || (scan.count != 5 && scan.count != 9))
        return;
    ZipDigitSlots code = scan.digits;
    DrawPostnetBars(PostnetBarsWithCheck(code), line, column);
}

} // namespace

bool LabelDocument::Open(const QString& path)
{
    QString why;
    m_template = LabelTemplate::read(path, &why);
    m_texts.clear();
    m_barcodes.clear();
    if (!m_template) {
        WriteLog("Label template not opened: " + path + ": " + why);
        return false;
    }
    m_texts.resize(m_template->texts.size());
    m_barcodes.resize(m_template->barcodes.size());
    return true;
}

short LabelDocument::GetTextIndex(const QString& name) const
{
    if (!m_template)
        return -1;
    for (qsizetype i = 0; i < m_template->texts.size(); ++i)
        if (m_template->texts[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return short(i);
    return -1;
}

void LabelDocument::SetText(short index, const QString& text)
{
    if (index >= 0 && index < m_texts.size())
        m_texts[index] = text;
}

void LabelDocument::SetBarcodeData(short index, const QString& digits)
{
    if (index >= 0 && index < m_barcodes.size())
        m_barcodes[index] = digits;
}

void LabelDocument::DoPrint(short /*options*/, const QString& copies)
{
    if (!m_template)
        throw RtError(Err::InvalidProcedureCall, "No label template is open");
    const int count = std::max(1, copies.trimmed().toInt());
    const LabelPage page(m_template->width, m_template->height);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            printer().NewPage();
        drawLabel();
    }
    printer().EndDoc();
}

void LabelDocument::drawLabel() const
{
    Printer& p = printer();
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        const LabelTemplate::Text& t = m_template->texts[i];
        p.setFontName(t.font);
        p.setFontSize(t.size);
        p.setFontBold(t.bold);
        p.setFontItalic(t.italic);
        SetPrintLine(float(t.y * TenthsPerInch));
        SetPrintColumn(float(t.x * TenthsPerInch));
        p.Print(m_texts[i]);
    }
    for (qsizetype i = 0; i < m_barcodes.size(); ++i) {
        const LabelTemplate::Barcode& b = m_template->barcodes[i];
        drawPostnet(m_barcodes[i], float(b.y * TenthsPerInch), float(b.x * TenthsPerInch));
    }
}

} // namespace rolvek
