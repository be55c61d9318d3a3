// The envelope test sheet printed to PDF and read back: its text with poppler, its lines and bars
// from the rasterised page.
#include "PdfReadBack.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include "common/InstallSettings.h"
#include "data/modOpenDatabases.h"
#include "envelopes/EnvelopeTestSheet.h"
#include "envelopes/PrintRoutines.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

using namespace rolvek;
using namespace rolvek::test;

namespace {

constexpr double TwipsPerPoint = 20;
constexpr int Dpi = 300;
constexpr double TwipsPerPixel = 1440.0 / Dpi;
// Where poppler puts a word's box against the position it was printed at.
constexpr double Near = 1.5;

const QString PrinterErrorText = "A printer error has occurred.\r\nMake sure the proper printer has been selected and "
                                 "that your printer is ready\r\n";

struct ExtraRow
{
    const char* name;
    QVariantList values; // Height, Width, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, BarCodeCol, FIMCodeRow,
                         // FIMCodeCol
};

// Sizes beside the stock ones, for the sheet's edge cases.
const ExtraRow ExtraRows[] = {
    {"Tall", {4.5, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, 19.875, 83}},
    {"Top marks", {4.125, 9.5, 21.875, 15, 39.5, 60.5, 0, 72, 0, 83}},
    {"No FIM line", {4.125, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, QVariant(), 83}},
};

// The words of a text, in reading order, with the position of each.
QList<PdfWord> wordsNamed(const QList<PdfWord>& words, const QString& text)
{
    QList<PdfWord> found;
    for (const PdfWord& w : words)
        if (w.text == text)
            found << w;
    return found;
}

// The word of the text standing nearest the point (in points); an empty word when none is near.
PdfWord wordAt(const QList<PdfWord>& words, const QString& text, QPointF at)
{
    for (const PdfWord& w : wordsNamed(words, text))
        if (std::abs(w.box.left() - at.x()) < Near && std::abs(w.box.top() - at.y()) < Near)
            return w;
    return {};
}

QPointF points(double xTwips, double yTwips)
{
    return {xTwips / TwipsPerPoint, yTwips / TwipsPerPoint};
}

int pixels(double twips)
{
    return int(std::lround(twips / TwipsPerPixel));
}

// The sheet's places count from a quarter inch inside the paper's corner, as an envelope's do: its
// words and pixels are read from there.
QList<PdfWord> sheetWords(const QString& pdf)
{
    QList<PdfWord> words = pdfWords(pdf);
    for (PdfWord& w : words)
        w.box.translate(-EnvelopeOriginInsetTwips / TwipsPerPoint, -EnvelopeOriginInsetTwips / TwipsPerPoint);
    return words;
}
QImage sheetImage(const QString& pdf)
{
    const QImage page = pdfPageImage(pdf, Dpi);
    const int inset = pixels(EnvelopeOriginInsetTwips);
    return page.copy(inset, inset, page.width() - inset, page.height() - inset);
}

bool darkAt(const QImage& page, int x, int y)
{
    return qGray(page.pixel(x, y)) < 128;
}

// A line of the pen's width drawn at the position lands on one of the neighbouring rows.
bool lineAcross(const QImage& page, int x, double yTwips)
{
    const int y = pixels(yTwips);
    return darkAt(page, x, y - 1) || darkAt(page, x, y) || darkAt(page, x, y + 1);
}

// The vertical bars in a band of the page, as their left edges relative to the first.
QList<int> barOffsets(const QImage& page, const QRect& band)
{
    QList<int> offsets;
    for (const QRect& area : darkAreas(page.copy(band))) {
        if (area.height() >= band.height() - 2) // only what runs through the whole band
            offsets << area.left();
    }
    const int first = offsets.isEmpty() ? 0 : offsets.first();
    for (int& offset : offsets)
        offset -= first;
    return offsets;
}

} // namespace

class TestEnvelopeSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<Seams> m_seams;
    QTemporaryDir m_out;
    QTemporaryDir m_config;

    // The current row of the sheet: the named row of Envelopes.
    Recordset rowNamed(const QString& name)
    {
        return DataConn.OpenRecordset("SELECT * FROM Envelopes WHERE Name = ?", CursorType::Keyset,
                                      LockType::Optimistic, {name});
    }

    // Prints the named row's sheet on a letter page with no border (the sheet still counts from a quarter
    // inch inside its corner); the PDF written.
    QString printSheet(const QString& name, const QString& driver = "PDF")
    {
        const QString pdf = m_out.filePath(QString(name).replace(' ', '_') + "-" + driver + ".pdf");
        PrinterTarget target = PrinterTarget::pdf(pdf);
        target.driverName = driver;
        printer().KillDoc();
        printer().setTarget(target);
        MsgBoxScript::clear();
        const bool printed = PrintTestSheet(rowNamed(name));
        return printed ? pdf : QString();
    }

    // The window the routines under test show their boxes from.
    std::unique_ptr<test::WindowInUse> m_inUse;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_folder = std::make_unique<TempProgramFolder>();
        m_seams = std::make_unique<Seams>();
        setProgramIdentity(m_folder->path());
        m_inUse = std::make_unique<test::WindowInUse>("Envelope Maintenance");
        DataConn.OpenLocal(m_folder->file("RolvekDB.mdb"), InstallSetting("Database", "DefaultDbPassword"));
        for (const ExtraRow& row : ExtraRows)
            DataConn.Execute("INSERT INTO Envelopes (Name, Height, Width, RAddrRow, RAddrCol, AddrRow, AddrCol, "
                             "BarCodeRow, BarCodeCol, FIMCodeRow, FIMCodeCol) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             QVariantList{row.name} + row.values);
    }
    void cleanupTestCase()
    {
        printer().KillDoc();
        DataConn.Close();
        m_seams.reset();
    }

    void nameAndSize()
    {
        const QString pdf = printSheet("#10");
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pdfPageCount(pdf), 1);
        QCOMPARE(pdfPageSize(pdf), QSizeF(792, 612));
        const QStringList lines = pdfText(pdf).split('\n');
        QVERIFY(lines.filter("Envelope Name: #10").size() == 1);
        QVERIFY(lines.filter("Envelope Size: 9.5\"W x 4.1\"H").size() == 1);
        QCOMPARE(MsgBoxScript::shown().size(), 0);
    }

    void sizeFormat_data()
    {
        QTest::addColumn<double>("inches");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("9.5")   << 9.5   << "9.5";
        QTest::newRow("4.125") << 4.125 << "4.1";
        QTest::newRow("half up") << 4.25 << "4.3";
        QTest::newRow("whole") << 11.0  << "11.0";
        QTest::newRow("below one") << 0.5 << ".5";
        // clang-format on
    }
    void sizeFormat()
    {
        QFETCH(double, inches);
        QTEST(sheetSizeText(inches), "text");
    }

    // The outline's three lines and the numbers of the two rulers, where the rows put them.
    void outlineAndRulers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<int>("lastLine");
        QTest::addColumn<int>("firstColumn");
        // clang-format off
        QTest::newRow("#10")               << "#10"  << "PDF"     << 2862 << 8802 << 1872 << 20 << 61 << 13;
        QTest::newRow("#10, driver offset") << "#10" << "HPPCL5G" << 2934 << 8874 << 1872 << 20 << 61 << 13;
        QTest::newRow("4.5 high")          << "Tall" << "PDF"     << 2592 << 9072 << 1872 << 18 << 63 << 13;
        QTest::newRow("A2")                << "A2"   << "PDF"     << 2682 << 8982 << 7272 << 19 << 62 << 50;
        // clang-format on
    }
    void outlineAndRulers()
    {
        QFETCH(QString, name);
        QFETCH(QString, driver);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(int, left);
        QFETCH(int, firstLine);
        QFETCH(int, lastLine);
        QFETCH(int, firstColumn);
        const QString pdf = printSheet(name, driver);
        QVERIFY(!pdf.isEmpty());
        const QList<PdfWord> words = sheetWords(pdf);

        // Line numbers 2 tenths left of the outline, a tenth apart, from its top line to its bottom.
        for (int n = firstLine; n <= lastLine; ++n) {
            const double y = top + (n - firstLine) * 144.0;
            QVERIFY2(!wordAt(words, QString::number(n), points(left - 288, y)).text.isEmpty(),
                     qPrintable(QString("line number %1 at y %2").arg(n).arg(y)));
        }
        QVERIFY(
            wordAt(words, QString::number(lastLine + 1), points(left - 288, top + (lastLine + 1 - firstLine) * 144.0))
                .text.isEmpty());
        // Column numbers 2 tenths above it, from its left edge to the right end of the page.
        for (int n = firstColumn; n <= 100; ++n) {
            const double x = left + (n - firstColumn) * 144.0;
            QVERIFY2(!wordAt(words, QString::number(n), points(x, top - 288)).text.isEmpty(),
                     qPrintable(QString("column number %1 at x %2").arg(n).arg(x)));
        }

        const QImage page = sheetImage(pdf);
        const int middle = pixels((top + bottom) / 2.0);
        QVERIFY(darkAt(page, pixels(left), middle));      // the left edge
        QVERIFY(!darkAt(page, page.width() - 3, middle)); // open on the right
        for (const int x : {pixels(left) + 20, page.width() / 2, page.width() - 3}) {
            QVERIFY(lineAcross(page, x, top));
            QVERIFY(lineAcross(page, x, bottom));
        }
    }

    // Four return-address lines, five addressee lines and the bar-code placeholder at their positions.
    void samplesAtTheirPositions()
    {
        const QString pdf = printSheet("#10");
        const QList<PdfWord> words = sheetWords(pdf);
        const auto lineStarts = [&](const QString& first, double column, double line, int count) {
            QList<double> tops;
            for (const PdfWord& w : wordsNamed(words, first))
                if (std::abs(w.box.left() - column * 7.2) < Near)
                    tops << w.box.top();
            std::sort(tops.begin(), tops.end());
            return tops.size() == count && std::abs(tops.first() - line * 7.2) < Near ? tops : QList<double>();
        };
        const QList<double> returnLines = lineStarts("Return", 15, 21.875, 4);
        QCOMPARE(returnLines.size(), 4);
        const QList<double> toLines = lineStarts("To", 60.5, 39.5, 5);
        QCOMPARE(toLines.size(), 5);
        // One text line of the page font apart, numbered from 1.
        for (int i = 1; i < toLines.size(); ++i)
            QVERIFY(std::abs((toLines[i] - toLines[i - 1]) - (returnLines[1] - returnLines[0])) < 0.1);
        QVERIFY(returnLines[1] - returnLines[0] > 12);
        const QString text = pdfText(pdf);
        for (int n = 1; n <= 4; ++n)
            QVERIFY(text.contains("Return Address Line " + QString::number(n)));
        for (int n = 1; n <= 5; ++n)
            QVERIFY(text.contains("To Address Line " + QString::number(n)));
        QVERIFY(!wordAt(words, "|...|....|....|", points(72 * 144, 57.125 * 144)).text.isEmpty());
    }

    // The five FIM bars at x, +80, +360, +640 and +720 twips, 960 twips tall from the FIM's line.
    void fimSample_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("line");
        // clang-format off
        QTest::newRow("#10") << "#10" << 19.875;
        QTest::newRow("at line 0") << "Top marks" << 0.0;
        // clang-format on
    }
    void fimSample()
    {
        QFETCH(QString, name);
        QFETCH(double, line);
        const QString pdf = printSheet(name);
        const QImage page = sheetImage(pdf);
        const double top = line * 144;
        // Below the text line at the top, where the bar-code placeholder of "Top marks" stands.
        const QRect band(pixels(83 * 144) - 20, pixels(top + 300), pixels(900) + 40, pixels(560));
        const QList<int> offsets = barOffsets(page, band);
        QCOMPARE(offsets.size(), 5);
        const QList<int> expected{0, pixels(80), pixels(360), pixels(640), pixels(720)};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(std::abs(offsets[i] - expected[i]) <= 2,
                     qPrintable(QString("bar %1 at %2").arg(i).arg(offsets[i])));
        // Nothing of the bars below 960 twips.
        QVERIFY(barOffsets(page, QRect(band.left(), pixels(top + 1000), band.width(), pixels(200))).isEmpty());
    }

    // A row without a FIM position prints no bars; its return address at 0 and 0 starts at the corner.
    void fullSheetHasNoFim()
    {
        const QString pdf = printSheet("Full Sheet");
        const QImage page = sheetImage(pdf);
        QVERIFY(barOffsets(page, QRect(pixels(83 * 144) - 20, pixels(300), pixels(900) + 40, pixels(700))).isEmpty());
        const QList<PdfWord> words = sheetWords(pdf);
        QVERIFY(!wordAt(words, "Return", points(0, 0)).text.isEmpty());
        QVERIFY(!wordAt(words, "|...|....|....|", points(72 * 144, 79 * 144)).text.isEmpty());
    }

    void barPlaceholderAtTheTop()
    {
        const QString pdf = printSheet("Top marks");
        QVERIFY(!wordAt(sheetWords(pdf), "|...|....|....|", points(72 * 144, 0)).text.isEmpty());
    }

    // The sheet printed into a PDF file over an earlier one on a full disk: the file could not be
    // written, and where; the earlier file stays byte for byte until there is room for the whole sheet.
    void aFullDiskKeepsTheEarlierSheet_data() { SmallDisk::addRoomRows(); }
    void aFullDiskKeepsTheEarlierSheet()
    {
        SmallDisk disk{SmallDisk::rowKind()};
        QVERIFY2(disk.isValid(), SmallDisk::NotReady);
        const QString roomy = printSheet("#10");
        QVERIFY(!roomy.isEmpty());
        const qint64 needed = fileBytes(roomy).size();
        const QString pdf = disk.file("sheet.pdf");
        const QByteArray earlier = fileBytes(roomy) + "% the earlier sheet\n";
        writeFile(pdf, earlier);
        printer().KillDoc();
        printer().setTarget(PrinterTarget::pdf(pdf));
        MsgBoxScript::clear();
        const qint64 room = disk.rowRoomFor(needed);
        disk.leaveFree(room);
        const bool printed = PrintTestSheet(rowNamed("#10"));
        disk.lift();
        qInfo("%s: sheet of %lld bytes, %lld free: %s", qPrintable(disk.kindName()), needed, room,
              printed ? "replaced" : "old file kept");
        QCOMPARE(QDir(disk.path()).entryList({".sheet.pdf.*"}, QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!printer().documentOpen());
        if (room >= needed) {
            QVERIFY(printed);
            QVERIFY(pdfText(pdf).contains("Envelope Name: #10"));
            return;
        }
        QVERIFY(!printed);
        QCOMPARE(fileBytes(pdf), earlier);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text,
                 "The PDF file could not be written.\r\n" + pdf + ": No space left on device");
    }

    // A Null position or a printer that fails: a message, no page.
    void stopsWithAMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("failingPrinter");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("Null FIM line") << "No FIM line" << false << "The test sheet cannot be printed:\r\nthe Envelope's FIM Code Line is not " "specified.\r\nCorrect the Envelope Definition and try again.\r\n";
        QTest::newRow("no such printer") << "#10" << true << PrinterErrorText;
        QTest::newRow("no such folder for the PDF") << "#10" << false << "The PDF file could not be written.\r\n%1: ";
        // clang-format on
    }
    void stopsWithAMessage()
    {
        QFETCH(QString, name);
        QFETCH(bool, failingPrinter);
        QFETCH(QString, message);
        const QString pdf = m_out.filePath(message.contains("%1") ? "no such folder/sheet.pdf" : "null.pdf");
        printer().KillDoc();
        if (failingPrinter) {
            PrinterTarget missing;
            missing.deviceName = "No Such Printer";
            printer().setTarget(missing);
        } else {
            printer().setTarget(PrinterTarget::pdf(pdf));
        }
        MsgBoxScript::clear();
        QVERIFY(!PrintTestSheet(rowNamed(name)));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        if (message.contains("%1"))
            QVERIFY2(MsgBoxScript::last().text.startsWith(message.arg(pdf)), qPrintable(MsgBoxScript::last().text));
        else
            QCOMPARE(MsgBoxScript::last().text, message);
        QCOMPARE(MsgBoxScript::last().title, QString("Envelope Maintenance"));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!printer().documentOpen());
        QCOMPARE(m_seams->endCount(), 0);
    }
};

QTEST_MAIN(TestEnvelopeSheet)
#include "test_envelope_sheet.moc"
