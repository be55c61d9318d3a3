/*
 * Checks a Printer by driving its properties and drawing calls, then reading back either its own
 * state or the finished output. Positions go in as twips or another scale mode. PDF pages come
 * back as words in points or as a raster of dark areas, image pages as pixels, and expected values
 * are converted to match. Output exists on disk only once EndDoc has run, so reading back always
 * follows it. Data functions feed rows to the slot of the same name, and tests that need a PDF
 * make a fresh printer with its own temporary folder.
 */
#include "PdfReadBack.h"
#include "TestSupport.h"

#include "platform/print/Printer.h"
#include "platform/settings/Registry.h"
#include "platform/RtError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// An inch is 1440 twips or 72 points, so a twip is a twentieth of a point: 1440 twips come back
// from the PDF as 72.
constexpr double PointsPerTwip = 1.0 / 20;

// A fresh printer drawing into a letter-size PDF in a temporary folder.
struct PdfPrinter
{
    // The order of these members matters: file is built from dir, so dir must come first. On
    // destruction the printer goes first and the folder last, while nothing uses it any more.
    QTemporaryDir dir;
    QString file = dir.filePath("out.pdf");
    Printer p;

    // Margins are in points (18 is a quarter inch). The resolution decides how long a device pixel
    // is, which the vbPixels scale mode and DrawWidth depend on.
    explicit PdfPrinter(QMarginsF margins = {}, int resolution = 1200)
    {
        PrinterTarget t = PrinterTarget::pdf(file, QPageSize(QPageSize::Letter), resolution);
        t.margins = margins;
        p.setTarget(t);
    }
};

using PrinterAction = std::function<void(Printer&, const QString&)>;

// Pixels at the given dpi of a length in twips.
int px(double twips, int dpi)
{
    // At 300 dpi, 4320 twips are 4320 * 300 / 1440 = 900 pixels.
    return qRound(twips * dpi / 1440.0);
}

} // namespace

class TestPrinter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scaleModesConvertToTwips_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("xTwips");
        QTest::addColumn<double>("yTwips");
        // clang-format off
        QTest::newRow("twips") << int(vbTwips) << 144.0 << 72.0 << 144.0 << 72.0;
        QTest::newRow("points") << int(vbPoints) << 72.0 << 36.0 << 1440.0 << 720.0;
        // Depends on the default resolution of PdfPrinter: at 1200 dpi, 600 pixels are half an
        // inch, 720 twips. Another default there needs other numbers here.
        QTest::newRow("pixels at 1200 dpi") << int(vbPixels) << 1200.0 << 600.0 << 1440.0 << 720.0;
        // The one unit that differs by axis: a character is 120 twips wide and 240 high, so 12
        // across and 6 down both make 1440.
        QTest::newRow("characters") << int(vbCharacters) << 12.0 << 6.0 << 1440.0 << 1440.0;
        QTest::newRow("inches") << int(vbInches) << 1.0 << 0.5 << 1440.0 << 720.0;
        QTest::newRow("millimetres") << int(vbMillimeters) << 25.4 << 12.7 << 1440.0 << 720.0;
        QTest::newRow("centimetres") << int(vbCentimeters) << 2.54 << 1.27 << 1440.0 << 720.0;
        // clang-format on
    }
    void scaleModesConvertToTwips()
    {
        QFETCH(int, mode);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, xTwips);
        QFETCH(double, yTwips);
        PdfPrinter pdf;
        // The place is set in the mode under test and read in twips, so the conversion happens in
        // the second setScaleMode. QCOMPARE compares doubles with a small relative tolerance,
        // which absorbs the rounding of 25.4 or 2.54.
        pdf.p.setScaleMode(mode);
        pdf.p.setCurrentX(x);
        pdf.p.setCurrentY(y);
        pdf.p.setScaleMode(vbTwips);
        QCOMPARE(pdf.p.CurrentX(), xTwips);
        QCOMPARE(pdf.p.CurrentY(), yTwips);
    }

    // A user scale spans the drawing area, which is the page less its margins.
    void userScaleSpansTheDrawingArea_data()
    {
        QTest::addColumn<double>("margin");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("areaWidth");
        QTest::addColumn<double>("areaHeight");
        // clang-format off
        QTest::newRow("portrait, no margins") << 0.0 << int(vbPRORPortrait) << 12240.0 << 15840.0;
        // 18 points are 360 twips, taken off both sides: 12240 - 720 = 11520 and 15840 - 720 =
        // 15120.
        QTest::newRow("portrait, quarter-inch margins") << 18.0 << int(vbPRORPortrait) << 11520.0 << 15120.0;
        QTest::newRow("landscape, quarter-inch margins") << 18.0 << int(vbPRORLandscape) << 15120.0 << 11520.0;
        // clang-format on
    }
    void userScaleSpansTheDrawingArea()
    {
        QFETCH(double, margin);
        QFETCH(int, orientation);
        QFETCH(double, areaWidth);
        QFETCH(double, areaHeight);
        PdfPrinter pdf(QMarginsF(margin, margin, margin, margin));
        Printer& p = pdf.p;
        p.setOrientation(orientation);
        QCOMPARE(p.ScaleWidth(), areaWidth);
        QCOMPARE(p.ScaleHeight(), areaHeight);
        // Giving the scale a height or width switches the mode to vbUser. 15192 matches no row's
        // area height, so a printer that went on counting twips vertically would fail below.
        p.setScaleHeight(15192);
        p.setScaleWidth(11520);
        QCOMPARE(p.ScaleMode(), int(vbUser));
        QCOMPARE(p.ScaleHeight(), 15192.0);
        // The right edge and the middle of the height in user units. Without margins in portrait,
        // 11520 units span 12240 twips, so CurrentX must read 12240 after the change to twips.
        p.setCurrentX(11520);
        p.setCurrentY(15192 / 2.0);
        p.setScaleMode(vbTwips);
        // The place stays where it was on paper when the unit changes.
        QCOMPARE(p.CurrentX(), areaWidth);
        QCOMPARE(p.CurrentY(), areaHeight / 2);
    }

    void printAdvancesAsTextLines()
    {
        PdfPrinter pdf;
        Printer& p = pdf.p;
        p.setFontName("Courier New");
        p.setFontSize(12);
        const double line = p.TextHeight();
        // A line must be taller than the 12-point font size, 240 twips, but below 1.4 times that,
        // 336.
        QVERIFY2(line > 12 * 20 && line < 12 * 20 * 1.4, qPrintable(QString::number(line)));
        p.setCurrentX(500);
        p.setCurrentY(1000);
        // Print without an advance ends the line: CurrentX returns to 0 and CurrentY moves down by
        // one line height.
        p.Print("Name");
        QCOMPARE(p.CurrentX(), 0.0);
        QCOMPARE(p.CurrentY(), 1000 + line);
        p.setCurrentX(300);
        p.Print("Street", PrintAdvance::SameLine);
        QCOMPARE(p.CurrentX(), 300 + p.TextWidth("Street"));
        QCOMPARE(p.CurrentY(), 1000 + line);
        // Two line ends, the one inside the text and the one Print adds, take CurrentY from 1000 +
        // line to 1000 + 3 * line.
        p.Print("City\nState");
        QCOMPARE(p.CurrentY(), 1000 + 3 * line);
        // A CR LF pair counts as one break, so the height is two lines, not three. The width of a
        // text with breaks is that of its widest line.
        QCOMPARE(p.TextHeight("two\r\nlines"), 2 * line);
        QCOMPARE(p.TextWidth("ab\nabcd"), p.TextWidth("abcd"));
        // Courier is fixed pitch: ten characters are ten times one, 7.2 points each at 12 points.
        QCOMPARE(qRound(p.TextWidth("MMMMMMMMMM")), 10 * qRound(p.TextWidth("M")));
        QVERIFY(qAbs(p.TextWidth("M") - 144) < 2);
        p.EndDoc();
    }

    // Poppler finds every text where it was printed: its left edge at CurrentX, its top at CurrentY.
    void textIsReadBackWhereItWasPrinted_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<double>("margin");
        // clang-format off
        QTest::newRow("Courier New 12") << "Courier New" << 12.0 << false << 0.0;
        QTest::newRow("Arial 10 bold") << "Arial" << 10.0 << true << 0.0;
        QTest::newRow("Times New Roman 24, half-inch margins") << "Times New Roman" << 24.0 << false << 36.0;
        // clang-format on
    }
    void textIsReadBackWhereItWasPrinted()
    {
        QFETCH(QString, font);
        QFETCH(double, size);
        QFETCH(bool, bold);
        QFETCH(double, margin);
        // Places are in twips from the margin corner. The texts run down the page and are single
        // words, so poppler's list can be matched to this one by index; a text with a space would
        // come back as more than one word.
        const QList<QPair<QPointF, QString>> texts = {
            {{1440, 1440}, "Alpha"}, {{4320, 2160}, "Bravo"}, {{720, 7200}, "Charlie"}, {{8640, 12960}, "Delta"}};
        PdfPrinter pdf(QMarginsF(margin, margin, margin, margin));
        pdf.p.setFontName(font);
        pdf.p.setFontSize(size);
        pdf.p.setFontBold(bold);
        for (const auto& [at, text] : texts) {
            pdf.p.setCurrentX(at.x());
            pdf.p.setCurrentY(at.y());
            // Print moves the place to the next line, so both coordinates are set anew for each
            // text.
            pdf.p.Print(text);
        }
        pdf.p.EndDoc();
        const QList<PdfWord> words = pdfWords(pdf.file);
        QCOMPARE(words.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            const QRectF box = words[i].box;
            QCOMPARE(words[i].text, texts[i].second);
            // The margin is already in points and is added to the converted place: 1440 twips with
            // a 36-point margin are expected at 36 + 72 = 108.
            QVERIFY2(qAbs(box.left() - (margin + texts[i].first.x() * PointsPerTwip)) < 1.5,
                     qPrintable(QString("left %1").arg(box.left())));
            // The tolerance grows with the font, 1.5 points at size 10 and 3.6 at size 24, because
            // the gap between the line's top and the word's box scales with the size.
            QVERIFY2(qAbs(box.top() - (margin + texts[i].first.y() * PointsPerTwip)) < size * 0.15,
                     qPrintable(QString("top %1").arg(box.top())));
        }
    }

    // An underlined font draws its rule under the whole text, as the toolkit's printing does.
    void underlinedTextHasItsRule_data()
    {
        QTest::addColumn<bool>("underline");
        QTest::newRow("underlined") << true;
        QTest::newRow("plain") << false;
    }
    void underlinedTextHasItsRule()
    {
        QFETCH(bool, underline);
        constexpr int dpi = 300;
        PdfPrinter pdf(QMarginsF(), 1200);
        Printer& p = pdf.p;
        p.setFontSize(20);
        p.setFontUnderline(underline);
        p.setCurrentX(1440);
        p.setCurrentY(1440);
        p.Print("mmmm");
        const double width = p.TextWidth("mmmm");
        p.EndDoc();
        // The rule joins the letters' ink into one area as wide as the text.
        int rules = 0;
        // Adds one for each area whose width is within 3 pixels of the text's. Without a rule the
        // letters stay separate and are far narrower, so the plain row counts none.
        for (const QRect& area : darkAreas(pdfPageImage(pdf.file, dpi)))
            rules += qAbs(area.width() - px(width, dpi)) <= 3;
        QCOMPARE(rules, underline ? 1 : 0);
    }

    // Lines and boxes land at their twips; DrawWidth is in pixels of the device.
    void linesAndBoxesLandAtTheirPlaces()
    {
        constexpr int dpi = 300;
        PdfPrinter pdf(QMarginsF(), 1200);
        Printer& p = pdf.p;
        p.setDrawWidth(24); // 24 pixels at 1200 dpi: 6 at 300
        p.Line(1440, 1440, 4320, 1440);
        // Line leaves the current place at its end point, as a following Print or Line would find
        // it.
        QCOMPARE(p.CurrentX(), 4320.0);
        QCOMPARE(p.CurrentY(), 1440.0);
        // Four pixels at 1200 dpi are a single one in the 300 dpi raster, so the box's outline
        // stays thin.
        p.setDrawWidth(4);
        p.Line(1440, 2880, 4320, 5760, Qt::black, LineKind::Box);
        p.Line(7200, 2880, 8640, 4320, Qt::black, LineKind::BoxFilled);
        p.EndDoc();
        // The checks below rely on the order of the areas: the line is highest, and of the two
        // shapes that start at 2880 twips the outlined box is further left. The outline counts as
        // one area because its sides join.
        const QList<QRect> areas = darkAreas(pdfPageImage(pdf.file, dpi));
        QCOMPARE(areas.size(), 3);
        const QRect line = areas[0];
        // QRect::right() is the last pixel inside, left + width - 1, so one is added before
        // comparing with the end of the line, 900.
        QVERIFY2(qAbs(line.left() - px(1440, dpi)) <= 1 && qAbs(line.right() + 1 - px(4320, dpi)) <= 1,
                 qPrintable(QString("%1..%2").arg(line.left()).arg(line.right())));
        QVERIFY2(qAbs(line.height() - 6) <= 1, qPrintable(QString::number(line.height())));
        QVERIFY(qAbs(line.center().y() - px(1440, dpi)) <= 1);
        const QRect box = areas[1];
        QVERIFY(qAbs(box.top() - px(2880, dpi)) <= 1 && qAbs(box.bottom() + 1 - px(5760, dpi)) <= 1);
        const QRect filled = areas[2];
        QVERIFY(qAbs(filled.left() - px(7200, dpi)) <= 1 && qAbs(filled.width() - px(1440, dpi)) <= 1);
        QVERIFY(qAbs(filled.height() - px(1440, dpi)) <= 1);
    }

    void pagesFollowTheOrientationSetBeforeThem()
    {
        PdfPrinter pdf;
        Printer& p = pdf.p;
        QCOMPARE(p.Page(), 0);
        // Set before any output, so it shapes page 1; the first Print is what opens the document
        // and takes Page from 0 to 1.
        p.setOrientation(vbPRORLandscape);
        p.Print("first");
        QCOMPARE(p.Page(), 1);
        // Page 1 is already begun and keeps its landscape size; the change shows from NewPage on,
        // as the sizes 792 x 612 and 612 x 792 confirm.
        p.setOrientation(vbPRORPortrait);
        // A place other than 0, so that the reset by NewPage can be seen.
        p.setCurrentX(700);
        p.NewPage();
        QCOMPARE(p.Page(), 2);
        QCOMPARE(p.CurrentX(), 0.0);
        QCOMPARE(p.CurrentY(), 0.0);
        p.Print("second");
        p.EndDoc();
        QCOMPARE(p.Page(), 0);
        QVERIFY(!p.documentOpen());
        QCOMPARE(pdfPageCount(pdf.file), 2);
        QCOMPARE(pdfPageSize(pdf.file, 1), QSizeF(792, 612));
        QCOMPARE(pdfPageSize(pdf.file, 2), QSizeF(612, 792));
        const QList<PdfWord> words = pdfWords(pdf.file);
        QCOMPARE(words.size(), 2);
        QCOMPARE(words[1].page, 2);
    }

    // An abandoned document leaves what was at its file name as it was.
    void killDocLeavesTheFileUntouched()
    {
        PdfPrinter pdf;
        QFile old(pdf.file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the user's earlier file");
        old.close();
        pdf.p.Print("never printed");
        pdf.p.KillDoc();
        QVERIFY(!pdf.p.documentOpen());
        // With the document killed there is nothing to end, so this call must not write over the
        // earlier file either.
        pdf.p.EndDoc();
        QCOMPARE(fileBytes(pdf.file), QByteArray("the user's earlier file"));
        QCOMPARE(QDir(pdf.dir.path()).entryList(QDir::Files), QStringList{"out.pdf"});
    }

    void endDocWithoutOutputWritesNothing()
    {
        PdfPrinter pdf;
        pdf.p.EndDoc();
        pdf.p.KillDoc();
        QVERIFY(!QFile::exists(pdf.file));
    }

    void failuresRaiseTheirErrors_data()
    {
        QTest::addColumn<PrinterAction>("action");
        QTest::addColumn<int>("error");
        using Action = PrinterAction;
        // clang-format off
        QTest::newRow("PDF in a missing folder") << Action([](Printer& p, const QString& dir) { p.setTarget(PrinterTarget::pdf(dir + "/no/such/folder/out.pdf")); p.Print("x"); }) << 75;
        // The action is run as a whole, so the row holds whether choosing the target or the first
        // drawing raises the error.
        QTest::newRow("printer that does not exist") << Action([](Printer& p, const QString&) { PrinterTarget t; t.deviceName = "No Such Printer"; p.setTarget(t); p.Line(0, 0, 100, 100); }) << int(Err::PrinterError);
        QTest::newRow("orientation 3") << Action([](Printer& p, const QString&) { p.setOrientation(3); }) << int(Err::InvalidPropertyValue);
        QTest::newRow("DrawWidth 0") << Action([](Printer& p, const QString&) { p.setDrawWidth(0); }) << int(Err::InvalidPropertyValue);
        QTest::newRow("ScaleWidth 0") << Action([](Printer& p, const QString&) { p.setScaleWidth(0); }) << int(Err::InvalidPropertyValue);
        QTest::newRow("FontSize 0") << Action([](Printer& p, const QString&) { p.setFontSize(0); }) << int(Err::InvalidPropertyValue);
        // clang-format on
    }
    void failuresRaiseTheirErrors()
    {
        QFETCH(PrinterAction, action);
        QFETCH(int, error);
        PdfPrinter pdf;
        // The printer starts with a usable PDF target, so the property rows can fail only for the
        // value they set. Whatever the failure, no document may be left open.
        QCOMPARE(rtErrorOf([&] { action(pdf.p, pdf.dir.path()); }), error);
        QVERIFY(!pdf.p.documentOpen());
    }

    void imagePagesHoldTheDrawing()
    {
        constexpr int dpi = 150;
        QTemporaryDir dir;
        Printer p;
        p.setTarget(PrinterTarget::image(dir.filePath("page.png"), QPageSize(QPageSize::Letter), dpi));
        p.Line(1440, 1440, 2880, 2880, Qt::black, LineKind::BoxFilled);
        p.NewPage();
        p.Line(2880, 2880, 4320, 4320, Qt::black, LineKind::BoxFilled);
        p.EndDoc();
        const QList<QImage> pages = p.pageImages();
        QCOMPARE(pages.size(), 2);
        // Letter at 150 dpi is 1275 x 1650 pixels.
        QCOMPARE(pages[0].size(), QSize(int(8.5 * dpi), 11 * dpi));
        // An inch is exactly 150 pixels here, so the filled box from 1 to 2 inches must match to
        // the pixel, with no tolerance.
        QCOMPARE(darkAreas(pages[0]), QList<QRect>{QRect(dpi, dpi, dpi, dpi)});
        // Page 1 keeps the given file name and page 2 gets "-2" before the extension.
        QCOMPARE(darkAreas(QImage(dir.filePath("page-2.png"))), QList<QRect>{QRect(2 * dpi, 2 * dpi, dpi, dpi)});
        QVERIFY(QFile::exists(dir.filePath("page.png")));
    }

    void namesOfTheTarget()
    {
        PdfPrinter pdf;
        QCOMPARE(pdf.p.DeviceName(), QString("PDF"));
        QCOMPARE(pdf.p.DriverName(), QString("PDF"));
        PrinterTarget named = PrinterTarget::pdf(pdf.file);
        // Names given in the target replace the default "PDF", though the output kind stays a PDF
        // file.
        named.deviceName = "Office Laser";
        named.driverName = "HPPCL5G";
        pdf.p.setTarget(named);
        QCOMPARE(pdf.p.DeviceName(), QString("Office Laser"));
        QCOMPARE(pdf.p.DriverName(), QString("HPPCL5G"));
    }

    void everyChangeOfTargetIsHeard()
    {
        PdfPrinter pdf;
        int heard = 0;
        const int id = Printer::addDeviceListener([&heard] { ++heard; });
        pdf.p.setTarget(PrinterTarget::pdf(pdf.file));
        // Setting a target and choosing a default each notify once, even though the file is the
        // same as before, which makes 2.
        pdf.p.chooseDefault(PrinterTarget::pdf(pdf.file));
        QCOMPARE(heard, 2);
        // From here chooseDefault must neither notify nor change the target, so the count stays 2
        // and the device name stays "PDF".
        pdf.p.setTrackDefault(false);
        PrinterTarget other = PrinterTarget::pdf(pdf.dir.filePath("other.pdf"));
        other.deviceName = "Other";
        pdf.p.chooseDefault(other);
        QCOMPARE(heard, 2);
        QCOMPARE(pdf.p.DeviceName(), QString("PDF"));
        Printer::removeDeviceListener(id);
        // setTarget still changes the target, but with the listener removed the count no longer
        // moves.
        pdf.p.setTarget(other);
        QCOMPARE(heard, 2);
    }

    // The PDF printer's border follows its setting; what is no sensible margin gives the default.
    void pdfPrinterMarginFollowsItsSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("inches");
        // clang-format off
        QTest::newRow("none")      << QString()       << DefaultPdfPrinterMargin;
        QTest::newRow("0.2")       << QString("0.2")  << 0.2;
        QTest::newRow("0")         << QString("0")    << 0.0;
        QTest::newRow("negative")  << QString("-0.1") << DefaultPdfPrinterMargin;
        QTest::newRow("too large") << QString("3")    << DefaultPdfPrinterMargin;
        QTest::newRow("no number") << QString("wide") << DefaultPdfPrinterMargin;
        // clang-format on
    }
    void pdfPrinterMarginFollowsItsSetting()
    {
        QFETCH(QString, setting);
        QFETCH(double, inches);
        if (setting.isNull())
            DeleteSetting({}, "PDF Printer", "Margin");
        else
            SaveSetting({}, "PDF Printer", "Margin", setting);
        // The setting is read while the target is made, so it can be deleted right after. Deleting
        // before the comparisons keeps a failing row from leaving its value to the next one.
        const PrinterTarget t = PrinterTarget::pdfPrinter("x.pdf");
        DeleteSetting({}, "PDF Printer", "Margin");
        QCOMPARE(t.kind, PrinterTarget::Pdf);
        QCOMPARE(t.pageSize.id(), QPageSize::Letter);
        // The setting is in inches and the target's margins are in points: 0.2 gives 14.4 on all
        // four sides.
        for (const double side : {t.margins.left(), t.margins.top(), t.margins.right(), t.margins.bottom()})
            QCOMPARE(side, inches * 72);
    }
};

QTEST_MAIN(TestPrinter)
#include "test_printer.moc"
