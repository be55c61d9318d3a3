// The three lists printed through the toolkit's printing to the run's print queue, as to a printer of
// the system, and read back from the file the queue made of them; and a character no installed font
// has, printed the same way on every path.

#include "PdfReadBack.h"
#include "PrintQueue.h"
#include "ReportsFixture.h"

#include "platform/Printer.h"
#include "reports/ActiveReport.h"
#include "reports/ReportOutput.h"
#include "reports/modPrintReports.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace rolvek;
using namespace rolvek::test;

namespace {

constexpr int Dpi = 300;

PrinterTarget queuePrinter()
{
    PrinterTarget t;
    t.kind = PrinterTarget::Device;
    t.deviceName = PrintQueue::name();
    return t;
}

// The list laid out and printed to the target.
void printList(short number, const QString& name, const PrinterTarget& target)
{
    std::shared_ptr<ActiveReport> report = prepareReport(number, name);
    QVERIFY(report && report->Run(false));
    printReport(*report, target);
}

// The ink of a page inside a box given in points, as an image of its own.
QImage inkIn(const QImage& page, const QRectF& points)
{
    const QRect box(int(points.left() * Dpi / 72) - 2, int(points.top() * Dpi / 72) - 2,
                    int(points.width() * Dpi / 72) + 4, int(points.height() * Dpi / 72) + 4);
    return page.copy(box).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

int differingPixels(const QImage& a, const QImage& b)
{
    int differ = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            differ += a.pixelIndex(x, y) != b.pixelIndex(x, y);
    return differ + std::abs(a.width() * a.height() - b.width() * b.height());
}

} // namespace

class TestReportQueue : public QObject
{
    Q_OBJECT

    Seams m_seams;
    QTemporaryDir m_out;
    std::unique_ptr<ReportsFixture> m_fixture;

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(PrintQueue::useRunServer(&why), qPrintable(why));
    }
    void init() { m_fixture = std::make_unique<ReportsFixture>(); }
    void cleanup()
    {
        printer().setTarget(PrinterTarget());
        m_fixture.reset();
        QCOMPARE(m_seams.endCount(), 0);
    }

    // Each list goes to the printer as a job of its own, and the paper shows its rows as stored.
    void theListsPrintOnTheQueueAsStored_data()
    {
        QTest::addColumn<short>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("left");
        // clang-format off
        QTest::newRow("address list") << ReportNumbers::AddressList << "Address List" << QStringList{"Adams, Amy", "1 Elm", "Dale", "4 Ash"} << QStringList{"Brown"};
        QTest::newRow("phone list") << ReportNumbers::PhoneList << "Phone List" << QStringList{"Adams, Amy", "Brown, Bob", "555-0002"} << QStringList{"Dale"};
        QTest::newRow("Christmas list") << ReportNumbers::ChristmasList << "Christmas List" << QStringList{"Adams, Amy", "Brown, Bob"} << QStringList{"Dale"};
        // clang-format on
    }
    void theListsPrintOnTheQueueAsStored()
    {
        QFETCH(short, number);
        QFETCH(QString, name);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, left);
        m_fixture->addContact({{"LastName", "Adams"},
                               {"FirstName", "Amy"},
                               {"Street", "1 Elm"},
                               {"HomePhone", "555-0001"},
                               {"Codes", 1}});
        m_fixture->addContact({{"LastName", "Brown"}, {"FirstName", "Bob"}, {"HomePhone", "555-0002"}, {"Codes", 9}});
        m_fixture->addContact({{"LastName", "Dale"}, {"Street", "4 Ash"}, {"Codes", 4}});
        PrintQueue queue;
        printList(number, name, queuePrinter());
        QString why;
        const QString file = queue.nextOutput(&why);
        QVERIFY2(!file.isEmpty(), qPrintable(why));
        QCOMPARE(pdfPageCount(file), 1);
        QCOMPARE(pdfPageSize(file), QSizeF(612, 792));
        const QString text = pdfText(file);
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + " missing from:\n" + text));
        for (const QString& s : left)
            QVERIFY2(!text.contains(s), qPrintable(s + " printed in:\n" + text));
    }

    // A name with a character no installed font has prints it as the replacement mark, the same as a
    // name typed with the mark itself: in the PDF, on the printer's paper, and as the preview draws it.
    void aMissingCharacterPrintsAsTheReplacementMarkOnEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        // clang-format off
        QTest::newRow("PDF") << "pdf";
        QTest::newRow("the print queue") << "queue";
        QTest::newRow("the preview's drawing") << "image";
        // clang-format on
    }
    void aMissingCharacterPrintsAsTheReplacementMarkOnEveryPath()
    {
        QFETCH(QString, path);
        const QString missing = QString("Ux") + QChar(0x0378) + "x";
        const QString mark = QString("Ux") + QChar(0xFFFD) + "x";
        m_fixture->addContact({{"LastName", "AARON"}, {"FirstName", missing}, {"Street", "1 Elm"}});
        m_fixture->addContact({{"LastName", "ABBOT"}, {"FirstName", mark}, {"Street", "2 Elm"}});
        // Where the names stand, from the program's own PDF of the list.
        const QString pdf = reportPdf(ReportNumbers::AddressList, "Address List", m_out.filePath("list.pdf"));
        QRectF boxes[2];
        for (const PdfWord& w : pdfWords(pdf))
            if (w.text.startsWith("Ux"))
                boxes[w.text == mark ? 1 : 0] = w.box;
        QVERIFY2(!boxes[0].isEmpty() && !boxes[1].isEmpty(), qPrintable(pdfText(pdf)));
        QImage page;
        if (path == "pdf") {
            page = pdfPageImage(pdf, Dpi);
        } else if (path == "queue") {
            PrintQueue queue;
            printList(ReportNumbers::AddressList, "Address List", queuePrinter());
            QString why;
            const QString file = queue.nextOutput(&why);
            QVERIFY2(!file.isEmpty(), qPrintable(why));
            page = pdfPageImage(file, Dpi);
        } else {
            const QString png = m_out.filePath("list.png");
            printList(ReportNumbers::AddressList, "Address List",
                      PrinterTarget::image(png, QPageSize(QPageSize::Letter), Dpi));
            QVERIFY(page.load(png));
            page = page.convertToFormat(QImage::Format_Grayscale8);
        }
        // The two names side by side: the same ink, the mark's included.
        const QRectF wider = boxes[0].united(boxes[1].translated(0, boxes[0].top() - boxes[1].top()));
        const QImage typed = inkIn(page, QRectF(wider.left(), boxes[0].top(), wider.width(), boxes[0].height()));
        const QImage marked = inkIn(page, QRectF(wider.left(), boxes[1].top(), wider.width(), boxes[1].height()));
        const int differ = differingPixels(typed, marked);
        QVERIFY2(differ <= typed.width() * typed.height() / 50,
                 qPrintable(QString("%1 of %2 px differ").arg(differ).arg(typed.width() * typed.height())));
    }
};

QTEST_MAIN(TestReportQueue)
#include "test_report_queue.moc"
