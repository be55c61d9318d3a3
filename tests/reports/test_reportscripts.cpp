// The lists' PDF files in every script a book holds, read back glyph by glyph: each name and street
// copies out as typed, its glyphs stand in the order ICU's bidi algorithm gives the whole text, and
// the preview draws the same line.

#include "PdfGlyphs.h"
#include "PdfReadBack.h"
#include "ReportsFixture.h"
#include "ScriptTexts.h"
#include "TestSupport.h"

#include "platform/pdf/ReportPage.h"
#include "reports/ActiveReport.h"
#include "reports/ReportOutput.h"
#include "reports/modPrintReports.h"
#include "reports/modReports.h"

#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// Where each list prints the name (and the address list the street under it), in points from the
// page's corner: the field's box with the 720-twip left margin, below the headings, above the footer.
struct ListPlace
{
    short number;
    const char* name;
    QRectF nameColumn;
    bool street;
};

const ListPlace TheLists[] = {{ReportNumbers::AddressList, "Address List", {108, 74, 180, 520}, true},
                              {ReportNumbers::PhoneList, "Phone List", {36, 93, 180, 500}, false},
                              {ReportNumbers::ChristmasList, "Christmas List", {328.5, 93, 184.5, 500}, false}};

constexpr int Dpi = 200;

// The columns of a strip of a page's picture that hold ink.
QList<bool> inkColumns(const QImage& page, const QRectF& strip)
{
    const auto px = [](double points) { return int(std::lround(points * Dpi / 72)); };
    QList<bool> columns;
    for (int x = px(strip.left()); x < px(strip.right()) && x < page.width(); ++x) {
        bool ink = false;
        for (int y = px(strip.top()); y < px(strip.bottom()) && y < page.height() && !ink; ++y)
            ink = qGray(page.pixel(x, y)) < 128;
        columns << ink;
    }
    return columns;
}

// How many columns hold ink in one picture with none near them in the other (the two writers place a
// glyph within a fraction of a point of each other), and how many hold ink in either.
std::pair<int, int> inkDifference(const QList<bool>& a, const QList<bool>& b)
{
    const auto near = [](const QList<bool>& columns, qsizetype i) {
        for (qsizetype k = std::max<qsizetype>(0, i - 2); k <= i + 2 && k < columns.size(); ++k)
            if (columns[k])
                return true;
        return false;
    };
    int differ = 0;
    int inked = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        differ += (a[i] && !near(b, i)) || (b[i] && !near(a, i));
        inked += a[i] || b[i];
    }
    return {differ, inked};
}

// The report's pages as the preview draws them, through the toolkit's painter, into a PDF file of the
// toolkit's own.
QString previewPdf(ActiveReport& report, const QString& file)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(report.PageSettings.PaperSize, report.PageSettings.Orientation, {}));
    QPainter painter(&writer);
    bool first = true;
    report.renderPages([&](const ReportPage& page) {
        if (!first)
            writer.newPage();
        first = false;
        renderReportPage(painter, page, 1200);
    });
    painter.end();
    return file;
}

} // namespace

class TestReportScripts : public QObject
{
    Q_OBJECT

    Seams m_seams;
    QTemporaryDir m_out;

private Q_SLOTS:
    void initTestCase() { QFont::insertSubstitution("Arial", "Liberation Sans"); }

    void everyScriptReadsBackAsTypedInReadingOrder_data() { addScriptTextRows(); }
    void everyScriptReadsBackAsTypedInReadingOrder()
    {
        QFETCH(ScriptText, typed);
        const QString& last = typed.last;
        const QString& first = typed.first;
        const QString& street = typed.street;
        const bool previewLetters = typed.toolkitReadsEveryLetter;
        ReportsFixture f;
        f.addContact(
            {{"LastName", last}, {"FirstName", first}, {"Street", street}, {"HomePhone", "555-0001"}, {"Codes", 1}});
        const QString name = last + ", " + first;
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '-');
        for (const ListPlace& list : TheLists) {
            const QString where = QString(list.name) + ": ";
            const QString pdf = reportPdf(list.number, list.name, m_out.filePath(tag + list.name + ".pdf"));
            const QString text = copiedText(pdf);
            QVERIFY2(copiesOut(text, name), qPrintable(where + text));
            if (list.street)
                QVERIFY2(copiesOut(text, street), qPrintable(where + text));

            const QList<PdfGlyph> glyphs = pdfGlyphs(pdf);
            const QList<QRectF> lines = glyphLines(glyphs, list.nameColumn);
            QVERIFY2(lines.size() >= (list.street ? 2 : 1), qPrintable(where + text));
            QCOMPARE(drawnLetters(glyphs, 1, lines[0]), bidiLetters(name));
            if (list.street)
                QCOMPARE(drawnLetters(glyphs, 1, lines[1]), bidiLetters(street));

            std::shared_ptr<ActiveReport> report = prepareReport(list.number, list.name);
            QVERIFY(report && report->Run(false));
            const QString previewFile = previewPdf(*report, m_out.filePath(tag + list.name + "-preview.pdf"));
            const QList<PdfGlyph> preview = pdfGlyphs(previewFile);
            const QImage printed = pdfPageImage(pdf, Dpi);
            const QImage previewed = pdfPageImage(previewFile, Dpi);
            for (int i = 0; i < (list.street ? 2 : 1); ++i) {
                if (previewLetters)
                    QCOMPARE(drawnLetters(preview, 1, lines[i]), drawnLetters(glyphs, 1, lines[i]));
                // The same ink: a letter drawn elsewhere moves whole glyphs' widths of it.
                const auto [differ, inked] =
                    inkDifference(inkColumns(printed, lines[i]), inkColumns(previewed, lines[i]));
                QVERIFY2(
                    inked > 20 && differ * 20 <= inked,
                    qPrintable(where +
                               QString("%1 of %2 columns of ink differ from the preview's").arg(differ).arg(inked)));
            }
        }
    }
};

QTEST_MAIN(TestReportScripts)
#include "test_reportscripts.moc"
