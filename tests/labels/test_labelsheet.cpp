/*
 * Drives a LabelSheet through whole label runs and compares what came of them: the boxes shown,
 * the tags of the places, the queue and the PDF. A run goes through ConfirmLabelRun, which asks
 * the count question, and then a print call; answers are queued beforehand, in the order the boxes
 * will take them. Places count from 1 to 10 in the test data and from 0 to 9 in calls to the
 * sheet, and a run fills the free places from 10 downwards. The tests share one database
 * connection and one printer, so a test that prints first points the printer at its own PDF.
 */
#include "LabelReadBack.h"
#include "PdfGlyphs.h"
#include "PdfReadBack.h"
#include "ScriptTexts.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include "envelopes/FontSpec.h"
#include "labels/LabelSheet.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// The tests insert rows for the other stocks they print on but not for this one, so a row of this
// name has to be in the Labels table already.
const QString SheetStock = "Address Labels 4 x 2 in, 10 per Sheet";
const QString PrintedProperly = "Did the labels print properly?";
const QString RoomText =
    "The limit of 10 labels per page has been reached.\r\nPlease print the stored labels before continuing";
const QString PlaceOneText = "Used Labels must be marked beginning at the bottom of the page\r\n"
                             "Marking this label indicates that there are no labels to print!\r\n"
                             "Please mark the used labels correctly, or use a new sheet of labels.";
const QString CountZipText =
    "Invalid Zip Code Specified!\r\nIf present, zip code must be either\r\n5 or 9-digits in length\r\n";
// The installed sheet stock's positions, in tenths of an inch.
constexpr double RAddrRow = 6, RAddrCol = 3, AddrRow = 14, AddrCol = 10, BarCodeRow = 23, BarCodeCol = 10;
// A sheet stock's positions, in tenths of an inch.
struct SheetPositions
{
    double RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, BarCodeCol;
};
// The values are matched to the fields by order alone. All six are doubles, so a swapped pair
// would compile and only show as wrong positions on the page.
constexpr SheetPositions InstalledPositions{RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, BarCodeCol};
// A stock of the same sheet whose blocks stand elsewhere on the label.
const QString OtherStock = "Address Labels, Blocks Moved";
// Every value differs from the installed stock's, so a block printed from the installed positions
// instead of the stock's row lands outside the tolerances.
constexpr SheetPositions OtherPositions{5, 4, 12, 12, 22, 12};
// At this resolution a pixel is 2.4 twips or 0.12 points, so the one or two pixels allowed for
// rules and bars stay under a quarter of a point.
constexpr int Dpi = 600;

// The text is compared whole, line breaks included, and the wording does not change with the
// number: one label still reads "1 Labels".
QString countQuestion(int labels)
{
    return "If there are blank labels on your label stock, be sure to feed the end of the sheet with the missing "
           "labels LAST.\r\n\r\nYou are about to print " +
           QString::number(labels) + " Labels\r\nDo you wish to continue?";
}

// Two digits, padded with a zero: 1 gives "Name01" and 42 gives "Name42". Without a space the name
// comes back from the PDF as a single word, which is how the tests find an entry.
QString nameOf(int n)
{
    return QString("Name%1").arg(n, 2, 10, QChar('0'));
}

// The name stands at index 1 behind an empty first line, yet it is the first line printed; the
// street follows and the ZIP line is the third line of the block.
AddressLines entry(int n, const QString& zipLine = "Springfield IL 62704")
{
    return {QString(), nameOf(n), "12 Oak Street", zipLine, QString(), QString()};
}

// Names run from 1 upwards in queue order. printedPlaces searches for the same names, so it suits
// queues built here and not those with names of their own.
LabelQueue entries(int count)
{
    LabelQueue queue;
    for (int n = 1; n <= count; ++n)
        queue << entry(n);
    return queue;
}

// The fonts of a label window that has loaded without preferences.
const AddressFonts Fonts{FontSpec{"Arial", 10}, FontSpec{"Arial", 10}};

// The blank line before the town is deliberate: it is not closed up in print, so the town stands
// two normal lines below the street's top.
ReturnLines returnLines()
{
    return {QString(), "Rolvek Sender", "1 Return Way", QString(), "Springfield, IL 62701"};
}

// The place states as the buttons' tags, index 0 to 9.
QString tagsOf(const LabelSheet& sheet)
{
    // The character at index i belongs to place i + 1, so "0000000222" means places 8, 9 and 10
    // are used. Tests index this string by place, which holds as long as a tag is one character.
    QString tags;
    for (int i = 0; i < LabelSheet::Places; ++i)
        tags += sheet.Tag(i);
    return tags;
}

QStringList shownTexts()
{
    QStringList texts;
    for (const MsgBoxRecord& box : MsgBoxScript::shown())
        texts << box.text;
    return texts;
}

// A static cursor shows the rows as they were when it was opened, so a test that inserts or
// deletes a stock has to do so before calling this.
Recordset openLabels()
{
    return DataConn.OpenRecordset("SELECT * FROM Labels", CursorType::Static, LockType::ReadOnly);
}

// Takes places from 1 and passes indexes from 0. The call toggles, so naming a place twice leaves
// it free again, and place 1 on a fresh sheet is refused with a box.
void markUsed(LabelSheet& sheet, const QList<int>& places)
{
    for (const int p : places)
        sheet.ToggleUsedLabel(p - 1);
}

// A place's corner on the page in points: column offset 0 or 41.5, text rows 0.5, 20.5 ... tenths.
double columnOffset(int place)
{
    // Even places are the right column. Places 9 and 10 share the bottom row, at 0 and 41.5 tenths
    // from the left.
    return place % 2 == 0 ? 41.5 : 0;
}
double textRowOffset(int place)
{
    // The integer division pairs the places of a row: both 9 and 10 give 4 * 20 + 0.5 = 80.5
    // tenths, and both 1 and 2 give 0.5.
    return (place - 1) / 2 * 20 + 0.5;
}
double points(double tenths)
{
    // A tenth of an inch is 7.2 points. Rules and bars are worked out further down in twips
    // instead, at 144 to the tenth.
    return tenths * 7.2;
}

bool wordAt(const QList<PdfWord>& words, const QString& text, double left, double top)
{
    // The text must match exactly while the corner may be off by 1.5 points across and 2.5 down,
    // which leaves room for the gap between a text position and the word's box in the PDF.
    for (const PdfWord& w : words)
        if (w.text == text && qAbs(w.box.left() - left) < 1.5 && qAbs(w.box.top() - top) < 2.5)
            return true;
    return false;
}

// The place whose addressee block begins where the word stands; 0 for none.
int placeOfAddressee(const QRectF& box)
{
    // Rows are 144 points apart and columns 298.8, far more than the tolerances, so at most one
    // place can match. The positions are the installed stock's; an addressee on another stock
    // would give 0.
    for (int p = 1; p <= LabelSheet::Places; ++p)
        if (qAbs(box.left() - points(AddrCol + columnOffset(p))) < 1.5 &&
            qAbs(box.top() - points(AddrRow + textRowOffset(p))) < 2.5)
            return p;
    return 0;
}

// Where the entries of a queue were printed, in queue order, found by their first lines.
QList<int> printedPlaces(const QString& pdf, int queued)
{
    // A name that is not in the PDF adds nothing, which makes the list shorter than the queue,
    // while a name at no known place adds 0. Both therefore fail a comparison with the expected
    // places.
    QList<int> places;
    // A run that was refused leaves no file, and the empty list is then the right answer, as in
    // the row where the count question is answered No.
    if (!QFileInfo::exists(pdf))
        return places;
    const QList<PdfWord> words = pdfWords(pdf);
    for (int n = 1; n <= queued; ++n) {
        const QRectF box = wordBox(words, nameOf(n));
        if (!box.isNull())
            places << placeOfAddressee(box);
    }
    return places;
}

// The height of a text line of a font, in points.
double lineHeight(const QString& font, double size, bool bold)
{
    // This sets the font of the shared printer and leaves it so. TextHeight is in twips, 20 to the
    // point, hence the division.
    Printer& p = printer();
    p.setFontName(font);
    p.setFontSize(size);
    p.setFontBold(bold);
    p.setFontItalic(false);
    return p.TextHeight() / 20;
}

} // namespace

class TestLabelSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    QTemporaryDir m_out;
    std::unique_ptr<LabelProgramFolder> m_folder;
    // The indexes and button states reported by the sheet's two callbacks, in the order they came.
    // The callbacks hold this object's address, so a sheet must not outlive it.
    QList<int> m_changed;
    QList<bool> m_buttons;

    QString pdf(const QString& name) const { return m_out.filePath(name + ".pdf"); }
    // The printer to a PDF named after the test's data row.
    QString pdfOfRow(const QString& prefix) const
    {
        // The row's name becomes part of the file name, so row names within a test must differ, or
        // a check that no file exists could find another row's output. It works in tests with data
        // rows only, as others have no row name.
        const QString file = pdf(prefix + "-" + QTest::currentDataTag());
        printToPdf(file);
        return file;
    }

    LabelSheet makeSheet()
    {
        // Emptied here so that a new sheet starts with no calls recorded from an earlier one.
        m_changed.clear();
        m_buttons.clear();
        return LabelSheet({[this](int index) { m_changed << index; }, [this](bool on) { m_buttons << on; }});
    }

    // One run of "Print Label" with its answers; true when the queue was emptied.
    bool printLabels(LabelSheet& sheet, LabelQueue& queue, int countAnswer = vbYes, int printAnswer = vbYes,
                     const QString& stock = SheetStock)
    {
        // Both answers are queued before either question is asked: first for the count, then for
        // whether the labels printed properly. If the count is refused, the && below keeps
        // PrintLabels from being called at all.
        MsgBoxScript::queueAnswer(countAnswer);
        MsgBoxScript::queueAnswer(printAnswer);
        Recordset labels = openLabels();
        return sheet.ConfirmLabelRun(labels, stock, int(queue.size())) &&
               sheet.PrintLabels(queue, returnLines(), Fonts);
    }

    // The window the routines under test show their boxes from.
    std::unique_ptr<test::WindowInUse> m_inUse;
    // Only the print queue row of printedSheetReadsBack depends on this. Keeping the result here,
    // with the reason in m_queueMissing, lets the other tests run where no print server can be
    // started.
    bool m_queueReady = false;
    QString m_queueMissing;

private Q_SLOTS:
    void initTestCase()
    {
        m_queueReady = PrintQueue::useRunServer(&m_queueMissing);
        // Set before the program folder is made, so that settings looked up from then on come from
        // a temporary folder and not from the user's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_folder = std::make_unique<LabelProgramFolder>();
        // The title given here is the one the tests expect on the message boxes.
        m_inUse = std::make_unique<test::WindowInUse>("Label Addresser");
    }
    void cleanupTestCase() { m_folder.reset(); }

    void placesOfARun_data()
    {
        // used and printedAt hold places counted from 1, printedAt in queue order; tags is read by
        // index from 0, as they stand after the run.
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("countAnswer");
        QTest::addColumn<int>("printAnswer");
        QTest::addColumn<QList<int>>("printedAt");
        QTest::addColumn<QString>("tags");
        // clang-format off
        QTest::newRow("fresh sheet, three entries, Yes") << QList<int>{} << 3 << int(vbYes) << int(vbYes) << QList<int>{10, 9, 8} << "0000000222";
        // The last question comes after the printing, so No still leaves three labels in the PDF.
        // What it changes is the bookkeeping: the places stay free and the queue is kept, so the
        // run can be repeated.
        QTest::newRow("fresh sheet, three entries, No") << QList<int>{} << 3 << int(vbYes) << int(vbNo) << QList<int>{10, 9, 8} << "0000000000";
        QTest::newRow("9 and 10 used, eight entries, Yes") << QList<int>{9, 10} << 8 << int(vbYes) << int(vbYes) << QList<int>{8, 7, 6, 5, 4, 3, 2, 1} << "2222222222";
        QTest::newRow("9 and 10 used, three entries, No") << QList<int>{9, 10} << 3 << int(vbYes) << int(vbNo) << QList<int>{8, 7, 6} << "0000000022";
        // Place 10 is passed over and the entries take 9, 8 and 7. Place 4 is never reached but
        // keeps its mark, which gives tags at indexes 3, 6, 7, 8 and 9.
        QTest::newRow("4 and 10 used, three entries, Yes") << QList<int>{4, 10} << 3 << int(vbYes) << int(vbYes) << QList<int>{9, 8, 7} << "0002002222";
        QTest::newRow("count question No") << QList<int>{9, 10} << 3 << int(vbNo) << int(vbYes) << QList<int>{} << "0000000022";
        // With nothing queued both questions are still asked, and the run still counts as having
        // emptied the queue.
        QTest::newRow("empty queue still asks") << QList<int>{} << 0 << int(vbYes) << int(vbYes) << QList<int>{} << "0000000000";
        // clang-format on
    }
    void placesOfARun()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, queued);
        QFETCH(int, countAnswer);
        QFETCH(int, printAnswer);
        QFETCH(QList<int>, printedAt);
        QFETCH(QString, tags);
        Seams seams;
        const QString file = pdfOfRow("run");
        LabelSheet sheet = makeSheet();
        markUsed(sheet, used);
        // Drops whatever was recorded while marking, so that the list compared below comes from
        // the run alone.
        m_buttons.clear();
        LabelQueue queue = entries(queued);

        const bool emptied = printLabels(sheet, queue, countAnswer, printAnswer);

        const bool confirmed = countAnswer == vbYes;
        QCOMPARE(emptied, confirmed && printAnswer == vbYes);
        // The box list also proves the order and that nothing else was shown: a refused count ends
        // the run after one box.
        QCOMPARE(shownTexts(), confirmed ? QStringList({countQuestion(queued), PrintedProperly})
                                         : QStringList({countQuestion(queued)}));
        QCOMPARE(MsgBoxScript::shown().first().icon, int(vbQuestion));
        QCOMPARE(MsgBoxScript::shown().first().title, QString("Label Addresser"));
        QCOMPARE(queue.size(), emptied ? 0 : queued);
        // The buttons are switched on once, and only when the queue was emptied; a run answered No
        // leaves them as they were.
        QCOMPARE(m_buttons, emptied ? QList<bool>{true} : QList<bool>{});
        QCOMPARE(tagsOf(sheet), tags);
        for (int i = 0; i < LabelSheet::Places; ++i) {
            QCOMPARE(sheet.LabelUsed(i), tags[i] == '2');
            // A used place shows its index five times, not its place number: place 10 shows
            // "99999". A free place has an empty caption.
            QCOMPARE(sheet.Caption(i), tags[i] == '2' ? QString(5, QChar('0' + i)) : QString());
        }
        QCOMPARE(printedPlaces(file, queued), printedAt);
        // The count is the one from before the printing. With 9 and 10 used and eight entries
        // printed it is still 8, although every tag now says used.
        if (confirmed)
            QCOMPARE(sheet.FreeLabels(), 10 - int(used.size()));
    }

    void nextRunContinuesUpwards()
    {
        Seams seams;
        LabelSheet sheet = makeSheet();
        printToPdf(pdf("first"));
        LabelQueue first = entries(3);
        QVERIFY(printLabels(sheet, first));
        const QString file = pdf("second");
        printToPdf(file);
        LabelQueue second = entries(2);
        QVERIFY(printLabels(sheet, second));
        // The first run took 10, 9 and 8 and marked them, so the same sheet object goes on at 7
        // and 6.
        QCOMPARE(printedPlaces(file, 2), QList<int>({7, 6}));
        QCOMPARE(tagsOf(sheet), QString("0000022222"));
        QCOMPARE(sheet.Caption(9), QString("99999"));
        QCOMPARE(sheet.Caption(5), QString("55555"));

        // Without a count question of its own a run prints nothing.
        MsgBoxScript::clear();
        const QString third = pdf("third");
        printToPdf(third);
        LabelQueue unasked = entries(1);
        // The earlier confirmation was spent by the second run: PrintLabels returns false without
        // a box, keeps the entry and starts no file.
        QVERIFY(!sheet.PrintLabels(unasked, returnLines(), Fonts));
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(unasked.size(), 1);
        QVERIFY(!QFileInfo::exists(third));
    }

    void markingPlaces()
    {
        Seams seams;
        LabelSheet sheet = makeSheet();
        // The call and the callback both use the index, so 4 is place 5 on the sheet.
        sheet.ToggleUsedLabel(4);
        QCOMPARE(sheet.Tag(4), QString("2"));
        QCOMPARE(sheet.Caption(4), QString("44444"));
        QCOMPARE(m_changed, QList<int>{4});
        sheet.ToggleUsedLabel(4);
        QCOMPARE(sheet.Tag(4), QString("0"));
        QCOMPARE(sheet.Caption(4), QString());
        QVERIFY(!sheet.LabelUsed(4));

        // Place 1 is never marked used by hand: that would leave no label to print on.
        m_changed.clear();
        sheet.ToggleUsedLabel(0);
        QCOMPARE(shownTexts(), QStringList{PlaceOneText});
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(tagsOf(sheet), QString("0000000000"));
        QVERIFY(m_changed.isEmpty());

        // A place 1 used by printing is freed by its button.
        printToPdf(pdf("whole"));
        // Ten entries are the way to get place 1 marked, since the button refuses to mark it.
        LabelQueue queue = entries(10);
        QVERIFY(printLabels(sheet, queue));
        QCOMPARE(tagsOf(sheet), QString("2222222222"));
        MsgBoxScript::clear();
        // The refusal holds for marking only. Place 1 is used by now, so the same call frees it
        // and shows no box.
        sheet.ToggleUsedLabel(0);
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QCOMPARE(tagsOf(sheet), QString("0222222222"));

        sheet.ResetUsedLabels(true);
        QCOMPARE(tagsOf(sheet), QString("0000000000"));
    }

    void roomLimit_data()
    {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("room");
        // clang-format off
        QTest::newRow("fresh sheet, nine queued") << QList<int>{} << 9 << true;
        // Room means space for one more label, so the queue must be smaller than the number of
        // free places: nine of ten pass, ten of ten do not.
        QTest::newRow("fresh sheet, ten queued") << QList<int>{} << 10 << false;
        QTest::newRow("9 and 10 used, seven queued") << QList<int>{9, 10} << 7 << true;
        QTest::newRow("9 and 10 used, eight queued") << QList<int>{9, 10} << 8 << false;
        // One free place and an empty queue still leave room for one entry; the next row, with
        // that entry queued, does not.
        QTest::newRow("all but place 1 used, nothing queued") << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10} << 0 << true;
        QTest::newRow("all but place 1 used, one queued") << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10} << 1 << false;
        // clang-format on
    }
    void roomLimit()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, queued);
        QFETCH(bool, room);
        Seams seams;
        LabelSheet sheet = makeSheet();
        markUsed(sheet, used);
        QCOMPARE(sheet.rtnLabelRoom(queued), room);
        if (room) {
            QVERIFY(MsgBoxScript::shown().isEmpty());
            // The marking above was not cleared from the list, so this also shows that marking
            // places leaves the buttons alone.
            QVERIFY(m_buttons.isEmpty());
            return;
        }
        QCOMPARE(shownTexts(), QStringList{RoomText});
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(MsgBoxScript::last().title, QString("Label Addresser"));
        // Running out of room switches the buttons off once; an emptied queue is what switches
        // them on again.
        QCOMPARE(m_buttons, QList<bool>{false});
    }

    void fullSheet_data()
    {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("entryAdded");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("tags");
        // clang-format off
        QTest::newRow("fresh sheet, three entries") << QList<int>{} << 3 << true << 7 << int(vbYes) << "0000000000";
        QTest::newRow("9 and 10 used, three entries, No") << QList<int>{9, 10} << 3 << true << 5 << int(vbNo) << "0000000022";
        // Nine places are free and two are taken by the queue, so seven copies fill the sheet.
        // After Yes all marks are gone, place 10's included, because the next run starts on a new
        // sheet.
        QTest::newRow("10 used, two entries") << QList<int>{10} << 2 << true << 7 << int(vbYes) << "0000000000";
        QTest::newRow("10 used, nine entries") << QList<int>{10} << 9 << true << 0 << int(vbYes) << "0000000000";
        QTest::newRow("ten entries get no copies") << QList<int>{} << 10 << true << 0 << int(vbYes) << "0000000000";
        // With no last entry the copies are empty addresses, ten of them, and they still count as
        // labels and are printed.
        QTest::newRow("no entry added yet") << QList<int>{} << 0 << false << 10 << int(vbYes) << "0000000000";
        // clang-format on
    }
    void fullSheet()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, queued);
        QFETCH(bool, entryAdded);
        QFETCH(int, copies);
        QFETCH(int, answer);
        QFETCH(QString, tags);
        Seams seams;
        const QString file = pdfOfRow("full");
        LabelSheet sheet = makeSheet();
        markUsed(sheet, used);
        LabelQueue queue = entries(queued);
        // Name42 is outside the names of the queue, which go up to Name10, so the copies can be
        // counted apart from the entries.
        const AddressLines last = entryAdded ? entry(42, "Boston MA 02134") : AddressLines{};

        QCOMPARE(sheet.PadFullSheet(queue, last), copies);
        QCOMPARE(int(queue.size()), queued + copies);
        // The copies go behind the existing entries, which keep their order; this checks only the
        // added ones.
        for (int i = queued; i < queue.size(); ++i)
            QCOMPARE(queue[i], last);

        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueAnswer(answer);
        Recordset labels = openLabels();
        QVERIFY(sheet.ConfirmLabelRun(labels, SheetStock, int(queue.size())));
        // The result follows the last answer alone. The labels are in the PDF either way, as the
        // counts below require.
        QCOMPARE(sheet.PrintFullSheet(queue, returnLines(), Fonts), answer == vbYes);

        QCOMPARE(tagsOf(sheet), tags);
        QCOMPARE(int(queue.size()), answer == vbYes ? 0 : queued + copies);
        int printed = 0;
        int lastEntries = 0;
        // "TO:" is printed once on each label, blank ones too, so it counts labels, while Name42
        // counts only copies that carry an address.
        for (const PdfWord& w : pdfWords(file)) {
            printed += w.text == "TO:";
            lastEntries += w.text == nameOf(42);
        }
        QCOMPARE(printed, queued + copies);
        QCOMPARE(lastEntries, entryAdded ? copies : 0);
    }

    void stockRowProblemsPrintNothing_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("no such stock") << "Shipping Labels 3 x 1 in" << "The Label Stock \"Shipping Labels 3 x 1 in\" could not be " "found.\r\nNothing has been printed.";
        QTest::newRow("no addressee row") << "Stock Without AddrRow" << "The Label Stock \"Stock Without AddrRow\" has no print position in " "AddrRow.\r\nNothing has been printed.";
        QTest::newRow("no return address place") << "Stock Without Return Place" << "The Label Stock \"Stock Without Return Place\" has no print " "position in RAddrRow, RAddrCol.\r\nNothing has been printed.";
        // clang-format on
    }
    void stockRowProblemsPrintNothing()
    {
        QFETCH(QString, stock);
        QFETCH(QString, message);
        Seams seams;
        // The table outlives a test, so a row of this name is removed first. For the stock that
        // must not exist this is the whole preparation; for the others it keeps the insert from
        // adding a second row.
        DataConn.Execute("DELETE FROM Labels WHERE Name = ?", {stock});
        const QString insert = "INSERT INTO Labels (Name, UseTemplate, RAddrRow, RAddrCol, AddrRow, AddrCol, "
                               "BarCodeRow, BarCodeCol) VALUES (?, 0, ?, ?, ?, 10, 23, 10)";
        if (stock == "Stock Without AddrRow")
            DataConn.Execute(insert, {stock, 6, 3, QVariant()});
        // An empty QVariant is stored as NULL. Both return positions are missing here, and the
        // message has to name both.
        if (stock == "Stock Without Return Place")
            DataConn.Execute(insert, {stock, QVariant(), QVariant(), 14});
        const QString file = pdfOfRow("stock");
        LabelSheet sheet = makeSheet();
        markUsed(sheet, {10});
        LabelQueue queue = entries(2);
        Recordset labels = openLabels();

        // The stock is checked before the count question, so no answer is queued. PrintLabels then
        // finds no confirmed run and stays silent, which leaves the one message in the list.
        QVERIFY(!sheet.ConfirmLabelRun(labels, stock, int(queue.size())));
        QVERIFY(!sheet.PrintLabels(queue, returnLines(), Fonts));
        QCOMPARE(shownTexts(), QStringList{message});
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(seams.endCount(), 0);
        QCOMPARE(queue.size(), 2);
        QCOMPARE(tagsOf(sheet), QString("0000000002"));
        QVERIFY(!QFileInfo::exists(file));
    }

    // Places marked used after the entries were queued leave fewer free labels than entries.
    void overfullQueueRefused()
    {
        Seams seams;
        const QString file = pdf("overfull");
        printToPdf(file);
        LabelSheet sheet = makeSheet();
        LabelQueue queue = entries(5);
        // Six marks leave places 1, 8, 9 and 10, four for five entries.
        markUsed(sheet, {2, 3, 4, 5, 6, 7});
        MsgBoxScript::queueAnswer(vbYes);
        Recordset labels = openLabels();
        // Confirming succeeds, as only the count is asked here. The comparison with the free
        // places comes in PrintLabels, before a document is opened, so no file appears.
        QVERIFY(sheet.ConfirmLabelRun(labels, SheetStock, int(queue.size())));
        QVERIFY(!sheet.PrintLabels(queue, returnLines(), Fonts));
        QCOMPARE(shownTexts(),
                 QStringList({countQuestion(5), "There are 5 labels to print, but only 4 free labels on the sheet.\r\n"
                                                "Please mark the used labels correctly, or print the stored labels on "
                                                "a new sheet of labels."}));
        QCOMPARE(queue.size(), 5);
        QCOMPARE(tagsOf(sheet), QString("0222222000"));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!printer().documentOpen());
    }

    // A PDF that cannot be written says so and where; the queue, the marks and the old file stay.
    void printerFailureKeepsQueueAndPlaces_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("no such folder") << false;
        QTest::newRow("full disk") << true;
    }
    void printerFailureKeepsQueueAndPlaces()
    {
        QFETCH(bool, fullDisk);
        Seams seams;
        SmallDisk disk(SmallDisk::Tmpfs);
        // The folder is never created, so the PDF cannot be opened for writing; the full disk row
        // replaces this path.
        QString pdf = m_out.filePath("no such folder/labels.pdf");
        // A file with known content, written and closed before the disk is filled. It must come
        // back byte for byte, so a failed print may not cut short or overwrite the PDF already
        // there.
        const QByteArray old(20000, 'x');
        if (fullDisk) {
            QCOMPARE(disk.kind(), SmallDisk::Tmpfs);
            pdf = disk.file("labels.pdf");
            QFile earlier(pdf);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(old) == old.size());
            earlier.close();
            disk.leaveFree(0);
        }
        printToPdf(pdf);
        LabelSheet sheet = makeSheet();
        markUsed(sheet, {10});
        m_buttons.clear();
        LabelQueue queue = entries(3);
        QVERIFY(!printLabels(sheet, queue));
        disk.lift();
        const QStringList shown = shownTexts();
        // Two boxes, the count question and the error: after a failure nobody is asked whether the
        // labels printed properly, and the second queued answer is not used.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], countQuestion(3));
        QVERIFY2(shown[1].startsWith("The PDF file could not be written.\r\n" + pdf + ": "), qPrintable(shown[1]));
        if (fullDisk) {
            QVERIFY2(shown[1].contains("No space left on device"), qPrintable(shown[1]));
            QFile kept(pdf);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), old);
        }
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(seams.endCount(), 0);
        QCOMPARE(queue.size(), 3);
        QCOMPARE(tagsOf(sheet), QString("0000000002"));
        QVERIFY(m_buttons.isEmpty());
        QVERIFY(!printer().documentOpen());
    }

    // Addressees in other scripts print on the sheet from fonts that have their letters, and a letter
    // no installed font has prints as the replacement mark.
    void addresseesInOtherScriptsPrint()
    {
        Seams seams;
        // The first five names must come back unchanged. The sixth has an emoji, checked by its
        // ink, and the last has U+0378, a code point with no character assigned, so no font has a
        // letter for it.
        const QStringList names = {u8"王小明",    u8"Αλέξανδρος",         u8"Дмитрий",  u8"דוד כהן",
                                   u8"Zoe\u0308", u8"Sam \U0001F600 Lee", u8"Ux\u0378x"};
        LabelQueue queue;
        for (const QString& name : names)
            queue << AddressLines{QString(), name, "12 Oak Street", "Springfield IL 62704", QString(), QString()};
        const QString pdf = m_out.filePath("scripts.pdf");
        printToPdf(pdf);
        LabelSheet sheet = makeSheet();
        QVERIFY(printLabels(sheet, queue));
        // Text taken from a PDF can hold invisible direction marks around right-to-left words;
        // left in, they would keep the Hebrew name from matching.
        static const QRegularExpression marks("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]");
        const QString text = pdfText(pdf).remove(marks);
        for (const QString& name : {names[0], names[1], names[2], names[3], names[4]})
            QVERIFY2(text.contains(name), qPrintable(name + " in\n" + text));
        QVERIFY2(text.contains(QString("Ux") + QChar(0xFFFD) + "x"), qPrintable(text));
        // The emoji prints between its neighbours.
        const QList<PdfWord> words = pdfWords(pdf);
        const PdfWord* sam = nullptr;
        const PdfWord* lee = nullptr;
        for (const PdfWord& w : words) {
            if (w.text == "Sam")
                sam = &w;
            // Lee counts only on the same line as Sam, within 2 points, so that the space measured
            // below lies between the two.
            if (w.text == "Lee" && sam && qAbs(w.box.top() - sam->box.top()) < 2)
                lee = &w;
        }
        QVERIFY(sam && lee);
        const auto px = [](double points) { return int(points * Dpi / 72); };
        // The strip between the two words, two pixels clear of each so their own ink is left out.
        // It reaches 30 pixels above the line and 30 below, since an emoji can be taller than the
        // letters.
        const QRect between(px(sam->box.right()) + 2, px(sam->box.top()) - Dpi / 20,
                            px(lee->box.left()) - px(sam->box.right()) - 4, px(sam->box.height()) + Dpi / 10);
        QVERIFY2(!areasInside(darkAreas(pdfPageImage(pdf, Dpi)), between).isEmpty(), "the emoji prints nothing");
        // pdffonts prints two heading lines, skipped here, and then a line for each font; the
        // blank end of the output is passed over.
        for (const QByteArray& line : runTool("pdffonts", {pdf}).split('\n').mid(2))
            if (!line.trimmed().isEmpty())
                QVERIFY2(line.contains(" yes "), line.constData());
    }

    // A sheet of addressees in every script: each name and street copies out as typed, drawn in the
    // order ICU's bidi algorithm gives the whole line.
    void everyScriptReadsBackInReadingOrder()
    {
        Seams seams;
        const QList<ScriptText> texts = scriptTexts();
        // A sheet's ten labels at a time.
        for (qsizetype from = 0; from < texts.size(); from += 10) {
            // The last part may hold fewer than ten texts. Each part gets a new sheet with all
            // places free and a PDF named after its first index, such as every-script-10.pdf.
            const QList<ScriptText> sheetful = texts.mid(from, 10);
            LabelQueue queue;
            for (const ScriptText& t : sheetful)
                queue << AddressLines{QString(), t.name(), t.street, "Springfield IL 62704", QString(), QString()};
            const QString pdf = m_out.filePath(QString("every-script-%1.pdf").arg(from));
            printToPdf(pdf);
            LabelSheet sheet = makeSheet();
            QVERIFY(printLabels(sheet, queue));
            const QString text = copiedText(pdf);
            const QList<PdfGlyph> glyphs = pdfGlyphs(pdf);
            for (const ScriptText& t : sheetful) {
                for (const QString& typed : {t.name(), t.street}) {
                    // Two separate checks: the characters must copy out as typed, and the glyphs
                    // must be drawn in the right order. Right-to-left text can pass one and fail
                    // the other.
                    QVERIFY2(copiesOut(text, typed), qPrintable(typed + " in\n" + text));
                    QVERIFY2(someLineDraws(glyphs, typed), qPrintable(typed + ": " + bidiLetters(typed)));
                }
            }
        }
    }

    // An addressee block near the left edge: "TO:" goes to the edge of the page in the left column only;
    // a stock without a bar row prints no bars, although its entries have ZIPs.
    void narrowStockWithoutBars()
    {
        Seams seams;
        const QString stock = "Narrow Stock Without Bars";
        DataConn.Execute("DELETE FROM Labels WHERE Name = ?", {stock});
        // AddrCol 4 is less than the 7 tenths by which "TO:" stands to the left of the addressee,
        // and BarCodeRow is NULL.
        DataConn.Execute("INSERT INTO Labels (Name, UseTemplate, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, "
                         "BarCodeCol) VALUES (?, 0, 6, 3, 14, 4, NULL, 10)",
                         {stock});
        const QString file = pdf("narrow");
        printToPdf(file);
        LabelSheet sheet = makeSheet();
        LabelQueue queue = entries(2);
        MsgBoxScript::queueAnswer(vbYes);
        MsgBoxScript::queueAnswer(vbYes);
        Recordset labels = openLabels();
        QVERIFY(sheet.ConfirmLabelRun(labels, stock, int(queue.size())));
        QVERIFY(sheet.PrintLabels(queue, returnLines(), Fonts));

        const QList<PdfWord> words = pdfWords(file);
        // Entry 1 at place 10 (right column), entry 2 at place 9 (left column), both on the bottom row.
        const double top = points(14 + textRowOffset(9));
        QVERIFY(wordAt(words, nameOf(1), points(4 + 41.5), top));
        // In the right column there is space: 4 + 41.5 - 7 = 38.5 tenths. In the left column the
        // same sum is -3, off the paper, so "TO:" is expected at 0.
        QVERIFY(wordAt(words, "TO:", points(4 + 41.5 - 7), top));
        QVERIFY(wordAt(words, nameOf(2), points(4), top));
        QVERIFY(wordAt(words, "TO:", 0, top));
        // Where the bars of a bar row of 0 would stand, above the bottom row's labels, the page is white.
        const QList<QRect> areas = darkAreas(pdfPageImage(file, 150));
        // A page without any ink would pass the next check for the wrong reason.
        QVERIFY(!areas.isEmpty());
        QVERIFY(areasInside(areas, pixelRect(QRectF(0, 80 * 144 - 30, 12240, 220), 150)).isEmpty());
    }

    // A whole sheet read back: each label's return block, rule, "TO:" block and bars at its place, its
    // offsets from the paper's corner whatever border the printer leaves, and nothing off its label.
    void printedSheetReadsBack_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("border");
        // clang-format off
        QTest::newRow("installed stock, PDF without a border") << SheetStock << "none";
        QTest::newRow("installed stock, PDF printer, its default border") << SheetStock << "";
        QTest::newRow("installed stock, PDF printer, no border") << SheetStock << "0";
        QTest::newRow("installed stock, PDF printer, 0.17 in border") << SheetStock << "0.17";
        QTest::newRow("other stock, PDF printer, its default border") << OtherStock << "";
        QTest::newRow("other stock, PDF printer, no border") << OtherStock << "0";
        QTest::newRow("installed stock, the print queue") << SheetStock << "queue";
        // clang-format on
    }
    void printedSheetReadsBack()
    {
        QFETCH(QString, stock);
        QFETCH(QString, border);
        // Fails the row with the stored reason when the print server is not there; rows that print
        // to a PDF pass straight through.
        QVERIFY2(border != "queue" || m_queueReady, qPrintable(m_queueMissing));
        PrintQueue printQueue;
        Seams seams;
        const SheetPositions at = stock == SheetStock ? InstalledPositions : OtherPositions;
        // Done for the rows of the installed stock as well, so the table is the same for each row
        // whatever ran before.
        DataConn.Execute("DELETE FROM Labels WHERE Name = ?", {OtherStock});
        DataConn.Execute("INSERT INTO Labels (Name, UseTemplate, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, "
                         "BarCodeCol) VALUES (?, 0, ?, ?, ?, ?, ?, ?)",
                         {OtherStock, OtherPositions.RAddrRow, OtherPositions.RAddrCol, OtherPositions.AddrRow,
                          OtherPositions.AddrCol, OtherPositions.BarCodeRow, OtherPositions.BarCodeCol});
        QString file = pdf("sheet-" + QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"));
        // The file name is the row's name with each run of other characters turned into an
        // underscore, as in sheet-installed_stock_PDF_without_a_border.pdf.
        printToLabelPrinter(file, border);
        // Queue order fills places 10 down to 1.
        const QStringList zipLines = {
            "Springfield IL 62704-1234", "Boston MA 02134",        "Chicago IL 60601-0001",  "Nowhere Town",
            "12 Elm Springfield 62704",  "Beverly Hills CA 90210", "New York NY 10001-2345", "Erie PA 16501",
            "Washington DC 20500-0003",  "Holtsville NY 00501"};
        LabelQueue queue;
        for (int n = 1; n <= 10; ++n)
            queue << entry(n, zipLines[n - 1]);
        // A blank line keeps its place: the ZIP line of entry 3 stands a line lower.
        queue[2] = {QString(), nameOf(3), QString(), "Apt 7", zipLines[2], QString()};
        LabelSheet sheet = makeSheet();
        QVERIFY(printLabels(sheet, queue, vbYes, vbYes, stock));
        // The ZIP message stands between the two questions, so it comes up while printing and does
        // not stop it. It appears once, although two entries, 4 and 5, get no bars.
        QCOMPARE(shownTexts(), QStringList({countQuestion(10), CountZipText, PrintedProperly}));
        // The path may change here, so everything below has to read the file returned and not the
        // one asked for.
        file = labelPrinterOutput(printQueue, file, border);
        QCOMPARE(pdfPageCount(file), 1);

        // Measured after the sheet is printed, because lineHeight changes the printer's font. The
        // first return line is expected in 12 point bold, the others in the 10 points passed in
        // Fonts.
        const double boldLine = lineHeight("Arial", 12, true);
        const double line = lineHeight("Arial", 10, false);
        const QList<PdfWord> words = pdfWords(file);
        const QList<QRect> areas = darkAreas(pdfPageImage(file, Dpi));
        const QString off = areasOffTheLabels(areas, Dpi);
        QVERIFY2(off.isEmpty(), qPrintable(off));
        for (int n = 1; n <= 10; ++n) {
            // Entry 1 is at place 10 and entry 10 at place 1.
            const int place = 11 - n;
            const double c = columnOffset(place);
            const double r = textRowOffset(place);
            const QString where = QString("entry %1 at place %2").arg(n).arg(place);
            // The queue's file keeps the drawing but not the text: its words are those of the PDF rows.
            if (border != "queue") {
                const double returnTop = points(at.RAddrRow + r);
                QVERIFY2(wordAt(words, "Rolvek", points(at.RAddrCol + c), returnTop), qPrintable(where));
                QVERIFY2(wordAt(words, "1", points(at.RAddrCol + c), returnTop + boldLine), qPrintable(where));
                // One bold line for the sender, one for the street and one for the blank line,
                // which keeps its height.
                QVERIFY2(wordAt(words, "Springfield,", points(at.RAddrCol + c), returnTop + boldLine + 2 * line),
                         qPrintable(where));
                const double top = points(at.AddrRow + r);
                QVERIFY2(wordAt(words, "TO:", points(at.AddrCol + c - 7), top), qPrintable(where));
                QVERIFY2(wordAt(words, nameOf(n), points(at.AddrCol + c), top), qPrintable(where));
                // Lines are counted from 0, the name. Entry 3 has a blank line and "Apt 7" after
                // its name, which moves its ZIP line from 2 to 3.
                const int zipLine = n == 3 ? 3 : 2;
                QVERIFY2(
                    wordAt(words, zipLines[n - 1].section(' ', 0, 0), points(at.AddrCol + c), top + zipLine * line),
                    qPrintable(where));
            }

            // The rule: one line of a point from the return block's column, 3.6 inches long.
            const double ruleY = (at.AddrRow + r) * 143 + r;
            // These sums are in twips and follow the drawing exactly, the added c included. For
            // place 10 on the installed stock the rule runs from 44.5 * 144 + 41.5 = 6449.5 to
            // 11675, at a height of 94.5 * 143 + 80.5 = 13594; in the left column it runs from 432
            // to 5616.
            const double x1 = (at.RAddrCol + c) * 144 + c;
            const double x2 = x1 + 5184 + c;
            QList<QRect> rules;
            // The search area is 3 points larger on each side and catches letters too. Only shapes
            // wider than 100 pixels, a sixth of an inch, are taken as rules.
            for (const QRect& a : areasInside(areas, pixelRect(QRectF(x1 - 60, ruleY - 60, x2 - x1 + 120, 120), Dpi)))
                if (a.width() > 100)
                    rules << a;
            QVERIFY2(rules.size() == 1, qPrintable(where));
            QVERIFY2(qAbs(rules[0].left() - pixelsOf(x1, Dpi)) <= 2, qPrintable(where));
            // The right edge of a QRect is its last pixel, one short of where the shape ends.
            QVERIFY2(qAbs(rules[0].right() + 1 - pixelsOf(x2, Dpi)) <= 2, qPrintable(where));
            QVERIFY2(qAbs(rules[0].height() - Dpi / 72.0) <= 1, qPrintable(where));
            QVERIFY2(qAbs(rules[0].center().y() - pixelsOf(ruleY, Dpi)) <= 2, qPrintable(where));

            // The bars, with their check digit; none for a line without a ZIP or with a wrong one.
            const double barTop = (at.BarCodeRow + (place - 1) / 2 * 20) * 144;
            // Bars stand half a tenth higher than the text offsets would put them, as their row
            // leaves out the 0.5. Place 10 gives (23 + 80) * 144 = 14832 twips down and 51.5 * 144
            // = 7416 across.
            const double barLeft = (at.BarCodeCol + c) * 144;
            // Wide enough for the longest code: nine digits and a check digit of five bars each,
            // with a frame bar at both ends, make 52 bars, at 68 twips apiece.
            const QList<QRect> bars = barsInside(areas, QRectF(barLeft - 60, barTop - 30, 52 * 68 + 120, 220), Dpi);
            if (n == 4 || n == 5) {
                QVERIFY2(bars.isEmpty(), qPrintable(where));
                continue;
            }
            // The last word of the line is the ZIP. The digits of 62704-1234 add up to 29, so the
            // check digit is 1, which brings the sum to a multiple of ten.
            QCOMPARE(decodePostnet(barPattern(bars)), withCheckDigit(zipLines[n - 1].section(' ', -1)));
            // The position is the middle of the first bar, not its left edge, so half its width is
            // added before comparing.
            QVERIFY2(qAbs(bars.first().left() + bars.first().width() / 2.0 - pixelsOf(barLeft, Dpi)) <= 2,
                     qPrintable(where));
            QVERIFY2(qAbs(bars.first().top() - pixelsOf(barTop, Dpi)) <= 1, qPrintable(where));
        }
    }
};

QTEST_MAIN(TestLabelSheet)
#include "test_labelsheet.moc"
