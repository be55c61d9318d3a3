/*
 * Checks the ZIP bar code and the FIM of an envelope, from the address text to the rendered page.
 * BuildZipBarCode turns address lines and positions into digits, flags and a bar string, which the
 * tests compare with hand-written patterns and with what zint encodes. The printing tests draw on
 * a PDF, render it and measure the bars found near the expected place. They share one printer, so
 * usePdf has to run before anything is drawn, and EndDoc before the file is read back.
 */
#include "PdfReadBack.h"
#include "ScopedValue.h"
#include "TestSupport.h"

#include "common/Messages.h"
#include "envelopes/BarCode.h"
#include "envelopes/PrintRoutines.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// Pages are rendered at this resolution for measuring. One pixel is 1440 / 600 = 2.4 twips, so a
// tolerance of 1.5 pixels is 3.6 twips.
constexpr int Dpi = 600;
// Expected from ten digits on; a wrong count below ten gives CountText instead.
const QString TooManyText = "Invalid Zip Code Specified in address";
const QString CountText =
    "Invalid Zip Code Specified!\r\nIf present, zip code must be either\r\n5 or 9-digits in length\r\n";
// The order is bar code row and column, then FIM row and column. All four are above 0, so the
// address alone decides which codes are used.
const CodePositions Everywhere{30, 40, 2, 70};

// Bars written F (full) and h (half); blanks are ignored.
QString bars(const QString& readable)
{
    // Blanks only group the bars for the reader: "F hFFhh" gives six bars, the frame bar and the
    // digit 6.
    QString out;
    for (const QChar c : readable)
        if (c != ' ')
            out += c == 'F' ? FullBar : HalfBar;
    return out;
}

// Comparisons go through this form so that a failure prints legible patterns; a character that is
// neither bar shows up as '?'.
QString readable(const QString& barString)
{
    QString out;
    for (const QChar c : barString)
        out += c == FullBar ? 'F' : c == HalfBar ? 'h' : '?';
    return out;
}

// The rows of a zint dump as bits.
QList<QString> zintRows(const QStringList& args)
{
    QList<QString> rows;
    for (const QByteArray& line : runTool("zint", args + QStringList{"--dump"}).split('\n')) {
        QString bits;
        // Each character of the dump is a hexadecimal digit standing for four modules. The padding
        // keeps leading zeros: 3 is "11" in binary and must become "0011", or all later modules
        // would shift.
        for (const char c : line.trimmed())
            if (c != ' ')
                bits += QString::number(QByteArray(1, c).toInt(nullptr, 16), 2).rightJustified(4, '0');
        // Lines without digits, such as the piece after the last newline, add no row, so callers
        // can rely on the row count.
        if (!bits.isEmpty())
            rows.append(bits);
    }
    return rows;
}

// POSTNET as Debian's zint encodes it: the top row marks full bars, the bottom row every bar.
QString zintPostnet(const QString& zip)
{
    // zint gets the bare digits and adds the check digit itself, which makes its pattern an
    // independent check of ours.
    const QList<QString> rows = zintRows({"-b", "40", "-d", QString(zip).remove('-')});
    // Any other dump gives an empty pattern, which then fails the caller's comparison instead of
    // indexing a row that is not there.
    if (rows.size() != 2)
        return {};
    QString out;
    for (int i = 0; i < rows[1].size(); ++i)
        if (rows[1][i] == '1')
            out += rows[0][i] == '1' ? 'F' : 'h';
    return out;
}

// The bar places of zint's FIM, in sixteenths of an inch (its modules are thirty-seconds).
QList<int> zintFim(const QString& letter)
{
    const QList<QString> rows = zintRows({"-b", "49", "-d", letter});
    QList<int> places;
    // Two modules make a sixteenth, so a bar at module 14 is at place 7. Without a dump the list
    // stays empty.
    for (int i = 0; !rows.isEmpty() && i < rows[0].size(); ++i)
        if (rows[0][i] == '1')
            places << i / 2;
    return places;
}

// An inch has 1440 twips, so a tenth of an inch, 144 twips, is 60 pixels.
double pxOf(double twips)
{
    return twips * Dpi / 1440.0;
}

// Bars found on a page: tall dark areas, narrower than they are high, inside a region given in twips.
QList<QRect> barsIn(const QImage& page, const QRectF& twips)
{
    const QRect region(QPoint(int(pxOf(twips.left())), int(pxOf(twips.top()))),
                       QPoint(int(pxOf(twips.right())), int(pxOf(twips.bottom()))));
    QList<QRect> found;
    // A half bar is about 10 by 25 pixels and passes, while square or wide areas are dropped. Tall
    // letters would pass too, so the caller's region has to leave text out.
    for (const QRect& a : areasInside(darkAreas(page), region))
        if (a.height() > a.width())
            found << a;
    return found;
}

// Text for failure messages: width x height @ centre, top of each bar, in pixels.
QString centres(const QList<QRect>& found)
{
    QStringList out;
    for (const QRect& b : found)
        out << QString("%1x%2@%3,%4").arg(b.width()).arg(b.height()).arg(b.center().x()).arg(b.top());
    return out.join(' ');
}

AddressLines addressee(const QString& last, const QString& line4 = {}, const QString& line5 = {})
{
    return {QString(), "John Smith", "1200 Main Street", last, line4, line5};
}

} // namespace

class TestBarCode : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    // A member, so that the folder the environment variable names exists as long as the tests run.
    QTemporaryDir m_config;

    // The program's printer, to a fresh letter-size PDF of the given resolution and driver.
    QString usePdf(const QString& name, int resolution = 1200, const QString& driver = {},
                   const QPageSize& size = QPageSize(QPageSize::Letter))
    {
        const QString file = m_out.filePath(name + ".pdf");
        PrinterTarget t = PrinterTarget::pdf(file, size, resolution);
        t.driverName = driver;
        // A failed check leaves its test at once, possibly before EndDoc, so a document still open
        // is dropped before the target changes.
        printer().KillDoc();
        printer().setTarget(t);
        // The printer is shared, and other tests leave a scale of their own or landscape behind;
        // both are put back here.
        printer().setScaleMode(vbTwips);
        printer().setOrientation(vbPRORPortrait);
        return file;
    }

    // The window the routines under test show their boxes from.
    std::unique_ptr<test::WindowInUse> m_inUse;

private Q_SLOTS:
    void initTestCase()
    {
        // Printer line offsets are read from a settings store of this test's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // This title is expected again on the box for too many digits.
        m_inUse = std::make_unique<test::WindowInUse>("Address an Envelope");
    }

    void zipDigitRules_data()
    {
        QTest::addColumn<AddressLines>("lines");
        QTest::addColumn<QString>("zip");
        // The ten places of ZipDigits in one string, with '-' for an empty place: nine for the
        // ZIP, aligned to the right, and the tenth for the check digit.
        QTest::addColumn<QString>("filled");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("ZIP+4 on the last line") << addressee("Springfield IL 62704-1234") << "627041234" << "6270412341" << "";
        // 6+2+7+0+4 is 19, so the check digit is 1, which brings the sum to 20. The digits take
        // places 5 to 9 and leave 1 to 4 empty.
        QTest::newRow("five digits") << addressee("Springfield IL 62704") << "62704" << "----627041" << "";
        // The sum is already 10, so the check digit has to be 0 and not 10.
        QTest::newRow("digits summing to a multiple of 10") << addressee("Town ST 12340") << "12340" << "----123400" << "";
        QTest::newRow("ZIP+4 with a blank") << addressee("Springfield IL 62704 1234") << "627041234" << "6270412341" << "";
        QTest::newRow("digits between letters") << addressee("A1B2C3D4E5") << "12345" << "----123455" << "";
        // A line of blanks counts as empty, and the 5 of "Apt 5" on the line above the ZIP is not
        // counted.
        QTest::newRow("line 5 blank, line 4 holds the ZIP") << addressee("Apt 5", "Springfield IL 62704", "   ") << "62704" << "----627041" << "";
        QTest::newRow("only line 1 written") << AddressLines{"", "  Box 12345  ", "", " ", "", ""} << "12345" << "----123455" << "";
        // Without digits the check digit comes out 0; neither bars nor FIM are printed.
        QTest::newRow("no digits at all") << addressee("Springfield IL") << "" << "---------0" << "";
        // Arabic-Indic digits are digits to Unicode, but only 0 to 9 count for the ZIP.
        QTest::newRow("digits of another script") << addressee("Springfield \u0666\u0662\u0667\u0660\u0664") << "" << "---------0" << "";
        // All digits of the line count together: 5 and 62704 make six, which is neither 5 nor 9.
        QTest::newRow("Apt 5 on the ZIP line") << addressee("Apt 5, Springfield IL 62704") << "" << "" << CountText;
        QTest::newRow("a street number and a ZIP") << addressee("12 Elm Springfield 62704") << "" << "" << CountText;
        QTest::newRow("eight digits") << addressee("Springfield 62704123") << "" << "" << CountText;
        QTest::newRow("four digits") << addressee("Springfield 6270") << "" << "" << CountText;
        QTest::newRow("phone number and ZIP") << addressee("Springfield IL 62704 (217) 555-1234") << "" << "" << TooManyText;
        // The smallest count that gets the other message.
        QTest::newRow("ten digits") << addressee("1234567890") << "" << "" << TooManyText;
        // clang-format on
    }
    void zipDigitRules()
    {
        QFETCH(AddressLines, lines);
        QFETCH(QString, zip);
        QFETCH(QString, filled);
        QFETCH(QString, message);
        Seams seams;
        // The 0 asks for the bars as well; skipBarsReturnsTheDigitsOnly passes 1.
        const ZipBarCode code = BuildZipBarCode(0, lines, Everywhere);
        QCOMPARE(code.zip, zip);
        if (message.isEmpty()) {
            QVERIFY(MsgBoxScript::shown().isEmpty());
            QString held;
            for (int i = 1; i <= 10; ++i)
                held += code.ZipDigits[i].isEmpty() ? QString("-") : code.ZipDigits[i];
            QCOMPARE(held, filled);
            QCOMPARE(code.UseBarCode, !zip.isEmpty());
            // With every position set, the FIM still needs all nine digits.
            QCOMPARE(code.UseFIMCode, zip.size() == 9);
            return;
        }
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, message);
        // The two refusals differ in icon and title as well as in text.
        QCOMPARE(box.icon, message == TooManyText ? int(vbExclamation) : int(vbCritical));
        QCOMPARE(box.title, message == TooManyText ? QString("Address an Envelope") : QString("Dialer Program"));
        QCOMPARE(box.buttons, int(vbOKOnly));
        QVERIFY(!code.UseBarCode);
        QVERIFY(!code.UseFIMCode);
        QVERIFY(code.BarString.isEmpty());
        // After a refusal no check digit is left behind.
        QVERIFY(code.ZipDigits[10].isEmpty());
    }

    void barStringsOfTheExamples_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("62704-1234, check digit 1") << "Springfield IL 62704-1234" << bars("F hFFhh hhFhF FhhhF FFhhh hFhhF hhhFF hhFhF hhFFh hFhhF hhhFF F");
        // The five bars of a digit weigh 7, 4, 2, 1 and 0, and the two full ones add up to it: 6
        // is 4+2, hFFhh. Zero is the exception, written as 7+4, FFhhh. A full bar frames each end.
        QTest::newRow("62704, check digit 1") << "Springfield IL 62704" << bars("F hFFhh hhFhF FhhhF FFhhh hFhhF hhhFF F");
        QTest::newRow("12340, check digit 0") << "Town ST 12340" << bars("F hhhFF hhFhF hhFFh hFhhF FFhhh FFhhh F");
        // clang-format on
    }
    void barStringsOfTheExamples()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        Seams seams;
        const QString barString = BuildZipBarCode(0, addressee(line), Everywhere).BarString;
        QCOMPARE(readable(barString), readable(expected));
        // Every digit has two full bars, and the frame adds two.
        const int digits = (barString.size() - 2) / 5;
        // With nine ZIP digits there are (52 - 2) / 5 = 10 digits including the check digit, so 22
        // full bars; with five there are 6 digits and 14 full bars.
        QCOMPARE(int(barString.count(FullBar)), 2 + 2 * digits);
        QCOMPARE(barString.front(), FullBar);
        QCOMPARE(barString.back(), FullBar);
    }

    void barStringsEqualZints_data()
    {
        QTest::addColumn<QString>("zip");
        // The samples include leading zeros, which must survive as text, and sums that are
        // multiples of 10.
        for (const char* zip : {"62704", "62704-1234", "12345", "12345-6789", "00000", "99999", "20500-0003", "10001",
                                "90210-4321", "55555-5555", "02134"})
            QTest::newRow(zip) << zip;
    }
    void barStringsEqualZints()
    {
        QFETCH(QString, zip);
        Seams seams;
        const ZipBarCode code = BuildZipBarCode(0, addressee("Somewhere ST " + zip), Everywhere);
        QCOMPARE(code.zip, QString(zip).remove('-'));
        QCOMPARE(readable(code.BarString), zintPostnet(zip));
        // Two frame bars and five for each digit, check digit included: 2 + 5 * 10 = 52 or 2 + 5 *
        // 6 = 32.
        QCOMPARE(code.BarString.size(), code.zip.size() == 9 ? 52 : 32);
    }

    void positionsDecideTheFlags_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<CodePositions>("envelope");
        QTest::addColumn<bool>("useBarCode");
        QTest::addColumn<bool>("useFIMCode");
        const QString nine = "Springfield IL 62704-1234";
        const QString five = "Springfield IL 62704";
        // clang-format off
        QTest::newRow("nine digits, both placed") << nine << Everywhere << true << true;
        // A row or column of 0 or less switches off its own code and leaves the other one alone.
        QTest::newRow("bar code row 0") << nine << CodePositions{0, 40, 2, 70} << false << true;
        QTest::newRow("bar code column 0") << nine << CodePositions{30, 0, 2, 70} << false << true;
        QTest::newRow("a negative bar code row") << nine << CodePositions{-1, 40, 2, 70} << false << true;
        QTest::newRow("FIM row 0") << nine << CodePositions{30, 40, 0, 70} << true << false;
        QTest::newRow("FIM column 0") << nine << CodePositions{30, 40, 2, 0} << true << false;
        QTest::newRow("five digits never get the FIM") << five << Everywhere << true << false;
        QTest::newRow("no ZIP gets no FIM") << "Springfield IL" << Everywhere << false << false;
        QTest::newRow("nothing placed") << nine << CodePositions{} << false << false;
        // clang-format on
    }
    void positionsDecideTheFlags()
    {
        QFETCH(QString, line);
        QFETCH(CodePositions, envelope);
        QFETCH(bool, useBarCode);
        QFETCH(bool, useFIMCode);
        Seams seams;
        const ZipBarCode code = BuildZipBarCode(0, addressee(line), envelope);
        QCOMPARE(code.UseBarCode, useBarCode);
        QCOMPARE(code.UseFIMCode, useFIMCode);
    }

    void skipBarsReturnsTheDigitsOnly()
    {
        Seams seams;
        const ZipBarCode code = BuildZipBarCode(1, addressee("Springfield IL 62704-1234"), Everywhere);
        QCOMPARE(code.zip, QString("627041234"));
        QVERIFY(!code.UseBarCode);
        QVERIFY(!code.UseFIMCode);
        QVERIFY(code.BarString.isEmpty());
        QCOMPARE(code.ZipDigits[1], QString("6"));
        // The check digit belongs to the bars, so it is not worked out either.
        QVERIFY(code.ZipDigits[10].isEmpty());
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }

    // The bars read back from the page: count, pitch, width, full and half heights, place and pattern.
    // Bars are as wide on paper whatever the printer's resolution.
    void printedBarsReadBack_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("driver");
        // QTest insists that the streamed values have the column's type, hence 0.0f and short(0)
        // in the rows.
        QTest::addColumn<float>("feedLine");
        QTest::addColumn<short>("feedColumn");
        // clang-format off
        QTest::newRow("62704-1234 at 1200 dpi") << "62704-1234" << 1200 << "PDF" << 0.0f << short(0);
        QTest::newRow("62704 at 600 dpi") << "62704" << 600 << "PDF" << 0.0f << short(0);
        QTest::newRow("12345-6789 at 300 dpi") << "12345-6789" << 300 << "PDF" << 0.0f << short(0);
        QTest::newRow("90210 with feed offsets") << "90210" << 1200 << "PDF" << -2.5f << short(-3);
        QTest::newRow("20500-0003 on an HPPCL5G printer") << "20500-0003" << 1200 << "HPPCL5G" << 0.0f << short(0);
        QTest::newRow("00000 check digit 0") << "00000" << 1200 << "PDF" << 0.0f << short(0);
        // clang-format on
    }
    void printedBarsReadBack()
    {
        QFETCH(QString, zip);
        QFETCH(int, resolution);
        QFETCH(QString, driver);
        QFETCH(float, feedLine);
        QFETCH(short, feedColumn);
        Seams seams;
        const QString file = usePdf(QString("bars-%1").arg(QTest::currentDataTag()), resolution, driver);
        // The zeros keep the FIM out of this test.
        const CodePositions envelope{30, 40, 0, 0};
        const ZipBarCode code = BuildZipBarCode(0, addressee("Somewhere ST " + zip), envelope);
        QVERIFY(code.UseBarCode);
        PrintBarCode(envelope, code.BarString, FeedOffsets{feedLine, feedColumn});
        printer().EndDoc();

        const double top = (30 + feedLine) * 144 + (driver == "HPPCL5G" ? 72 : 0);
        const double left = (40 + feedColumn) * 144;
        // The region starts 200 twips before the bars. The last of 52 bars stands 51 * 68 = 3468
        // twips from the first and is still inside.
        const QList<QRect> found = barsIn(pdfPageImage(file, Dpi), QRectF(left - 200, top - 200, 4200, 600));
        QCOMPARE(int(found.size()), int(code.BarString.size()));
        QCOMPARE(barPattern(found), zintPostnet(zip));
        // The pattern is also decoded back to digits, check digit last, without help from zint.
        QCOMPARE(decodePostnet(barPattern(found)), ZipText(code.ZipDigits) + code.ZipDigits[10]);
        const QString seen = centres(found);
        for (int i = 0; i < found.size(); ++i) {
            const QRect b = found[i];
            const bool full = code.BarString[i] == FullBar;
            // Bars stand 68 twips apart. QRect::center works with the last pixel inside, so the
            // true middle lies half a pixel further on.
            QVERIFY2(qAbs(b.center().x() + 0.5 - pxOf(left + 68 * i)) <= 1.5, qPrintable(seen));
            QVERIFY2(qAbs(b.width() - 5.0 * Dpi / 300) <= 1, qPrintable(seen));
            // Full bars are 180 twips, 75 pixels or 0.125 inch; half bars are 60 twips, 25 pixels
            // or about 0.042 inch.
            QVERIFY2(qAbs(b.height() - pxOf(full ? 180 : 60)) <= 1, qPrintable(seen));
            // Both kinds stand on one base line, 180 twips below the top, so a half bar starts 120
            // twips lower than a full one. The + 1 turns the last pixel row into the edge.
            QVERIFY2(qAbs(b.bottom() + 1 - pxOf(top + 180)) <= 1, qPrintable(seen));
            // The postal service's ranges, on the rendered page.
            const double inches = double(b.height()) / Dpi;
            if (full)
                QVERIFY2(inches >= 0.115 && inches <= 0.135, qPrintable(seen));
            else
                QVERIFY2(inches >= 0.040 && inches <= 0.060, qPrintable(seen));
            const double width = double(b.width()) / Dpi;
            QVERIFY2(width >= 0.015 && width <= 0.025, qPrintable(seen));
        }
        // The gaps are counted, one fewer than the bars; a pitch of 68 twips gives about 21.2 bars
        // per inch.
        const double barsPerInch =
            (found.size() - 1) / (double(found.last().center().x() - found.first().center().x()) / Dpi);
        QVERIFY2(barsPerInch >= 20 && barsPerInch <= 24, qPrintable(QString::number(barsPerInch)));
    }

    void printedFimReadBack_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<float>("feedLine");
        QTest::addColumn<short>("feedColumn");
        // clang-format off
        QTest::newRow("1200 dpi") << 1200 << 0.0f << short(0);
        QTest::newRow("300 dpi, fed from the right") << 300 << 21.875f << short(-12);
        // clang-format on
    }
    void printedFimReadBack()
    {
        QFETCH(int, resolution);
        QFETCH(float, feedLine);
        QFETCH(short, feedColumn);
        Seams seams;
        const QString file = usePdf(QString("fim-%1").arg(QTest::currentDataTag()), resolution);
        // The FIM is drawn in twips even after a page set up in a scale of its own.
        printer().setScaleHeight(15192);
        // Setting a width and height of its own takes the printer out of twips, so the FIM has to
        // set the scale mode itself, as the check after it confirms.
        printer().setScaleWidth(11520);
        PrintFIMCode(CodePositions{0, 0, 2, 70}, FeedOffsets{feedLine, feedColumn});
        QCOMPARE(printer().ScaleMode(), int(vbTwips));
        printer().EndDoc();

        const double top = (2 + feedLine) * 144;
        const double left = (70 + feedColumn) * 144;
        const QList<QRect> found = barsIn(pdfPageImage(file, Dpi), QRectF(left - 200, top - 200, 1200, 1300));
        const QString seen = centres(found);
        // Also guards the indexing below, which takes five bars for granted.
        QCOMPARE(found.size(), 5);
        // Twips from the first bar to each bar.
        const QList<int> offsets = {0, 80, 360, 640, 720};
        QList<int> sixteenths;
        for (int i = 0; i < 5; ++i) {
            const QRect b = found[i];
            QVERIFY2(qAbs(b.center().x() + 0.5 - pxOf(left + offsets[i])) <= 1.5, qPrintable(seen));
            QVERIFY2(qAbs(b.width() - 8.0 * Dpi / 300) <= 1, qPrintable(seen));
            QVERIFY2(qAbs(b.top() - pxOf(top)) <= 1, qPrintable(seen));
            QVERIFY2(qAbs(b.height() - pxOf(860)) <= 1, qPrintable(seen));
            // A sixteenth of an inch is 90 twips. The drawn offsets are not exact multiples, so
            // they are rounded: 80 is 0.89 and becomes 1, 640 is 7.1 and becomes 7. The five
            // places are 0, 1, 4, 7 and 8.
            sixteenths << qRound((b.center().x() - found[0].center().x()) / pxOf(90));
        }
        // At the postal service's sixteenth-of-an-inch places, the five bars are FIM A.
        QCOMPARE(sixteenths, zintFim("A"));
    }

    // An envelope as the print engine lays it out: text lines at tenths of an inch, the FIM and the bars.
    void envelopePageReadsBack()
    {
        Seams seams;
        const QString file = usePdf("envelope", 1200, "PDF", QPageSize(QPageSize::Envelope10));
        Printer& p = printer();
        // Comes after usePdf, which sets portrait.
        p.setOrientation(vbPRORLandscape);
        const CodePositions envelope{30, 35, 1, 70};
        const AddressLines lines{"", "John Smith", "1200 Main Street", "Springfield IL 62704-1234", "", ""};
        const ZipBarCode code = BuildZipBarCode(0, lines, envelope);
        QCOMPARE(code.zip, QString("627041234"));
        QVERIFY(code.UseBarCode && code.UseFIMCode);

        p.setFontName("Arial");
        p.setFontSize(10);
        SetPrintLine(3);
        for (const char* line : {"Rolvek Software", "1200 Main Street", "Suite 100", "Springfield, IL 62701"}) {
            // The column is set before each line, while the line is set once for the block and
            // Print moves down from there.
            SetPrintColumn(3);
            p.Print(line);
        }
        p.setFontName("Courier New");
        p.setFontSize(12);
        SetPrintLine(16);
        for (int i = 1; i <= 5; ++i) {
            SetPrintColumn(35);
            p.Print(lines[i]);
        }
        PrintFIMCode(envelope, {});
        PrintBarCode(envelope, code.BarString, {});
        p.EndDoc();

        // 9.5 by 4.125 inches at 72 points to the inch.
        QCOMPARE(pdfPageSize(file), QSizeF(684, 297));
        const QList<PdfWord> words = pdfWords(file);
        // Finds the first word with exactly this text. A missing word gives an empty box at 0,
        // which fails the position checks below.
        const auto word = [&](const QString& text) {
            for (const PdfWord& w : words)
                if (w.text == text)
                    return w.box;
            return QRectF();
        };
        // A tenth of an inch is 7.2 points.
        QVERIFY(qAbs(word("Rolvek").left() - 3 * 7.2) < 1.5);
        QVERIFY(qAbs(word("Rolvek").top() - 3 * 7.2) < 2);
        QVERIFY(qAbs(word("John").left() - 35 * 7.2) < 1.5);
        QVERIFY(qAbs(word("John").top() - 16 * 7.2) < 2);
        QVERIFY(word("Springfield").top() > word("1200").top());
        QVERIFY(pdfText(file).contains("Springfield IL 62704-1234"));

        const QImage page = pdfPageImage(file, Dpi);
        const QList<QRect> fim = barsIn(page, QRectF(70 * 144 - 200, 144 - 200, 1200, 1300));
        QCOMPARE(fim.size(), 5);
        const QList<QRect> postnet = barsIn(page, QRectF(35 * 144 - 200, 30 * 144 - 200, 4200, 600));
        QCOMPARE(postnet.size(), 52);
        const QString read = decodePostnet(barPattern(postnet));
        QCOMPARE(read, QString("6270412341"));
        int sum = 0;
        for (const QChar d : read)
            sum += d.digitValue();
        // The ten digits add up to 30; the check digit is there to reach a multiple of 10.
        QCOMPARE(sum % 10, 0);
    }
};

// The tests render pages and use a window, so they need an application object. The class is
// declared in this source file, which is why its moc output is included after it.
QTEST_MAIN(TestBarCode)
#include "test_barcode.moc"
