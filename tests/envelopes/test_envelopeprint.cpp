// One envelope printed from the addressing window: the feed offsets, the refusals, and whole envelopes
// printed to PDF and read back.

#include "test_addressing_fixture.h"

#include "EnvelopeMarks.h"

#include "PdfGlyphs.h"
#include "PdfReadBack.h"
#include "ScriptTexts.h"
#include "SmallDisk.h"

#include "envelopes/BarCode.h"
#include "envelopes/EnvelopePrint.h"
#include "envelopes/PrintRoutines.h"
#include "envelopes/frmAddress.h"
#include "framework/ModalWindow.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace rolvek;
using namespace rolvek::test;

namespace {

constexpr int Dpi = 600;

// The top of a word's box, in tenths of an inch from the page's top edge.
double tenthsDown(const PdfWord& w)
{
    return w.box.top() / 7.2;
}
double tenthsRight(const PdfWord& w)
{
    return w.box.left() / 7.2;
}

const PdfWord* findWord(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

} // namespace

class TestEnvelopePrint : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Seams> m_seams;
    std::unique_ptr<AddressingDatabase> m_db;
    std::unique_ptr<QWidget> m_icons = makeIconStore();
    QTemporaryDir m_out;

    QString usePdf(const QString& name)
    {
        const QString file = m_out.filePath(name + ".pdf");
        printer().KillDoc();
        printer().setTarget(PrinterTarget::pdf(file, QPageSize(QPageSize::Letter), Dpi));
        printer().setOrientation(vbPRORPortrait);
        return file;
    }
    // An addressing window with a return address, the envelope and the addressee filled in; the
    // user chooses the envelope, as no preference chooses one.
    std::unique_ptr<frmAddress> filledWindow()
    {
        auto w = std::make_unique<frmAddress>();
        if (auto* envelopes = w->findChild<QComboBox*>("EnvelopeName"); envelopes->count() > 0)
            envelopes->setCurrentIndex(0);
        const QStringList addressee = {"John Smith", "12 Elm St", "Springfield, IL  62701-1234", " ", " "};
        for (int n = 1; n <= 5; ++n)
            w->findChild<QLineEdit*>(QString("MLine_%1").arg(n))->setText(addressee[n - 1]);
        return w;
    }
    void print(frmAddress& w) { QTest::mouseClick(w.findChild<QToolButton*>("cmdPrint"), Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase() { QFont::insertSubstitution("Arial", "Liberation Sans"); }
    void init()
    {
        m_seams = std::make_unique<Seams>();
        setIconStore(m_icons.get());
        m_db = std::make_unique<AddressingDatabase>();
        MsgBoxScript::clear();
        printerSetup().PrinterLineOffset = 0;
    }
    void cleanup()
    {
        printer().KillDoc();
        m_db.reset();
        QCOMPARE(m_seams->endCount(), 0);
        m_seams.reset();
    }

    void feedOffsets_data()
    {
        QTest::addColumn<int>("feed");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        QTest::addColumn<float>("line");
        QTest::addColumn<int>("column");
        // clang-format off
        QTest::newRow("#10 centre")       << 0 << 4.125 << 9.5   << 0.0f     << 0;
        QTest::newRow("#10 tray")         << 1 << 4.125 << 9.5   << -21.375f << 0;
        QTest::newRow("#10 right")        << 2 << 4.125 << 9.5   << 21.875f  << -12;
        QTest::newRow("3.875 x 8.875 right") << 2 << 3.875 << 8.875 << 23.125f << -18;
        QTest::newRow("sheet tray")       << 1 << 8.5   << 11.0  << 0.5f     << 0;
        QTest::newRow("sheet right")      << 2 << 8.5   << 11.0  << 0.0f     << 3;
        // clang-format on
    }
    void feedOffsets()
    {
        QFETCH(int, feed);
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(float, line);
        QFETCH(int, column);
        const FeedOffsets o = rolvek::feedOffsets(EnvelopeFeed(feed), height, width);
        QCOMPARE(o.FeedLineOffset, line);
        QCOMPARE(int(o.FeedColumnOffset), column);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("envelope");
        QTest::addColumn<bool>("returnAddress");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("no envelope") << false << true << "No Envelope Size has been Selected!";
        QTest::newRow("no return address") << true << false << "No Return Address has been Selected!";
        // clang-format on
    }
    void refusals()
    {
        QFETCH(bool, envelope);
        QFETCH(bool, returnAddress);
        QFETCH(QString, message);
        if (envelope)
            m_db->addEnvelope("#10");
        if (returnAddress)
            m_db->addReturnAddress("Home", {"Ann Lee"});
        auto w = filledWindow();
        const QString file = usePdf("refused");
        MsgBoxScript::clear();
        print(*w);
        QCOMPARE(MsgBoxScript::last().text, message);
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QVERIFY(!QFile::exists(file));
    }

    void envelopeWithoutPositionsIsRefused()
    {
        m_db->addEnvelope("Odd", {4.0, 9.0, QVariant(), 3, 20, 40, 0, 0, 0, 0});
        m_db->addReturnAddress("Home", {"Ann Lee"});
        auto w = filledWindow();
        const QString file = usePdf("odd");
        print(*w);
        QVERIFY(MsgBoxScript::last().text.startsWith("The envelope size 'Odd' has no size or print positions."));
        QVERIFY(!QFile::exists(file));
    }

    void cancelAtTheLoadPromptPrintsNothing()
    {
        m_db->addEnvelope("#10");
        m_db->addReturnAddress("Home", {"Ann Lee"});
        auto w = filledWindow();
        const QString file = usePdf("cancelled");
        MsgBoxScript::queueAnswer(vbCancel);
        print(*w);
        QCOMPARE(MsgBoxScript::last().text, QString("Load Envelope into Printer"));
        QVERIFY(!printer().documentOpen());
        QVERIFY(!QFile::exists(file));
    }

    void wholeEnvelopeReadBack_data()
    {
        QTest::addColumn<int>("feed");
        QTest::addColumn<double>("lineShift");
        QTest::addColumn<double>("columnShift");
        // clang-format off
        QTest::newRow("centre feed") << 0 << 0.0 << 0.0;
        QTest::newRow("right feed") << 2 << 21.875 << -12.0;
        // clang-format on
    }
    void wholeEnvelopeReadBack()
    {
        QFETCH(int, feed);
        QFETCH(double, lineShift);
        QFETCH(double, columnShift);
        // The stored places count from a quarter inch inside the paper's corner, on a PDF without a
        // border too.
        const double inset = EnvelopeOriginInsetTwips / 144;
        lineShift += inset;
        columnShift += inset;
        m_db->addEnvelope("#10", {4.125, 9.5, 3, 15, 20, 40, 34, 40, 1, 60});
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St", "", "Springfield, IL 62701"});
        auto w = filledWindow();
        w->findChild<QRadioButton*>(QString("optPrinter_%1").arg(feed))->setChecked(true);
        auto* messages = w->findChild<QComboBox*>("cboMessage");
        messages->setCurrentIndex(messages->findText("PLEASE FORWARD"));
        const QString file = usePdf(QString("envelope-%1").arg(feed));
        printer().setScaleMode(vbInches); // as an earlier page may leave it
        print(*w);
        QVERIFY(QFile::exists(file));
        QCOMPARE(pdfPageCount(file), 1);
        const QSizeF page = pdfPageSize(file);
        QVERIFY(page.width() > page.height()); // landscape

        const QList<PdfWord> words = pdfWords(file);
        const PdfWord* ann = findWord(words, "Ann");
        const PdfWord* main = findWord(words, "Main");
        const PdfWord* springfield = findWord(words, "Springfield,");
        const PdfWord* forward = findWord(words, "FORWARD");
        const PdfWord* john = findWord(words, "John");
        const PdfWord* elm = findWord(words, "Elm");
        QVERIFY(ann && main && springfield && forward && john && elm);
        QVERIFY(qAbs(tenthsDown(*ann) - (3 + lineShift)) < 0.6);
        QVERIFY(qAbs(tenthsRight(*ann) - (15 + columnShift)) < 0.3);
        const double pitch = main->box.top() - ann->box.top();
        QVERIFY(pitch > 8 && pitch < 16);
        // The blank third line keeps its place; the message stands one empty line under the fourth.
        QVERIFY(qAbs(springfield->box.top() - ann->box.top() - 3 * pitch) < 1);
        QVERIFY(qAbs(forward->box.top() - springfield->box.top() - 2 * pitch) < 1);
        QVERIFY(qAbs(tenthsDown(*john) - (20 + lineShift)) < 0.6);
        QVERIFY(qAbs(tenthsRight(*john) - (40 + columnShift)) < 0.3);
        QVERIFY(qAbs(elm->box.top() - john->box.top() - pitch) < 1.5);

        // The bars, decoded from the page, carry the ZIP+4 and its check digit 4; the FIM stands at its place.
        const QImage image = pdfPageImage(file, Dpi);
        const auto px = [](double tenths) { return int(tenths * Dpi / 10); };
        const QList<QRect> areas = darkAreas(image);
        const QRect barRegion(px(40 + columnShift) - 20, px(34 + lineShift) - 20, px(32), px(3));
        const QList<QRect> bars = areasInside(areas, barRegion);
        QCOMPARE(decodePostnet(barPattern(bars)), QString("6270112344"));
        const QRect fimRegion(px(60 + columnShift) - 20, px(1 + lineShift) - 20, px(7), px(8));
        QCOMPARE(int(areasInside(areas, fimRegion).size()), 5);
    }

    // An addressee in another script prints from a font that has its letters and copies out of the PDF
    // as typed; a character no installed font has prints as a mark of its own.
    void addresseesInOtherScriptsPrint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("letter"); // a character of the name that no Latin font has
        // clang-format off
        QTest::newRow("Chinese") << u8"王小明" << 0x660Eu;
        QTest::newRow("Greek") << u8"Αλέξανδρος Παππάς" << 0x3B1u;
        QTest::newRow("Cyrillic") << u8"Дмитрий Иванов" << 0x434u;
        QTest::newRow("Arabic") << u8"محمد علي" << 0x645u;
        QTest::newRow("Hebrew") << u8"דוד כהן" << 0x5D3u;
        QTest::newRow("Devanagari") << u8"अनिल शर्मा" << 0x928u;
        QTest::newRow("combining accents") << u8"Zoe\u0308 Rene\u0301e" << 0x308u;
        QTest::newRow("emoji") << u8"Sam \U0001F600 Lee" << 0x1F600u;
        QTest::newRow("no font has it") << u8"Sam \u0378 Lee" << 0x378u;
        // clang-format on
    }
    void addresseesInOtherScriptsPrint()
    {
        QFETCH(QString, name);
        QFETCH(uint, letter);
        m_db->addEnvelope("#10", {4.125, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, 19.875, 83});
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St", "", "Springfield, IL 62701"});
        auto w = filledWindow();
        w->findChild<QLineEdit*>("MLine_1")->setText(name);
        const QString file = usePdf(QString("script-%1").arg(QString(QTest::currentDataTag()).replace(' ', '_')));
        print(*w);
        if (name.startsWith("Sam ")) {
            // The middle of "Sam … Lee" prints: ink between the two words.
            const QImage page = pdfPageImage(file, Dpi);
            const QList<PdfWord> words = pdfWords(file);
            const PdfWord* first = findWord(words, "Sam");
            const PdfWord* last = findWord(words, "Lee");
            QVERIFY(first && last);
            const auto px = [](double points) { return int(points * Dpi / 72); };
            const QRect between(px(first->box.right()) + 2, px(first->box.top()) - Dpi / 20,
                                px(last->box.left()) - px(first->box.right()) - 4, px(first->box.height()) + Dpi / 10);
            QVERIFY2(!areasInside(darkAreas(page), between).isEmpty(), "the middle of the name prints nothing");
        }
        // As typed, in every script.
        const QString text = copiedText(file);
        const bool covered = !runTool("fc-list", {QString(":charset=%1").arg(letter, 0, 16)}).trimmed().isEmpty();
        const QString printed = covered ? name : QString(name).replace(QChar(letter), QChar(0xFFFD));
        QVERIFY2(text.contains(printed), qPrintable(text));
        for (const QByteArray& line : runTool("pdffonts", {file}).split('\n').mid(2))
            if (!line.trimmed().isEmpty())
                QVERIFY2(line.contains(" yes "), line.constData());
    }

    // The addressee's name and street in every script copy out of the envelope's PDF as typed, drawn in
    // the order ICU's bidi algorithm gives each whole line.
    void addresseesInEveryScriptReadBackInReadingOrder_data() { addScriptTextRows(); }
    void addresseesInEveryScriptReadBackInReadingOrder()
    {
        QFETCH(ScriptText, typed);
        m_db->addEnvelope("#10", {4.125, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, 19.875, 83});
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St", "", "Springfield, IL 62701"});
        auto w = filledWindow();
        w->findChild<QLineEdit*>("MLine_1")->setText(typed.name());
        w->findChild<QLineEdit*>("MLine_2")->setText(typed.street);
        const QString file = usePdf(QString("every-%1").arg(QString(typed.tag).replace(' ', '_')));
        print(*w);
        const QString text = copiedText(file);
        QVERIFY2(copiesOut(text, typed.name()), qPrintable(text));
        QVERIFY2(copiesOut(text, typed.street), qPrintable(text));
        const QList<PdfGlyph> glyphs = pdfGlyphs(file);
        QVERIFY2(someLineDraws(glyphs, typed.name()), qPrintable(bidiLetters(typed.name())));
        QVERIFY2(someLineDraws(glyphs, typed.street), qPrintable(bidiLetters(typed.street)));
    }

    // An envelope PDF on a full disk: the file could not be written, and where; the old file stays.
    void aPdfOnAFullDiskSaysWhereItCouldNotBeWritten()
    {
        SmallDisk disk(SmallDisk::Tmpfs);
        QCOMPARE(disk.kind(), SmallDisk::Tmpfs);
        m_db->addEnvelope("#10", {4.125, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, 19.875, 83});
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St", "", "Springfield, IL 62701"});
        auto w = filledWindow();
        const QString pdf = disk.file("envelope.pdf");
        const QByteArray old(30000, 'x');
        {
            QFile earlier(pdf);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(old) == old.size());
        }
        printer().KillDoc();
        printer().setTarget(PrinterTarget::pdf(pdf, QPageSize(QPageSize::Letter), Dpi));
        disk.leaveFree(0);
        print(*w);
        disk.lift();
        QStringList shown;
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            shown << box.text;
        // The load prompt, then what went wrong.
        QVERIFY2(shown.size() == 2 && shown[0] == "Load Envelope into Printer", qPrintable(shown.join("\n--\n")));
        QCOMPARE(MsgBoxScript::last().text,
                 "The PDF file could not be written.\r\n" + pdf + ": No space left on device");
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
        QCOMPARE(QDir(disk.path()).entryList({".envelope.pdf.*"}, QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!printer().documentOpen());
    }

    // The tray lifts the envelope to the top of the page, above which a FIM line near the envelope's
    // top would put the mark: it starts at the paper's top, its bars whole.
    void trayFimStartsAtTheTopOfThePage()
    {
        m_db->addEnvelope("#10", {4.125, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, 17.5, 83});
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St", "", "Springfield, IL 62701"});
        auto w = filledWindow();
        w->findChild<QRadioButton*>("optPrinter_1")->setChecked(true);
        const QString file = usePdf("tray");
        print(*w);
        const QList<QRect> bars = fimBars(darkAreas(pdfPageImage(file, Dpi)), Dpi);
        QCOMPARE(int(bars.size()), 5);
        for (const QRect& bar : bars) {
            QVERIFY2(bar.top() <= 1, qPrintable(QString("a bar starts %1 px down").arg(bar.top())));
            QVERIFY2(qAbs(bar.height() - 860 * Dpi / 1440) <= 2,
                     qPrintable(QString("a bar %1 px long on the page").arg(bar.height())));
        }
    }

    // Printed on the PDF printer of the print dialog in every feed, every installed size carries its
    // FIM and bar code where the postal service reads them: the FIM's right bar 2 in +- 1/8 from the
    // envelope's right edge, its bars from within 1/8 in of the top edge to 5/8 in +- 1/8 below it;
    // the bars in the bar code clear zone (4 3/4 in from the right edge, 5/8 in from the bottom),
    // the leftmost 3 1/2 to 4 1/4 in from the right edge. The envelope lies where its feed puts it:
    // centred against the page's right edge, lifted to the top by the tray, or low and to the left
    // in the right feed.
    void pdfPrinterPutsTheMarksWhereThePostOfficeReadsThem_data()
    {
        QTest::addColumn<QVariantList>("envelope"); // as the installation ships them
        QTest::addColumn<int>("feed");
        const QList<std::pair<const char*, QVariantList>> sizes = {
            {"#10", {4.125, 9.5, 21.875, 15, 39.5, 60.5, 57.125, 72, 19.875, 83}},
            {"#6 3/4", {3.625, 6.5, 24.375, 45, 39.5, 75.5, 54.625, 72, 22.375, 83}},
            {"6 x 9", {6, 9, 12.5, 20, 39.5, 63, 66.5, 72, 10.5, 83}},
            {"A2", {4.375, 5.75, 20.625, 53, 39.5, 79.5, 58.375, 72, 18.625, 83}},
            {"Full Sheet", {8.5, 11, 0, 0, 39.5, 53, 79, 72, 0, 0}},
        };
        const char* feeds[] = {"centre feed", "tray", "right feed"};
        for (const auto& [name, envelope] : sizes)
            for (int feed = 0; feed < 3; ++feed)
                QTest::newRow(qPrintable(QString("%1, %2").arg(name, feeds[feed]))) << envelope << feed;
    }
    void pdfPrinterPutsTheMarksWhereThePostOfficeReadsThem()
    {
        QFETCH(QVariantList, envelope);
        QFETCH(int, feed);
        m_db->addEnvelope("Installed", envelope);
        m_db->addReturnAddress("Home", {"Ann Lee", "1 Main St", "", "Springfield, IL 62701"});
        auto w = filledWindow();
        w->findChild<QRadioButton*>(QString("optPrinter_%1").arg(feed))->setChecked(true);
        const QString file =
            m_out.filePath(QString("pdfprinter-%1.pdf")
                               .arg(QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]"), "_")));
        printer().KillDoc();
        printer().setTarget(PrinterTarget::pdfPrinter(file));
        QCOMPARE(printer().target().margins.left(), DefaultPdfPrinterMargin * 72);
        print(*w);
        const EnvelopeOnPage on = envelopeOnPage(envelope[0].toDouble(), envelope[1].toDouble(), EnvelopeFeed(feed));
        const QStringList faults =
            uspsFaults(pdfPageImage(file, Dpi), Dpi, on, envelope[8].toDouble() > 0, QString("6270112344"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

QTEST_MAIN(TestEnvelopePrint)
#include "test_envelopeprint.moc"
