/*
 * Follows label templates from their text form to the printed page: parsing, filling a document's
 * objects by index, then whole labels printed through PrintTemplateLabel and read back as words,
 * glyphs and bars. The tests share one program folder, its Labels table and the application's
 * printer. Tests choose a template by rewriting the TemplateName of one stock, and init() puts the
 * usual name back before the next row. What went wrong is read from the recorded message boxes and
 * from whether an output file exists.
 */
#include "LabelReadBack.h"
#include "PdfGlyphs.h"
#include "PdfReadBack.h"
#include "ScriptTexts.h"
#include "TestSupport.h"

#include "labels/LabelDocument.h"
#include "labels/LabelTemplate.h"
#include "labels/TemplateLabel.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace rolvek;
using namespace rolvek::test;

namespace {

const QString TemplateStock = "Label Printer 4 x 2 in";
const QString CountZipText =
    "Invalid Zip Code Specified!\r\nIf present, zip code must be either\r\n5 or 9-digits in length\r\n";
// Resolution at which pages are rendered to find bars. Bar positions are given in 1/1440 inch, so
// one pixel covers 2.4 of those units.
constexpr int Dpi = 600;

// Texts of the recorded boxes in the order shown; an empty list means that no box came up.
QStringList shownTexts()
{
    QStringList texts;
    for (const MsgBoxRecord& box : MsgBoxScript::shown())
        texts << box.text;
    return texts;
}

QString notFound(const QString& path)
{
    return "Unable to locate the spcified label template at: '" + path + "'";
}

// Creates the parent folders first, because opening a QFile for writing does not make them. The
// QVERIFY inside expands to a plain return, so this helper has to stay void.
void writeTemplateFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The bound values follow the order of the SQL, name before stock, the reverse of the parameters.
// An invalid QVariant is stored as Null.
void setTemplateName(const QString& stock, const QVariant& name)
{
    DataConn.Execute("UPDATE Labels SET TemplateName = ? WHERE Name = ?", {name, stock});
}

// Slot 0 stays empty so that the index of a line equals the number in its object's name: slot 1 is
// printed at the place of txtRLine1, slot 4 at that of txtRLine4.
ReturnLines returnLines()
{
    return {QString(), "Rolvek Sender", "1 Return Way", "Suite 100", "Springfield, IL 62701"};
}

// Complete and readable, so where it is planted a refusal can only come from the name that was
// asked for, not from the contents.
const QByteArray SmallTemplate = "label width=3 height=1\ntext txtMLine1 x=0.1 y=0.1\nbarcode x=0.1 y=0.5\n";

} // namespace

class TestTemplateLabel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    QTemporaryDir m_out;
    std::unique_ptr<LabelProgramFolder> m_folder;

    QString pdf(const QString& name) const { return m_out.filePath(name + ".pdf"); }

    // The window the routines under test show their boxes from.
    std::unique_ptr<test::WindowInUse> m_inUse;
    // Set once in initTestCase. Only the "queue" row depends on it; m_queueMissing holds the
    // reason it fails with.
    bool m_queueReady = false;
    QString m_queueMissing;

private Q_SLOTS:
    void initTestCase()
    {
        m_queueReady = PrintQueue::useRunServer(&m_queueMissing);
        // Set before the program folder is built, so that settings looked up under the user's
        // configuration folder from then on fall in the temporary one.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_folder = std::make_unique<LabelProgramFolder>();
        m_inUse = std::make_unique<test::WindowInUse>("Label Addresser");
    }
    // Ends the folder while m_inUse still exists. Left to the destructor the order would be the
    // other way round, as members are destroyed last to first.
    void cleanupTestCase() { m_folder.reset(); }
    // Runs before each data row, so a name stored by one row cannot reach the next.
    void init() { setTemplateName(TemplateStock, "Address-4x2.lbt"); }

    // An empty "why" marks a row that must parse; the others give the exact reason. Lines are
    // counted from 1.
    void templateFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        // clang-format off
        QTest::newRow("size and objects") << "# comment\nlabel width=2.4 height=1.1\ntext a x=0 y=0.2 font=\"Liberation Sans\" size=7 bold\nbarcode x=1 y=0.9\n" << "";
        // The reason has no line number, since a missing size belongs to no single line.
        QTest::newRow("no size") << "text a x=0 y=0\n" << "the label's size is missing";
        QTest::newRow("sized twice") << "label width=1 height=1\nlabel width=2 height=1\n" << "line 2: the label is sized twice";
        QTest::newRow("zero width") << "label width=0 height=1\n" << "line 1: the label has no size";
        QTest::newRow("a width of words") << "label width=wide height=1\n" << "line 1: width is not a length";
        QTest::newRow("a huge page") << "label width=4000 height=1\n" << "line 1: width is not a length";
        QTest::newRow("a negative place") << "label width=4 height=1\ntext a x=-1 y=0\n" << "line 2: x is not a length";
        // The word after "text" holds an equals sign, so it is expected to count as a setting and
        // not as the object's name.
        QTest::newRow("a text without its name") << "label width=4 height=1\ntext x=1 y=0\n" << "line 2: a text object has no name";
        QTest::newRow("a text without its place") << "label width=4 height=1\ntext a x=1\n" << "line 2: y is missing";
        QTest::newRow("a font size of 0") << "label width=4 height=1\ntext a x=1 y=0 size=0\n" << "line 2: size is not a font size";
        QTest::newRow("an unknown object") << "label width=4 height=1\nimage logo x=0 y=0\n" << "line 2: unknown object image";
        QTest::newRow("an unknown setting") << "label width=4 height=1\nbarcode x=0 y=0 kind=qr\n" << "line 2: unknown setting kind";
        QTest::newRow("an unknown flag") << "label width=4 height=1\ntext a x=0 y=0 underline\n" << "line 2: unknown word underline";
        QTest::newRow("an open quote") << "label width=4 height=1\ntext a x=0 y=0 font=\"Arial\n" << "line 2: a quote is not closed";
        // clang-format on
    }
    void templateFormat()
    {
        QFETCH(QString, text);
        QFETCH(QString, why);
        QString reason;
        const std::optional<LabelTemplate> t = LabelTemplate::parse(text, &reason);
        // Compared for good rows as well: a successful parse has to leave the reason empty.
        QCOMPARE(reason, why);
        QCOMPARE(t.has_value(), why.isEmpty());
        // Rows that must fail are done here; the values below are those of the one row that
        // parses.
        if (!t)
            return;
        QCOMPARE(t->width, 2.4);
        QCOMPARE(t->height, 1.1);
        QCOMPARE(t->texts.size(), 1);
        QCOMPARE(t->texts[0].font, QString("Liberation Sans"));
        QCOMPARE(t->texts[0].size, 7.0);
        QVERIFY(t->texts[0].bold && !t->texts[0].italic);
        QCOMPARE(t->barcodes.size(), 1);
        QCOMPARE(t->barcodes[0].y, 0.9);
    }

    // The kit's objects by name: the shipped template holds the return address, the addressee and one bar
    // code; unknown names and indexes are passed over, as the label window relies on.
    void kitObjects()
    {
        Seams seams;
        LabelDocument doc;
        // A failed Open leaves no objects behind, so the lookup that follows gives -1 even for a
        // name the shipped template has.
        QVERIFY(!doc.Open(m_folder->file("Templates/none.lbt")));
        QCOMPARE(doc.GetTextIndex("txtMLine1"), short(-1));
        QVERIFY(doc.Open(LabelTemplateFolder() + "Address-4x2.lbt"));
        // Indexes run through the texts in one sequence: 0 to 3 for the return address, 4 to 8 for
        // the addressee. That makes 9 the first index past the end.
        QCOMPARE(doc.GetTextIndex("txtRLine1"), short(0));
        QCOMPARE(doc.GetTextIndex("txtRLine4"), short(3));
        QCOMPARE(doc.GetTextIndex("txtMLine1"), short(4));
        QCOMPARE(doc.GetTextIndex("txtMLine5"), short(8));
        QCOMPARE(doc.GetTextIndex("txtMLine6"), short(-1));
        // -1 is what GetTextIndex gives for an unknown name, so its result may be handed on
        // without a check. Index 9 and bar code 1 lie just past the last object.
        doc.SetText(-1, "nowhere");
        doc.SetText(9, "nowhere");
        doc.SetText(4, "Jane Doe");
        doc.SetBarcodeData(1, "99999");
        doc.SetBarcodeData(0, "62704");
        QCOMPARE(doc.text(4), QString("Jane Doe"));
        QCOMPARE(doc.barcodeData(0), QString("62704"));
        // Shows that the ignored calls did not land on some other object.
        for (short i = 0; i < 9; ++i)
            QVERIFY(i == 4 || doc.text(i).isEmpty());

        // Copies print as pages of the label's size, and the printer gets its own page back.
        const QString file = pdf("copies");
        printToPdf(file);
        doc.DoPrint(0, "2");
        QCOMPARE(pdfPageCount(file), 2);
        // 4 x 2 inches at 72 points to the inch is 288 x 144. Looking at page 2 shows that the
        // second copy keeps the label's size as well.
        QCOMPARE(pdfPageSize(file, 2), QSizeF(288, 144));
        QCOMPARE(printer().target().pageSize.id(), QPageSize::Letter);
        QCOMPARE(printer().target().fileName, file);
        QVERIFY(!printer().documentOpen());
    }

    // "bars" holds the digits to decode, check digit included, and is empty where no bar code may
    // appear. "border" picks the output: "queue" goes through the print queue, the other values
    // are border settings for a PDF printer.
    void templateLabelReadsBack_data()
    {
        QTest::addColumn<QString>("zipLine");
        QTest::addColumn<QString>("bars");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("border");
        // clang-format off
        QTest::newRow("ZIP+4") << "Springfield IL 62704-1234" << withCheckDigit("627041234") << QStringList() << "none";
        QTest::newRow("five digits") << "Boston MA 02134" << withCheckDigit("02134") << QStringList() << "none";
        QTest::newRow("no ZIP") << "Nowhere Town" << "" << QStringList() << "none";
        // All digits of the line count: 2 from "12" and 5 from "62704" make 7, which is neither 5
        // nor 9. The message appears and the bars are left out, but the label itself still prints.
        QTest::newRow("seven digits") << "12 Elm Springfield 62704" << "" << QStringList{CountZipText} << "none";
        QTest::newRow("ZIP+4, PDF printer, its default border") << "Springfield IL 62704-1234" << withCheckDigit("627041234") << QStringList() << "";
        QTest::newRow("ZIP+4, PDF printer, no border") << "Springfield IL 62704-1234" << withCheckDigit("627041234") << QStringList() << "0";
        QTest::newRow("five digits, PDF printer, 0.17 in border") << "Boston MA 02134" << withCheckDigit("02134") << QStringList() << "0.17";
        QTest::newRow("ZIP+4, the print queue") << "Springfield IL 62704-1234" << withCheckDigit("627041234") << QStringList() << "queue";
        // clang-format on
    }
    // The texts and bars at the template's offsets from the label's corner, whatever border the
    // printer leaves.
    void templateLabelReadsBack()
    {
        QFETCH(QString, zipLine);
        QFETCH(QString, bars);
        QFETCH(QStringList, messages);
        QFETCH(QString, border);
        QVERIFY2(border != "queue" || m_queueReady, qPrintable(m_queueMissing));
        PrintQueue queue;
        Seams seams;
        // Runs of characters other than letters, digits and underscores become one underscore, so
        // "ZIP+4" gives template_ZIP_4.
        QString file =
            pdf(QString("template-%1").arg(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"));
        printToLabelPrinter(file, border);
        const AddressLines addressee{QString(), "Jane Doe", "42 Elm Street", QString(), zipLine, " "};

        PrintTemplateLabel(TemplateStock, returnLines(), addressee);

        QCOMPARE(shownTexts(), messages);
        QCOMPARE(seams.endCount(), 0);
        // From here on the file is the one labelPrinterOutput returns, which need not be the name
        // chosen above.
        file = labelPrinterOutput(queue, file, border);
        QCOMPARE(pdfPageCount(file), 1);
        QCOMPARE(pdfPageSize(file), QSizeF(288, 144));
        const QList<PdfWord> words = pdfWords(file);
        // Each text at its object's place, inches to points; the blank line 3 keeps line 4 in its place.
        const auto at = [&](const QString& text, double x, double y) {
            // A word that is not on the page has a null box and fails. For x = 0.90 the left edge
            // must lie within 1.5 points of 64.8.
            const QRectF box = wordBox(words, text);
            return !box.isNull() && qAbs(box.left() - x * 72) < 1.5 && qAbs(box.top() - y * 72) < 2.5;
        };
        // The queue's file keeps the drawing but not the text: its words are those of the PDF rows.
        if (border != "queue") {
            // Words are looked up singly, so the first word stands for its line. The comma in
            // "Springfield," keeps the return address apart from an addressee line that starts
            // with "Springfield".
            QVERIFY(at("Rolvek", 0.15, 0.10));
            QVERIFY(at("1", 0.15, 0.25));
            QVERIFY(at("Suite", 0.15, 0.38));
            QVERIFY(at("Springfield,", 0.15, 0.51));
            QVERIFY(at("Jane", 0.90, 0.72));
            QVERIFY(at("42", 0.90, 0.90));
            QVERIFY(at(zipLine.section(' ', 0, 0), 0.90, 1.26));
        }
        QCOMPARE(printer().target().pageSize.id(), QPageSize::Letter);

        // The search area, in 1/1440 inch, starts slightly left of and above the bar code's place,
        // at 1236 and 2418, and ends at 4936 and 2638, inside the 5760 x 2880 label.
        const QList<QRect> found =
            barsInside(darkAreas(pdfPageImage(file, Dpi)), QRectF(0.9 * 1440 - 60, 1.7 * 1440 - 30, 3700, 220), Dpi);
        QCOMPARE(found.isEmpty() ? QString() : decodePostnet(barPattern(found)), bars);
        if (!found.isEmpty()) {
            // 1.7 inches is 2448 units, or pixel row 1020 at 600 dpi.
            QVERIFY(qAbs(found.first().top() - pixelsOf(1.7 * 1440, Dpi)) <= 1);
            // The template's x is the middle of the first bar, not its left edge. QRect::center()
            // gives a whole pixel, so a half is added to reach that pixel's middle.
            QVERIFY(qAbs(found.first().center().x() + 0.5 - pixelsOf(0.9 * 1440, Dpi)) <= 2);
        }
    }

    // A template label's addressee in every script copies out as typed, drawn in the order ICU's bidi
    // algorithm gives the whole line.
    void everyScriptReadsBackInReadingOrder_data() { addScriptTextRows(); }
    void everyScriptReadsBackInReadingOrder()
    {
        QFETCH(ScriptText, typed);
        Seams seams;
        const QString file = pdf(QString("every-%1").arg(typed.tag).replace(QRegularExpression("\\W+"), "_"));
        printToLabelPrinter(file, "none");
        PrintTemplateLabel(TemplateStock, returnLines(),
                           AddressLines{QString(), typed.name(), typed.street, QString(), "Boston MA 02134", " "});
        const QString text = copiedText(file);
        const QList<PdfGlyph> glyphs = pdfGlyphs(file);
        // Two separate checks per line: the copied text must hold the line in typing order, while
        // the glyphs must stand in drawing order. For right-to-left scripts these differ, so
        // neither check can replace the other.
        for (const QString& line : {typed.name(), typed.street}) {
            QVERIFY2(copiesOut(text, line), qPrintable(line + " in\n" + text));
            QVERIFY2(someLineDraws(glyphs, line), qPrintable(line + ": " + bidiLetters(line)));
        }
    }

    // The name from the database is a file of the templates folder, nothing else: a name that reaches
    // elsewhere gets the not-found message although a template lies there.
    void templateOutsideTheFolderRefused_data()
    {
        QTest::addColumn<QString>("name");
        // clang-format off
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("parent folder, a template's name") << "../Outside.lbt";
        QTest::newRow("a sub-folder") << "Other/x.lbt";
        QTest::newRow("a backslash") << "..\\Outside.lbt";
        QTest::newRow("an absolute path") << "/Outside.lbt";
        // This row and the next name a place inside the folder; a missing file and an unreadable
        // one get the same message as a name that leads out.
        QTest::newRow("no such file") << "Missing.lbt";
        QTest::newRow("not a template") << "Broken.lbt";
        // clang-format on
    }
    void templateOutsideTheFolderRefused()
    {
        QFETCH(QString, name);
        Seams seams;
        // Real templates lie where the refused names could lead, so a name that was followed would
        // print a label and fail the test.
        writeTemplateFile(m_folder->file("x"), SmallTemplate);
        writeTemplateFile(m_folder->file("Outside.lbt"), SmallTemplate);
        writeTemplateFile(m_folder->file("Templates/Other/x.lbt"), SmallTemplate);
        // A width without a height does not parse.
        writeTemplateFile(m_folder->file("Templates/Broken.lbt"), "label width=3\n");
        setTemplateName(TemplateStock, name);
        const QString file = pdf(QString("refused-%1").arg(QTest::currentDataTag()));
        printToPdf(file);

        PrintTemplateLabel(TemplateStock, returnLines(), {QString(), "Jane Doe", "Boston MA 02134"});

        // The message shows the folder with the stored name appended unchanged, so "../x" appears
        // as "Templates/../x".
        QCOMPARE(shownTexts(), QStringList{notFound(m_folder->path() + "Templates/" + name)});
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(MsgBoxScript::last().title, QString("Label Addresser"));
        // No file at all, not even an empty one: the refusal comes before any output is begun.
        QVERIFY(!QFileInfo::exists(file));
    }

    void stockWithoutTemplate_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QVariant>("templateName");
        // clang-format off
        QTest::newRow("no such stock") << "Label Printer 9 x 9 in" << QVariant("Address-4x2.lbt");
        // An invalid QVariant stores Null. The next row stores two spaces, which must count as no
        // name too.
        QTest::newRow("no template name") << TemplateStock << QVariant();
        QTest::newRow("a blank template name") << TemplateStock << QVariant("  ");
        // clang-format on
    }
    void stockWithoutTemplate()
    {
        QFETCH(QString, stock);
        QFETCH(QVariant, templateName);
        Seams seams;
        setTemplateName(TemplateStock, templateName);
        const QString file = pdf(QString("without-%1").arg(QTest::currentDataTag()));
        printToPdf(file);
        PrintTemplateLabel(stock, returnLines(), {QString(), "Jane Doe", "Boston MA 02134"});
        QCOMPARE(shownTexts(), QStringList{"No label template is named for the Label Stock \"" + stock +
                                           "\".\r\nNothing has been printed."});
        QCOMPARE(seams.endCount(), 0);
        QVERIFY(!QFileInfo::exists(file));
    }

    void templateFolderSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("folder");
        // A placeholder for the program folder, filled in by the test. That path already ends in a
        // slash, so "Templates/" follows it directly.
        const QString app = "%APP%";
        // clang-format off
        QTest::newRow("not set") << "" << app + "Templates/";
        QTest::newRow("relative") << "Label Templates" << app + "Label Templates/";
        QTest::newRow("absolute") << "/srv/labels/" << "/srv/labels/";
        // clang-format on
    }
    void templateFolderSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, folder);
        // Through QSettings only, which keeps one parsed copy of the file for the whole process.
        QSettings s(m_folder->file("Installation.ini"), QSettings::IniFormat);
        const QVariant installed = s.value("Labels/LabelTemplateFolder");
        // An empty setting removes the key, so the row tests an absent entry and not a blank one.
        if (setting.isEmpty())
            s.remove("Labels/LabelTemplateFolder");
        else
            s.setValue("Labels/LabelTemplateFolder", setting);
        // Writes the change out before LabelTemplateFolder() looks the setting up.
        s.sync();
        QCOMPARE(LabelTemplateFolder(), QString(folder).replace("%APP%", m_folder->path()));
        s.setValue("Labels/LabelTemplateFolder", installed);
    }
};

// Needs the full application object, since these tests use windows, fonts and the printer.
QTEST_MAIN(TestTemplateLabel)
#include "test_templatelabel.moc"
