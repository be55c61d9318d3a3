// The three lists printed through the toolkit's printing to the run's print queue, as to a printer of
// the system, and read back from the file the queue made of them; and a character no installed font
// has, printed the same way on every path.

#include "PdfReadBack.h"
#include "PrintQueue.h"
#include "ReportsFixture.h"

#include "platform/print/Printer.h"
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

// The list laid out and printed to the target.
void printList(short number, const QString& name, const PrinterTarget& target)
{
    std::shared_ptr<ActiveReport> report = prepareReport(number, name);
    QVERIFY(report && report->Run(false));
    printReport(*report, target);
}

// The bounds of the dark pixels of a page inside a box, in pixels; empty where there are none.
QRect inkBox(const QImage& page, const QRect& box)
{
    QRect ink;
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    for (int y = std::max(0, box.top()); y <= std::min(grey.height() - 1, box.bottom()); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = std::max(0, box.left()); x <= std::min(grey.width() - 1, box.right()); ++x)
            if (line[x] < 128)
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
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

    // Each list goes to the printer as a job of its own, and its paper shows what the list's PDF shows
    // (which copies out as stored), word by word at its place: the file the queue makes keeps the
    // drawing but not the text.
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
        const QString pdf = reportPdf(number, name, m_out.filePath(name + ".pdf"));
        const QString text = pdfText(pdf);
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + " missing from:\n" + text));
        for (const QString& s : left)
            QVERIFY2(!text.contains(s), qPrintable(s + " printed in:\n" + text));

        PrintQueue queue;
        printList(number, name, PrintQueue::target());
        QString why;
        const QString file = queue.nextOutput(&why);
        QVERIFY2(!file.isEmpty(), qPrintable(why));
        QCOMPARE(pdfPageCount(file), 1);
        QCOMPARE(pdfPageSize(file), QSizeF(612, 792));
        const QImage paper = pdfPageImage(file, Dpi);
        const QImage own = pdfPageImage(pdf, Dpi);
        const QList<PdfWord> words = pdfWords(pdf);
        QVERIFY(words.size() > 10);
        for (const PdfWord& w : words) {
            const QRect box(int(w.box.left() * Dpi / 72) - 4, int(w.box.top() * Dpi / 72) - 4,
                            int(w.box.width() * Dpi / 72) + 8, int(w.box.height() * Dpi / 72) + 8);
            const QRect expected = inkBox(own, box);
            const QRect found = inkBox(paper, box);
            const auto near = [](int a, int b) { return std::abs(a - b) <= 4; };
            QVERIFY2(!found.isEmpty() && near(found.left(), expected.left()) && near(found.right(), expected.right()) &&
                         near(found.top(), expected.top()) && near(found.bottom(), expected.bottom()),
                     qPrintable(QString("\"%1\": ink at %2,%3 %4x%5 on the paper, %6,%7 %8x%9 in the PDF")
                                    .arg(w.text)
                                    .arg(found.left())
                                    .arg(found.top())
                                    .arg(found.width())
                                    .arg(found.height())
                                    .arg(expected.left())
                                    .arg(expected.top())
                                    .arg(expected.width())
                                    .arg(expected.height())));
        }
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
            printList(ReportNumbers::AddressList, "Address List", PrintQueue::target());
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
        // The two names, each cut at its own ink: the same ink, the mark's included.
        const auto inkOf = [&page](const QRectF& points) {
            const QRect box(int(points.left() * Dpi / 72) - 6, int(points.top() * Dpi / 72) - 6,
                            int(points.width() * Dpi / 72) + 12, int(points.height() * Dpi / 72) + 12);
            return page.copy(inkBox(page, box)).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        };
        const QImage typed = inkOf(boxes[0]);
        const QImage marked = inkOf(boxes[1]);
        QVERIFY(!typed.isNull() && !marked.isNull());
        const int differ = differingPixels(typed, marked);
        QVERIFY2(differ <= typed.width() * typed.height() / 20,
                 qPrintable(QString("%1 of %2 px differ (%3x%4 against %5x%6)")
                                .arg(differ)
                                .arg(typed.width() * typed.height())
                                .arg(typed.width())
                                .arg(typed.height())
                                .arg(marked.width())
                                .arg(marked.height())));
    }
};

QTEST_MAIN(TestReportQueue)
#include "test_report_queue.moc"
