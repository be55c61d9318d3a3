#include "PdfReadBack.h"
#include "ReportsFixture.h"
#include "TestSupport.h"

#include "common/ProgramIdentity.h"
#include "platform/dialogs/MsgBox.h"
#include "reports/ActiveReport.h"
#include "reports/CompanyLogo.h"
#include "reports/modPrintReports.h"
#include "reports/modReports.h"
#include "reports/rptAddressList.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace rolvek;
using namespace rolvek::test;

namespace {

constexpr double PointsPerLine = 13.5; // 270 twips

// The words of a page on the line whose middle lies within a few points of y, left of x or from it.
QString lineAt(const QList<PdfWord>& words, int page, double y, double fromX = 0, double toX = 1e9)
{
    QList<PdfWord> line;
    for (const PdfWord& w : words)
        if (w.page == page && std::abs(w.box.center().y() - y) < 3 && w.box.left() >= fromX && w.box.left() < toX)
            line << w;
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
    QStringList texts;
    for (const PdfWord& w : line)
        texts << w.text;
    return texts.join(' ');
}

// The first word of that text, on any page.
PdfWord wordNamed(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return w;
    return {};
}

QStringList pagesOf(const QString& pdf)
{
    QStringList pages = pdfText(pdf).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A line of pdftotext's layout with its runs of blanks made single.
QString simplified(const QString& text)
{
    return text.simplified();
}

const QVariantMap allFourNumbers{{"LastName", "Aaron"},
                                 {"FirstName", "Full"},
                                 {"Street", "1 First Street"},
                                 {"City", "Springfield"},
                                 {"State", "IL"},
                                 {"Zip", "62701"},
                                 {"HomeAreaCode", "217"},
                                 {"HomePhone", "555-0001"},
                                 {"WorkAreaCode", "217"},
                                 {"WorkPhone", "555-0002"},
                                 {"WorkExtension", "42"},
                                 {"PagerAreaCode", "217"},
                                 {"PagerPhone", "555-0003"},
                                 {"CarPhoneAreaCode", "217"},
                                 {"CarPhone", "555-0004"}};

QVariantMap withName(QVariantMap columns)
{
    columns.insert("LastName", "Baker");
    columns.insert("FirstName", "Test");
    columns.insert("Street", "2 Second Street");
    return columns;
}

} // namespace

class TestReportLayouts : public QObject
{
    Q_OBJECT

    Seams m_seams;
    QTemporaryDir m_out;

    QString pdf(const QString& name) const { return m_out.filePath(name + ".pdf"); }

private Q_SLOTS:
    void init() { MsgBoxScript::clear(); }

    void addressListFillsPhoneSlotsFromTheTop_data()
    {
        QTest::addColumn<QVariantMap>("columns");
        QTest::addColumn<QStringList>("phoneSlots");
        // clang-format off
        QTest::newRow("mobile only") << withName({{"CarPhoneAreaCode", "217"}, {"CarPhone", "555-1000"}})
            << QStringList{"Mobile Phone: 217 555-1000", "", "", ""};
        QTest::newRow("home and pager") << withName({{"HomeAreaCode", "217"}, {"HomePhone", "555-1001"}, {"PagerAreaCode", "309"}, {"PagerPhone", "555-1002"}})
            << QStringList{"Home Phone: 217 555-1001", "Pager: 309 555-1002", "", ""};
        QTest::newRow("work with extension in slot 2") << withName({{"HomePhone", "555-1003"}, {"WorkAreaCode", "312"}, {"WorkPhone", "555-1004"}, {"WorkExtension", "1234"}})
            << QStringList{"Home Phone: 555-1003", "Work Phone: 312 555-1004 X1234", "", ""};
        QTest::newRow("extension without a work number") << withName({{"WorkExtension", "77"}, {"CarPhone", "555-1005"}})
            << QStringList{"Mobile Phone: 555-1005", "", "", ""};
        QTest::newRow("area code without a number") << withName({{"HomeAreaCode", "217"}, {"PagerPhone", "555-1006"}})
            << QStringList{"Pager: 555-1006", "", "", ""};
        QTest::newRow("no number at all") << withName({}) << QStringList{"", "", "", ""};
        // clang-format on
    }
    void addressListFillsPhoneSlotsFromTheTop()
    {
        QFETCH(QVariantMap, columns);
        QFETCH(QStringList, phoneSlots);
        ReportsFixture f;
        // The contact before has all four slots filled: none of them may show beside the next one.
        f.addContact(allFourNumbers);
        f.addContact(columns);
        const QString file = reportPdf(ReportNumbers::AddressList, "Address List", pdf(QTest::currentDataTag()));
        const QList<PdfWord> words = pdfWords(file);
        const PdfWord full = wordNamed(words, "Aaron,");
        QCOMPARE(lineAt(words, 1, full.box.center().y() + 1 * PointsPerLine, 300), "Work Phone: 217 555-0002 X42");
        const PdfWord name = wordNamed(words, "Baker,");
        QVERIFY(!name.text.isEmpty());
        QCOMPARE(lineAt(words, 1, name.box.center().y(), 0, 300), "Baker, Test");
        for (int slot = 0; slot < 4; ++slot)
            QCOMPARE(lineAt(words, 1, name.box.center().y() + slot * PointsPerLine, 300), phoneSlots[slot]);
    }

    void addressListShowsNameStreetAndCityLine()
    {
        ReportsFixture f;
        f.addContact({{"LastName", "Carter"},
                      {"FirstName", "Ann"},
                      {"Street", "12 Elm Street"},
                      {"City", "Peoria"},
                      {"State", "IL"},
                      {"Zip", "61602"}});
        // Parts missing: the rest stands ("Smith" alone, a city line without its ZIP code).
        f.addContact({{"LastName", "Smith"}, {"Street", "3 Oak Lane"}, {"City", "Normal"}, {"State", "IL"}});
        const QString file = reportPdf(ReportNumbers::AddressList, "Address List", pdf("names"));
        const QList<PdfWord> words = pdfWords(file);
        const double carter = wordNamed(words, "Carter,").box.center().y();
        QCOMPARE(lineAt(words, 1, carter + PointsPerLine, 0, 300), "12 Elm Street");
        QCOMPARE(lineAt(words, 1, carter + 2 * PointsPerLine, 0, 300), "Peoria, IL 61602");
        const double smith = wordNamed(words, "Smith").box.center().y();
        QCOMPARE(lineAt(words, 1, smith, 0, 300), "Smith");
        QCOMPARE(lineAt(words, 1, smith + 2 * PointsPerLine, 0, 300), "Normal, IL");
        // The name column starts an inch in from the left margin: 720 + 1440 twips.
        QVERIFY(std::abs(wordNamed(words, "Carter,").box.left() - 108) < 1.5);
    }

    void everyPageCountsThePages()
    {
        ReportsFixture f;
        f.addNumberedContacts(30);
        const QString file = reportPdf(ReportNumbers::AddressList, "Address List", pdf("three pages"));
        QCOMPARE(pdfPageCount(file), 3);
        const QStringList pages = pagesOf(file);
        QCOMPARE(pages.size(), 3);
        int listed = 0;
        for (int page = 1; page <= 3; ++page) {
            const QString text = simplified(pages[page - 1]);
            QVERIFY2(text.contains(QString("Page %1 of 3").arg(page)), qPrintable(text));
            QVERIFY(text.contains("Report - Address List"));
            QVERIFY(text.contains("Report Printed on " + QDate::currentDate().toString("MM/dd/yyyy")));
            // The title stands on the first page only.
            QCOMPARE(text.startsWith("Address List"), page == 1);
            listed += text.count("Main Street");
        }
        QCOMPARE(listed, 30);
        // No detail runs into the footer: the last contact of a page stands above its rule.
        const QList<PdfWord> words = pdfWords(file);
        for (const PdfWord& w : words)
            if (w.text == "Report")
                for (const PdfWord& other : words)
                    if (other.page == w.page && other.text == "Street")
                        QVERIFY(other.box.bottom() < w.box.top() - 9);
    }

    void phoneListHasColumnsUnderTheirHeadings()
    {
        ReportsFixture f;
        f.addContact({{"LastName", "Dunn"},
                      {"FirstName", "Dora"},
                      {"HomeAreaCode", "217"},
                      {"HomePhone", "555-2001"},
                      {"WorkAreaCode", "217"},
                      {"WorkPhone", "555-2002"},
                      {"WorkExtension", "9"},
                      {"PagerPhone", "555-2003"},
                      {"CarPhoneAreaCode", "309"},
                      {"CarPhone", "555-2004"}});
        // Listed for a fax number alone, with empty phone columns.
        f.addContact({{"LastName", "Faxon"}, {"FirstName", "Fay"}, {"FAXAreaCode", "217"}, {"FAXNumber", "555-2005"}});
        f.addContact({{"LastName", "Gone"}, {"FirstName", "Gil"}, {"HomePhone", "555-2006"}, {"IsInactive", -1}});
        const QString file = reportPdf(ReportNumbers::PhoneList, "Phone List", pdf("phone list"));
        const QList<PdfWord> words = pdfWords(file);
        const double headings = wordNamed(words, "NAME").box.center().y();
        QCOMPARE(lineAt(words, 1, headings), "NAME HOME PHONE WORK PHONE/EXT PAGER MOBILE");
        const double dunn = wordNamed(words, "Dunn,").box.center().y();
        QCOMPARE(lineAt(words, 1, dunn), "Dunn, Dora 217 555-2001 217 555-2002 X9 555-2003 309 555-2004");
        const auto column = [&](const QString& heading, const QString& value) {
            return std::abs(wordNamed(words, heading).box.left() - wordNamed(words, value).box.left()) < 1;
        };
        QVERIFY(column("HOME", "555-2001") || column("HOME", "217"));
        QVERIFY(column("PAGER", "555-2003"));
        QCOMPARE(lineAt(words, 1, wordNamed(words, "Faxon,").box.center().y()), "Faxon, Fay");
        QVERIFY(wordNamed(words, "Gone,").text.isEmpty());
        QVERIFY(wordNamed(words, "555-2005").text.isEmpty());
    }

    void christmasListShowsCodesLinesAndLegend()
    {
        ReportsFixture f;
        f.addContact({{"LastName", "Ellis"}, {"FirstName", "Eve"}, {"Codes", 1}});
        f.addContact({{"LastName", "Ford"}, {"FirstName", "Fred"}, {"Codes", 9}});
        f.addContact({{"LastName", "Grant"}, {"FirstName", "Gus"}, {"Codes", 2}});
        f.addContact({{"LastName", "Hale"}, {"FirstName", "Hal"}, {"Codes", 9}, {"IsInactive", -1}});
        const QString file =
            reportPdf(ReportNumbers::ChristmasList, "Christmas List", pdf("christmas"), QDate(2011, 12, 31));
        const QString text = simplified(pagesOf(file).value(0));
        QVERIFY2(text.startsWith("2011 Christmas List"), qPrintable(text));
        QVERIFY(text.contains("Code Received Sent Name"));
        QVERIFY(text.contains("1 Ellis, Eve"));
        QVERIFY(text.contains("9 Ford, Fred"));
        QVERIFY(!text.contains("Grant"));
        QVERIFY(!text.contains("Hale"));
        for (const char* legend : {"S = Signature Only", "N = Note", "L = Letter", "P = Photograph", "G = Gift"})
            QVERIFY2(text.contains(legend), legend);
        QVERIFY(text.contains("Page 1 of 1"));
        // The lines to write on: under "Received" from 1260 to 2250 twips, under "Sent" from 3510.
        const QImage page = pdfPageImage(file, 144);
        const double y = wordNamed(pdfWords(file), "Ellis,").box.top() / 72 * 144;
        QList<QRect> lines;
        for (const QRect& area : areasInside(darkAreas(page), QRect(0, int(y), 800, 30)))
            if (area.height() <= 3 && area.width() > 50)
                lines << area;
        QCOMPARE(lines.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const double left = (720 + (i == 0 ? 1260 : 3510)) / 10.0;
            QVERIFY2(std::abs(lines[i].left() - left) <= 1, qPrintable(QString("%1 %2 %3 %4")
                                                                           .arg(lines[i].left())
                                                                           .arg(lines[i].top())
                                                                           .arg(lines[i].width())
                                                                           .arg(lines[i].height())));
            QVERIFY(std::abs(lines[i].width() - 99) <= 2);
        }
    }

    void logoSitsFittedAtTheTopLeft_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("expected");
        // The box is 990 x 720 twips: 99 x 72 pixels at 144 dots per inch.
        // clang-format off
        QTest::newRow("four times as wide") << QStringList{"CompanyLogo.GIF"} << QSize(400, 100) << QSize(99, 25);
        QTest::newRow("tall") << QStringList{"CompanyLogo.BMP"} << QSize(100, 400) << QSize(18, 72);
        QTest::newRow("GIF before JPG") << QStringList{"CompanyLogo.GIF", "CompanyLogo.JPG"} << QSize(400, 100) << QSize(99, 25);
        QTest::newRow("BMP before JPG") << QStringList{"CompanyLogo.JPG", "CompanyLogo.BMP"} << QSize(400, 100) << QSize(99, 25);
        // clang-format on
    }
    void logoSitsFittedAtTheTopLeft()
    {
        QFETCH(QStringList, files);
        QFETCH(QSize, pixels);
        QFETCH(QSize, expected);
        ReportsFixture f;
        f.addNumberedContacts(1);
        // The file the list names first has the shape under test; any other is square.
        for (int i = 0; i < files.size(); ++i) {
            const bool chosen =
                files[i] == files.first() || (files[i].endsWith("BMP") && files.first().endsWith("JPG"));
            f.writePicture(files[i], chosen ? pixels.width() : 200, chosen ? pixels.height() : 200);
        }
        const QString file = reportPdf(ReportNumbers::AddressList, "Address List", pdf(QTest::currentDataTag()));
        const QImage page = pdfPageImage(file, 144);
        // The paper's top-left corner of the report header: 720 twips in, 360 down.
        const QList<QRect> logo = areasInside(darkAreas(page), QRect(60, 30, 130, 90));
        QCOMPARE(logo.size(), 1);
        QVERIFY2(std::abs(logo[0].left() - 72) <= 1 && std::abs(logo[0].top() - 36) <= 1,
                 qPrintable(QString("%1,%2").arg(logo[0].left()).arg(logo[0].top())));
        QVERIFY2(std::abs(logo[0].width() - expected.width()) <= 1 &&
                     std::abs(logo[0].height() - expected.height()) <= 1,
                 qPrintable(QString("%1x%2").arg(logo[0].width()).arg(logo[0].height())));
        // Over the left end of the title, which stays centred.
        QVERIFY(simplified(pagesOf(file).value(0)).startsWith("Address List"));
    }

    void withoutLogoTheHeaderCornerStaysBlank()
    {
        ReportsFixture f;
        f.addNumberedContacts(1);
        const QString file = reportPdf(ReportNumbers::AddressList, "Address List", pdf("no logo"));
        QVERIFY(areasInside(darkAreas(pdfPageImage(file, 144)), QRect(60, 30, 130, 90)).isEmpty());
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    void nothingToReport_data()
    {
        QTest::addColumn<short>("report");
        QTest::addColumn<QVariantMap>("only");
        // clang-format off
        QTest::newRow("address list, no street") << ReportNumbers::AddressList << QVariantMap{{"LastName", "A"}};
        QTest::newRow("phone list, no number") << ReportNumbers::PhoneList << QVariantMap{{"LastName", "A"}};
        QTest::newRow("christmas list, code 3") << ReportNumbers::ChristmasList << QVariantMap{{"LastName", "A"}, {"Codes", 3}};
        // clang-format on
    }
    void nothingToReport()
    {
        QFETCH(short, report);
        QFETCH(QVariantMap, only);
        ReportsFixture f;
        f.addContact(only);
        f.writePicture("CompanyLogo.GIF", 10, 10);
        std::shared_ptr<ActiveReport> r = prepareReport(report, "List");
        QVERIFY(!r->Run(false));
        QVERIFY(r->unloaded());
        QCOMPARE(r->pageCount(), 0);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("Nothing to report"));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.title, program().ProgramTitle);
        // Asked again, the report says nothing more.
        QVERIFY(!r->Run(false));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
    }

    void unreadableDataCountsAsNothingToReport()
    {
        ReportsFixture f;
        f.addNumberedContacts(2);
        std::shared_ptr<ActiveReport> r = prepareReport(ReportNumbers::AddressList, "List");
        r->DataControl1.Source = "SELECT * FROM NoSuchTable";
        QVERIFY(!r->Run(false));
        QCOMPARE(MsgBoxScript::last().text, QString("Nothing to report"));
    }

    void missingPictureSaysSoAndStaysHidden()
    {
        ReportsFixture f;
        rptAddressList report;
        ReportControl& image = report.controlNamed("imgCompanyLogo");
        LoadPictureToFit(f.file("Gone.GIF"), image, 0, 720, 990);
        QCOMPARE(MsgBoxScript::last().text, QString("Image was not found at the specified location.  The file may "
                                                    "have been renamed or moved.  Please select a new file name."));
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(MsgBoxScript::last().title, QString("Rolvek Address Book - Report Menu"));
        QVERIFY(!image.Visible);
        QVERIFY(image.Picture.isNull());
    }

    void pictureControlFitsItself_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRectF>("expected");
        // A box of 990 x 720 twips at (150, 300); the pictures are sized in twips at 96 dpi (15 a pixel).
        // clang-format off
        QTest::newRow("4:1, top-left") << QSize(400, 100) << 0 << QRectF(150, 300, 990, 247.5);
        QTest::newRow("4:1, bottom-right") << QSize(400, 100) << 1 << QRectF(150, 772.5, 990, 247.5);
        QTest::newRow("4:1, centred") << QSize(400, 100) << 2 << QRectF(150, 536.25, 990, 247.5);
        QTest::newRow("tall, top-left") << QSize(100, 400) << 0 << QRectF(150, 300, 180, 720);
        QTest::newRow("tall, centred") << QSize(100, 400) << 2 << QRectF(555, 300, 180, 720);
        QTest::newRow("box's own shape") << QSize(99, 72) << 0 << QRectF(150, 300, 990, 720);
        QTest::newRow("other alignment keeps the place") << QSize(400, 100) << 7 << QRectF(45, 60, 990, 247.5);
        // clang-format on
    }
    void pictureControlFitsItself()
    {
        QFETCH(QSize, pixels);
        QFETCH(int, alignment);
        QFETCH(QRectF, expected);
        const QRectF fitted =
            fitPictureToBox(QSizeF(pixels) * 15, 720, 990, alignment, QPointF(150, 300), QPointF(45, 60));
        QCOMPARE(fitted, expected);
    }
};

QTEST_MAIN(TestReportLayouts)
#include "test_reportlayouts.moc"
