/*
 * Checks the print routines against a printer whose output goes to PDF files in a temporary
 * folder, with message boxes and the printer dialog answered by scripts. Test rows pick a device
 * name, a driver name and a stored line offset, call a routine, then read the result back from the
 * shared printer, the shared printer setup, the recorded boxes or the finished PDF. Because the
 * printer, its setup and the common dialog are shared by the tests, each test sets the state it
 * depends on first. The checks cover positions in twips, page start, font saving, printer choice
 * and the vertical offset kept per printer.
 */
#include "PdfReadBack.h"
#include "TestSupport.h"

#include "common/ProgramIdentity.h"
#include "envelopes/PrintRoutines.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/settings/Registry.h"
#include "platform/RtError.h"
#include "platform/windows/WindowInUse.h"

#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include <cfloat>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// The box text is compared in full, so the closing line break belongs to the expected value.
const QString PrinterErrorText = "A printer error has occurred.\r\nMake sure the proper printer has been selected and "
                                 "that your printer is ready\r\n";

// The device name is the key under which a line offset is stored, and the driver name decides
// whether the built-in 72 twips are added. Leaving the driver out gives an offset of 0 unless one
// is stored for the device.
PrinterTarget pdfPrinter(const QString& file, const QString& device, const QString& driver = {})
{
    PrinterTarget t = PrinterTarget::pdf(file);
    t.deviceName = device;
    t.driverName = driver;
    t.margins = QMarginsF(18, 18, 18, 18);
    return t;
}

} // namespace

// QtTest runs init and cleanup around each data row as well as around each plain test, so rows of
// one test don't inherit an open document or a scripted dialog from the row before.
class TestPrintRoutines : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    // The folder is removed with the test object, so a PDF must be read back while the tests are
    // still running.
    QTemporaryDir m_out;
    TempProgramFolder m_folder;

    QString pdf(const QString& name) const { return m_out.filePath(name); }

    // The program's printer, switched to a PDF of the given names, with no document open.
    void usePrinter(const QString& device, const QString& driver = {})
    {
        // The open document is dropped before the target changes. Scale mode is put back to twips
        // because InitPrinter leaves the printer in vbUser, and the position tests compare plain
        // twips. Setting the target also refreshes PrinterLineOffset, so a test that wants its own
        // value there has to assign it after this call.
        printer().KillDoc();
        printer().setTrackDefault(true);
        printer().setScaleMode(vbTwips);
        printer().setTarget(pdfPrinter(pdf(device + ".pdf"), device, driver));
    }

    // The window the routines under test show their boxes from; a fatal report deletes it with every
    // other window.
    QPointer<QWidget> m_inUse;

private Q_SLOTS:
    void initTestCase()
    {
        // The line offset settings go to a settings store of this test's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        test::setProgramIdentity(m_folder.path());
    }
    void cleanupTestCase() { delete m_inUse; }
    void init()
    {
        // The QPointer turns null when a fatal report deletes the window, so the next test gets a
        // new one. The title set here is the one the printer error box is expected to carry.
        if (!m_inUse) {
            m_inUse = new QWidget;
            setWindowMsgTitle(m_inUse, "Printer Test");
        }
    }
    // Runs after a failed check too, which keeps a half-printed page or an enabled dialog script
    // from reaching the next test.
    void cleanup()
    {
        printer().KillDoc();
        CommonDialogScript::disable();
    }

    void linePositions_data()
    {
        QTest::addColumn<QString>("driver");
        // QtTest checks the type of each value against its column, so the numbers in the rows need
        // the f suffix here and none in the double column.
        QTest::addColumn<float>("setting");
        QTest::addColumn<float>("line");
        QTest::addColumn<double>("y");
        // clang-format off
        QTest::newRow("HPPCL5G, line 0") << "HPPCL5G" << 0.0f << 0.0f << 72.0;
        QTest::newRow("HPPCL5G, line 10") << "HPPCL5G" << 0.0f << 10.0f << 1512.0;
        QTest::newRow("hppcl5g in lower case") << "hppcl5g" << 0.0f << 10.0f << 1512.0;
        // This row and the next show that the driver name must match as a whole, though not in
        // case: one letter more or less and the 72 twips are not added.
        QTest::newRow("a longer name") << "HPPCL5GX" << 0.0f << 10.0f << 1440.0;
        QTest::newRow("a shorter name") << "HPPCL5" << 0.0f << 10.0f << 1440.0;
        QTest::newRow("other driver, line 0") << "PDF" << 0.0f << 0.0f << 0.0;
        QTest::newRow("other driver, line 10") << "PDF" << 0.0f << 10.0f << 1440.0;
        QTest::newRow("a fraction") << "PDF" << 0.0f << 21.875f << 3150.0;
        // A line above the top is not clamped to 0: -2.5 * 144 = -360.
        QTest::newRow("negative after offsets") << "PDF" << 0.0f << -2.5f << -360.0;
        QTest::newRow("printer set 36 twips up") << "PDF" << -36.0f << 10.0f << 1404.0;
        QTest::newRow("HPPCL5G set 18 twips down") << "HPPCL5G" << 18.0f << 0.0f << 90.0;
        // clang-format on
    }
    void linePositions()
    {
        QFETCH(QString, driver);
        QFETCH(float, setting);
        QFETCH(float, line);
        QFETCH(double, y);
        // The row's tag is part of the device name, so each row stores its offset under its own
        // key and can't pick up the setting of another row.
        const QString device = QString("Line %1 %2").arg(QTest::currentDataTag()).arg(driver);
        SavePrinterLineOffsetSetting(device, setting);
        usePrinter(device, driver);
        // A position other than 0 makes the later check prove that SetPrintLine also moves back to
        // the left edge.
        printer().setCurrentX(999);
        SetPrintLine(line);
        QCOMPARE(printer().CurrentX(), 0.0);
        QCOMPARE(printer().CurrentY(), y);
        // What remains after taking off the line's own distance must be the offset in the shared
        // setup, for example 1512 - 1440 = 72.
        QCOMPARE(double(printerSetup().PrinterLineOffset), y - line * 144.0);
    }

    // Columns are 144 twips wide, as lines are high, but get no offset: the HPPCL5G driver used
    // here shifts y by 72 and leaves x alone.
    void columnPositions_data()
    {
        QTest::addColumn<float>("column");
        QTest::addColumn<double>("x");
        // clang-format off
        QTest::newRow("72") << 72.0f << 10368.0;
        QTest::newRow("0.5") << 0.5f << 72.0;
        QTest::newRow("0") << 0.0f << 0.0;
        // The product is taken in float and only then widened, because a product worked out in
        // double would differ in its last digits.
        QTest::newRow("negative, in single precision") << -11.95f << double(-11.95f * 144.0f);
        // clang-format on
    }
    void columnPositions()
    {
        QFETCH(float, column);
        QFETCH(double, x);
        usePrinter("Columns", "HPPCL5G");
        SetPrintLine(5);
        SetPrintColumn(column);
        QCOMPARE(printer().CurrentX(), x);
        // The line stays where SetPrintLine put it.
        QCOMPARE(printer().CurrentY(), 720.0 + 72);
    }

    // Multiplying the largest float by 144 leaves the range of single precision. The routines must
    // raise the overflow error for either sign instead of moving to an infinite position.
    void positionsBeyondSinglePrecisionOverflow()
    {
        usePrinter("Overflow");
        QCOMPARE(rtErrorOf([] { SetPrintLine(FLT_MAX); }), int(Err::Overflow));
        QCOMPARE(rtErrorOf([] { SetPrintColumn(-FLT_MAX); }), int(Err::Overflow));
    }

    void initPrinterStartsAPage_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<float>("pageWidth");
        QTest::addColumn<float>("pageHeight");
        QTest::addColumn<double>("scaleWidth");
        QTest::addColumn<double>("scaleHeight");
        // Paper sizes are in points, 72 to the inch: 8.5 by 11 inches is 612 by 792, with the
        // sides swapped for landscape.
        QTest::addColumn<QSizeF>("paper");
        // clang-format off
        QTest::newRow("portrait") << 1 << 8.5f << 11.0f << 11520.0 << 15192.0 << QSizeF(612, 792);
        QTest::newRow("landscape") << 2 << 11.0f << 8.5f << 15264.0 << 11712.0 << QSizeF(792, 612);
        // clang-format on
    }
    void initPrinterStartsAPage()
    {
        QFETCH(int, orientation);
        QFETCH(float, pageWidth);
        QFETCH(float, pageHeight);
        QFETCH(double, scaleWidth);
        QFETCH(double, scaleHeight);
        QFETCH(QSizeF, paper);
        Seams seams;
        usePrinter("Init", "HPPCL5G");
        // Choosing the printer has already set the offset to 72, so it is cleared here to show
        // that InitPrinter works it out again.
        printerSetup().PrinterLineOffset = 0;
        printer().setCurrentX(500);
        const PrinterStart start = InitPrinter(orientation);
        QCOMPARE(start.answer, 0);
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(start.page.PageWidth, pageWidth);
        QCOMPARE(start.page.PageHeight, pageHeight);
        Printer& p = printer();
        QCOMPARE(p.Orientation(), orientation);
        QCOMPARE(p.ScaleMode(), int(vbUser));
        QCOMPARE(p.ScaleWidth(), scaleWidth);
        QCOMPARE(p.ScaleHeight(), scaleHeight);
        QCOMPARE(p.FontName(), QString("Courier New"));
        QCOMPARE(p.FontSize(), 12.0);
        QCOMPARE(p.CurrentX(), 0.0);
        // The position is the plain origin even though the offset is 72; the offset comes in when
        // SetPrintLine is called.
        QCOMPARE(p.CurrentY(), 0.0);
        QCOMPARE(printerSetup().PrinterLineOffset, 72.0f);
        QVERIFY(p.documentOpen());
        // The document has to be ended before the PDF can be read back, and the page count of 1
        // shows that InitPrinter started no extra page.
        p.EndDoc();
        QCOMPARE(pdfPageCount(pdf("Init.pdf")), 1);
        QCOMPARE(pdfPageSize(pdf("Init.pdf")), paper);
    }

    // The page width tells how far InitPrinter got. With orientation 2 the size of 11 is filled in
    // before the missing printer fails, while orientation 3 matches neither page layout and leaves
    // 0.
    void initPrinterReportsAPrinterError_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<float>("pageWidth");
        // clang-format off
        QTest::newRow("no such printer: the page size is already set") << 2 << 11.0f;
        QTest::newRow("an orientation the printer rejects") << 3 << 0.0f;
        // clang-format on
    }
    void initPrinterReportsAPrinterError()
    {
        QFETCH(int, orientation);
        QFETCH(float, pageWidth);
        Seams seams;
        PrinterTarget missing;
        missing.deviceName = "No Such Printer";
        printer().setTarget(missing);
        const PrinterStart start = InitPrinter(orientation);
        // The answer 9 reports the failure to the caller, where a successful start answers 0.
        QCOMPARE(start.answer, 9);
        QCOMPARE(start.page.PageWidth, pageWidth);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, PrinterErrorText);
        QCOMPARE(box.title, QString("Printer Test"));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.buttons, int(vbOKOnly));
        QVERIFY(!printer().documentOpen());
    }

    // The last row shows that the first letter, in either case, is enough to choose between saving
    // and restoring.
    void fontsSavedAndRestored_data()
    {
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("restore");
        // clang-format off
        QTest::newRow("save, restore") << "save" << "restore";
        QTest::newRow("Save, Restore") << "Save" << "Restore";
        QTest::newRow("first letters only") << "s" << "R";
        // clang-format on
    }
    void fontsSavedAndRestored()
    {
        QFETCH(QString, save);
        QFETCH(QString, restore);
        usePrinter("Fonts");
        Printer& p = printer();
        p.setFontName("Arial");
        p.setFontSize(10.5);
        p.setFontBold(true);
        p.setFontUnderline(true);
        p.setFontItalic(false);
        p.setFontStrikethru(false);
        Fonts(save);
        // Each property is changed from its saved value, so one that Fonts failed to restore would
        // show up below.
        p.setFontName("Times New Roman");
        p.setFontSize(14);
        p.setFontBold(false);
        p.setFontUnderline(false);
        p.setFontItalic(true);
        p.setFontStrikethru(true);
        Fonts(restore);
        QCOMPARE(p.FontName(), QString("Arial"));
        QCOMPARE(p.FontSize(), 10.5);
        QVERIFY(p.FontBold());
        QVERIFY(p.FontUnderline());
        QVERIFY(!p.FontItalic());
        // Strikethrough is not part of the saved font.
        QVERIFY(p.FontStrikethru());
    }

    // A word that is neither a save nor a restore ends the program. Seams counts that end instead,
    // so the test can go on to check the critical box and that the font is unchanged.
    void fontsWithAnotherWordIsFatal()
    {
        Seams seams;
        usePrinter("Fatal");
        printer().setFontName("Arial");
        Fonts("keep");
        QCOMPARE(seams.endCount(), 1);
        QVERIFY(MsgBoxScript::shown().value(0).text.startsWith("Unexpected Error in Fonts\r\n"));
        QCOMPARE(MsgBoxScript::shown().value(0).icon, int(vbCritical));
        QCOMPARE(printer().FontName(), QString("Arial"));
    }

    // The answer column holds the driver name of the printer picked in the dialog, and an empty
    // answer stands for cancel. After a cancel the device stays "Before", with an offset of 0.
    void setupPrinter_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancelError");
        QTest::addColumn<QString>("device");
        QTest::addColumn<float>("offset");
        // clang-format off
        QTest::newRow("an HPPCL5G printer chosen") << "HPPCL5G" << false << "Office Laser" << 72.0f;
        QTest::newRow("another printer chosen") << "PDF" << false << "Office Laser" << 0.0f;
        QTest::newRow("cancel") << "" << false << "Before" << 0.0f;
        QTest::newRow("cancel, CancelError left set by the font dialog") << "" << true << "Before" << 0.0f;
        // clang-format on
    }
    void setupPrinter()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cancelError);
        QFETCH(QString, device);
        QFETCH(float, offset);
        Seams seams;
        CommonDialogScript::enable();
        usePrinter("Before");
        // Tracking is switched off so that the later check proves SetupPrinter turned it on.
        printer().setTrackDefault(false);
        // The rows share this file name, so a leftover file would spoil the check that the
        // abandoned page was never written.
        QFile::remove(pdf("Before.pdf"));
        printer().Print("a page in progress is abandoned");
        // No row expects 999, so the offset must be refreshed even when the dialog is cancelled.
        printerSetup().PrinterLineOffset = 999;
        CommonDialog1().CancelError = cancelError;
        if (answer.isEmpty())
            CommonDialogScript::queueCancel();
        else
            CommonDialogScript::queuePrinter(pdfPrinter(pdf("office.pdf"), "Office Laser", answer));
        // With CancelError set, a cancelled dialog raises an error; 0 here means that none reached
        // the caller.
        QCOMPARE(rtErrorOf([] { SetupPrinter(); }), 0);
        // The dialog is shared, and a failed QCOMPARE returns from the test at once, so the flag
        // is cleared before the first of the comparisons below.
        CommonDialog1().CancelError = false;
        QCOMPARE(CommonDialogScript::shown().size(), 1);
        QCOMPARE(CommonDialogScript::shown()[0].action, int(cdlShowPrinter));
        QVERIFY(printer().TrackDefault());
        QVERIFY(!printer().documentOpen());
        QVERIFY(!QFile::exists(pdf("Before.pdf")));
        QCOMPARE(printer().DeviceName(), device);
        QCOMPARE(printerSetup().PrinterLineOffset, offset);
        QCOMPARE(ActivePrinterCaption(), "Active Printer: " + device);
    }

    // Any choice of printer, also outside SetupPrinter, brings the offset of the new printer.
    void everyPrinterChoiceRefreshesTheOffset()
    {
        CommonDialogScript::enable();
        usePrinter("Plain");
        QCOMPARE(printerSetup().PrinterLineOffset, 0.0f);
        printer().setTarget(pdfPrinter(pdf("pcl.pdf"), "Pcl", "HPPCL5G"));
        QCOMPARE(printerSetup().PrinterLineOffset, 72.0f);
        CommonDialog dialog;
        CommonDialogScript::queuePrinter(pdfPrinter(pdf("plain.pdf"), "Plain", "PDF"));
        dialog.ShowPrinter();
        QCOMPARE(printerSetup().PrinterLineOffset, 0.0f);
    }

    // Storing an offset for a printer that isn't current leaves the setup alone, while storing one
    // for the current printer takes effect at once: 0 stays 0 after the Office Laser value and
    // becomes 24 after the Home Inkjet one.
    void lineOffsetIsKeptPerPrinter()
    {
        usePrinter("Home Inkjet");
        SavePrinterLineOffsetSetting("Office Laser", -36);
        QCOMPARE(printerSetup().PrinterLineOffset, 0.0f);
        SavePrinterLineOffsetSetting("Home Inkjet", 24);
        QCOMPARE(printerSetup().PrinterLineOffset, 24.0f);
        usePrinter("Office Laser");
        QCOMPARE(printerSetup().PrinterLineOffset, -36.0f);
        QCOMPARE(CheckPrinterDriver(), -36.0f);
        // Names with the settings store's separators stay apart.
        SavePrinterLineOffsetSetting("ipp://host/printers/a", 10);
        SavePrinterLineOffsetSetting("ipp://host\\printers\\a", 20);
        QCOMPARE(GetPrinterLineOffsetSetting("ipp://host/printers/a"), 10.0f);
        QCOMPARE(GetPrinterLineOffsetSetting("ipp://host\\printers\\a"), 20.0f);
        QCOMPARE(GetPrinterLineOffsetSetting("Never Set"), 0.0f);
        // Text is written straight to the store, past the routine that saves numbers. Text that
        // isn't a number reads as 0, the same as a printer with no setting.
        SaveSetting(program().ExeName, "Printer Line Offset", "Garbled", "a lot");
        QCOMPARE(GetPrinterLineOffsetSetting("Garbled"), 0.0f);
    }
};

// The tests create a QWidget, which needs the application object that this macro's main function
// sets up. The moc output is included below because the Q_OBJECT class is declared in a source
// file, not a header.
QTEST_MAIN(TestPrintRoutines)
#include "test_printroutines.moc"
