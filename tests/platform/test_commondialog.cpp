/*
 * Exercises the common dialog object, from the properties set before a dialog opens to those it
 * holds after an answer or a cancel. Some tests queue an answer in a script, which stands in for
 * the dialog and records what it was given. The others open the real Qt dialog and act on it from
 * a timer, which has to be set first because showing the dialog blocks until it closes. The script
 * switch and the program's printer are shared by all tests, so the script is turned off after each
 * one, and tests that depend on the printer set its target themselves.
 */
#include "TestSupport.h"

#include "platform/dialogs/CommonDialog.h"
#include "platform/print/Printer.h"
#include "platform/RtError.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace rolvek;
using namespace rolvek::test;

namespace {

// Dialogs answer from the script for the life of one of these.
struct Scripted
{
    // Must exist before an answer is queued or a dialog shown. The destructor also runs when a
    // failed check returns early from the test.
    Scripted() { CommonDialogScript::enable(); }
    ~Scripted() { CommonDialogScript::disable(); }
};

// Runs `answer` on the first dialog of type D once it is showing.
template <typename D> void whenShown(std::function<void(D*)> answer)
{
    // The timer fires inside the event loop of the modal dialog, so this is called before the
    // dialog is shown. Callers may capture locals by reference, as their test function is still
    // waiting in the show call when the answer runs.
    QTimer::singleShot(0, [answer] {
        if (D* dialog = qobject_cast<D*>(QApplication::activeModalWidget()))
            return answer(dialog);
        // No dialog of the wanted type is in front yet, so try again on the next turn of the event
        // loop.
        whenShown<D>(answer);
    });
}

// Opens the dialog by its number, which lets one test body run over several kinds of dialog.
void show(CommonDialog& dlg, int action)
{
    dlg.setAction(action);
}

// Gives a PDF target a device name, so that a test can tell by DeviceName() which target is
// current without needing a real printer.
PrinterTarget namedPdf(const QString& file, const QString& device)
{
    PrinterTarget t = PrinterTarget::pdf(file);
    t.deviceName = device;
    return t;
}

} // namespace

class TestCommonDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row, passed or failed, so the tests on real dialogs never start with
    // the script on.
    void cleanup() { CommonDialogScript::disable(); }

    void cancelRaisesOnlyWithCancelError_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("cancelError");
        // Each of the four dialogs gets two rows, one with CancelError and one without.
        for (const int action : {int(cdlShowOpen), int(cdlShowSave), int(cdlShowFont), int(cdlShowPrinter)}) {
            // clang-format off
            QTest::addRow("action %d, CancelError", action) << action << true;
            QTest::addRow("action %d, no CancelError", action) << action << false;
            // clang-format on
        }
    }
    void cancelRaisesOnlyWithCancelError()
    {
        QFETCH(int, action);
        QFETCH(bool, cancelError);
        Scripted scripted;
        QTemporaryDir dir;
        // The printer gets a known name first, so a cancelled printer dialog that still switched
        // it would be noticed.
        printer().setTarget(namedPdf(dir.filePath("a.pdf"), "Before"));
        CommonDialog dlg;
        dlg.CancelError = cancelError;
        // Without a flag that names the fonts to list, the font dialog raises cdlNoFonts before it
        // can be cancelled.
        dlg.Flags = action == cdlShowFont ? long(cdlCFBoth) : 0L;
        dlg.FileName = "/home/user/letter.txt";
        dlg.FontName = "Arial";
        dlg.FontSize = 10;
        CommonDialogScript::queueCancel();
        // A result of 0 stands for no error raised: without CancelError a cancel passes silently.
        QCOMPARE(rtErrorOf([&] { show(dlg, action); }), cancelError ? int(Err::CancelSelected) : 0);
        QCOMPARE(dlg.Action(), action);
        // Cancelling leaves the properties as the caller set them. Only Action, checked above,
        // tells which dialog was open.
        QCOMPARE(dlg.FileName, QString("/home/user/letter.txt"));
        QCOMPARE(dlg.FontName, QString("Arial"));
        QCOMPARE(dlg.FontSize, 10.0);
        QCOMPARE(printer().DeviceName(), QString("Before"));
        QCOMPARE(CommonDialogScript::shown().size(), 1);
        QCOMPARE(CommonDialogScript::shown()[0].action, action);
    }

    // The filter alternates descriptions and patterns, parted by bars. Each pair becomes one Qt
    // filter with the patterns in brackets; patterns already shown in the description are not
    // repeated, and *.* becomes *.
    void nameFiltersInTheToolkitsForm_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("nameFilters");
        // clang-format off
        QTest::newRow("descriptions showing their patterns") << "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" << QStringList{"Text Files (*.txt)", "All Files (*)"};
        // Qt separates patterns by blanks, so the semicolons are replaced.
        QTest::newRow("several patterns") << "Pictures|*.bmp;*.gif;*.jpg" << QStringList{"Pictures (*.bmp *.gif *.jpg)"};
        // Brackets that do not hold the patterns belong to the description. They stay, and the
        // patterns follow in brackets of their own.
        QTest::newRow("a description in brackets of its own") << "Database (Jet)|*.mdb" << QStringList{"Database (Jet) (*.mdb)"};
        QTest::newRow("a description without patterns is dropped") << "PDF|*.pdf|Orphan" << QStringList{"PDF (*.pdf)"};
        QTest::newRow("no filter") << "" << QStringList{};
        // clang-format on
    }
    void nameFiltersInTheToolkitsForm()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, nameFilters);
        QCOMPARE(nameFiltersOf(filter), nameFilters);
    }

    void fileAnswerSetsNameTitleFilterAndExtensionFlag_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("extensionDifferent");
        // clang-format off
        QTest::newRow("default extension added") << "/data/report" << "/data/report.txt" << false;
        QTest::newRow("same extension, any case") << "/data/report.TXT" << "/data/report.TXT" << false;
        QTest::newRow("another extension") << "/data/report.csv" << "/data/report.csv" << true;
        // clang-format on
    }
    void fileAnswerSetsNameTitleFilterAndExtensionFlag()
    {
        QFETCH(QString, answer);
        QFETCH(QString, fileName);
        QFETCH(bool, extensionDifferent);
        Scripted scripted;
        CommonDialog dlg;
        dlg.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
        dlg.FilterIndex = 1;
        dlg.DefaultExt = "txt";
        dlg.DialogTitle = "Save the list";
        // The extension flag is set beforehand, so the rows that expect it off prove that the
        // dialog clears it.
        dlg.Flags = cdlOFNOverwritePrompt | cdlOFNExtensionDifferent;
        // The answer picks filter 2 while the dialog starts on 1, which shows that FilterIndex is
        // written back.
        CommonDialogScript::queueFile(answer, 2);
        dlg.ShowSave();
        QCOMPARE(dlg.FileName, fileName);
        QCOMPARE(dlg.FileTitle, QFileInfo(fileName).fileName());
        QCOMPARE(dlg.FilterIndex, 2);
        QCOMPARE(bool(dlg.Flags & cdlOFNExtensionDifferent), extensionDifferent);
        // Only the extension flag may change; the caller's other flags stay set.
        QVERIFY(dlg.Flags & cdlOFNOverwritePrompt);
        // The record holds the properties as they were when the dialog was shown, before the
        // answer changed them.
        const CommonDialogRecord shown = CommonDialogScript::shown().value(0);
        QCOMPARE(shown.action, int(cdlShowSave));
        QCOMPARE(shown.given.DialogTitle, QString("Save the list"));
        QCOMPARE(shown.nameFilters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
    }

    void severalFilesComeBackAsFolderAndNames()
    {
        Scripted scripted;
        CommonDialog dlg;
        dlg.Flags = cdlOFNAllowMultiselect | cdlOFNExplorer;
        CommonDialogAnswer answer;
        answer.files = {"/data/a.csv", "/data/b.csv"};
        CommonDialogScript::queue(answer);
        dlg.ShowOpen();
        // The folder comes first, then the bare names, each after a nul. The nuls are added as
        // QChar(0) because a nul inside a string literal would end the text there.
        QCOMPARE(dlg.FileName, QString("/data") + QChar(0) + "a.csv" + QChar(0) + "b.csv");
        // With several files there is no single name to give, so the title is empty.
        QCOMPARE(dlg.FileTitle, QString());
    }

    // The answer is always the same underlined 14 point font. The flags decide whether the
    // underline is taken over and whether the size is held within Min and Max.
    void fontAnswerFollowsTheFlags_data()
    {
        QTest::addColumn<long>("flags");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("underline");
        // clang-format off
        QTest::newRow("printer fonts") << long(cdlCFPrinterFonts) << 14.0 << false;
        QTest::newRow("with effects") << long(cdlCFBoth | cdlCFEffects) << 14.0 << true;
        QTest::newRow("size limited to 8..12") << long(cdlCFScreenFonts | cdlCFLimitSize) << 12.0 << false;
        // clang-format on
    }
    void fontAnswerFollowsTheFlags()
    {
        QFETCH(long, flags);
        QFETCH(double, size);
        QFETCH(bool, underline);
        Scripted scripted;
        CommonDialog dlg;
        dlg.Flags = flags;
        // Set in every row but heeded only with cdlCFLimitSize: the first two rows keep 14 points,
        // the last is cut to 12.
        dlg.Min = 8;
        dlg.Max = 12;
        dlg.FontName = "Arial";
        dlg.FontSize = 10;
        QFont chosen("Times New Roman");
        chosen.setPointSizeF(14);
        chosen.setBold(true);
        chosen.setItalic(true);
        chosen.setUnderline(true);
        CommonDialogScript::queueFont(chosen);
        dlg.ShowFont();
        QCOMPARE(dlg.FontName, QString("Times New Roman"));
        QCOMPARE(dlg.FontSize, size);
        // Bold and italic are part of the font style and come back in every row, unlike the
        // underline, which needs cdlCFEffects.
        QVERIFY(dlg.FontBold);
        QVERIFY(dlg.FontItalic);
        QCOMPARE(dlg.FontUnderline, underline);
        QCOMPARE(CommonDialogScript::shown().value(0).given.FontName, QString("Arial"));
    }

    // cdlCFEffects alone names neither screen nor printer fonts. The error comes before any dialog
    // is shown, so no answer needs to be queued.
    void fontDialogWithoutFontsToListRaises()
    {
        Scripted scripted;
        CommonDialog dlg;
        dlg.Flags = cdlCFEffects;
        QCOMPARE(rtErrorOf([&] { dlg.ShowFont(); }), cdlNoFonts);
        QVERIFY(CommonDialogScript::shown().isEmpty());
    }

    // The chosen printer replaces the program's only when the dialog has PrinterDefault set and
    // the printer tracks the default. If either is missing, "Before" stays.
    void printerChoiceBecomesTheProgramsPrinter_data()
    {
        QTest::addColumn<bool>("printerDefault");
        QTest::addColumn<bool>("trackDefault");
        QTest::addColumn<QString>("device");
        // clang-format off
        QTest::newRow("printer default, tracking") << true << true << "Office Laser";
        QTest::newRow("not the printer default") << false << true << "Before";
        QTest::newRow("printer not tracking the default") << true << false << "Before";
        // clang-format on
    }
    void printerChoiceBecomesTheProgramsPrinter()
    {
        QFETCH(bool, printerDefault);
        QFETCH(bool, trackDefault);
        QFETCH(QString, device);
        Scripted scripted;
        QTemporaryDir dir;
        printer().setTarget(namedPdf(dir.filePath("before.pdf"), "Before"));
        printer().setTrackDefault(trackDefault);
        CommonDialog dlg;
        dlg.PrinterDefault = printerDefault;
        CommonDialogScript::queuePrinter(namedPdf(dir.filePath("office.pdf"), "Office Laser"), vbPRORLandscape);
        dlg.ShowPrinter();
        // The chosen orientation is reported in every row, even when the program's printer is left
        // alone.
        QCOMPARE(dlg.Orientation, int(vbPRORLandscape));
        QCOMPARE(printer().DeviceName(), device);
        // The printer object outlives this test, so tracking is turned on again for those that
        // follow.
        printer().setTrackDefault(true);
    }

    void actionShowsTheDialogOfItsNumber()
    {
        Scripted scripted;
        CommonDialog dlg;
        dlg.Flags = cdlCFPrinterFonts;
        dlg.setAction(cdlShowFont);
        QCOMPARE(CommonDialogScript::shown().value(0).action, int(cdlShowFont));
        // A number without a dialog here raises an error and shows nothing, so the count below is
        // still the one font dialog.
        QCOMPARE(rtErrorOf([&] { dlg.setAction(3); }), int(Err::InvalidPropertyValue));
        QCOMPARE(CommonDialogScript::shown().size(), 1);
    }

    // Every call returns the same object, so a property set by one user is still there for the
    // next.
    void sharedDialogKeepsWhatItsLastUserSet()
    {
        CommonDialog1().CancelError = true;
        QVERIFY(&CommonDialog1() == &CommonDialog1());
        QVERIFY(CommonDialog1().CancelError);
        // Put back, because the shared object lives on after this test.
        CommonDialog1().CancelError = false;
    }

    // The real file dialog is given the mode, filters and options the flags ask for.
    void realFileDialogTakesTheFlags_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<long>("flags");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("confirmOverwrite");
        // clang-format off
        QTest::newRow("open, file must exist") << int(cdlShowOpen) << long(cdlOFNFileMustExist) << int(QFileDialog::ExistingFile) << false;
        QTest::newRow("open, several files") << int(cdlShowOpen) << long(cdlOFNAllowMultiselect) << int(QFileDialog::ExistingFiles) << false;
        QTest::newRow("open, any name") << int(cdlShowOpen) << 0L << int(QFileDialog::AnyFile) << false;
        QTest::newRow("save, overwrite prompt") << int(cdlShowSave) << long(cdlOFNOverwritePrompt) << int(QFileDialog::AnyFile) << true;
        // clang-format on
    }
    void realFileDialogTakesTheFlags()
    {
        QFETCH(int, action);
        QFETCH(long, flags);
        QFETCH(int, fileMode);
        QFETCH(bool, confirmOverwrite);
        QTemporaryDir dir;
        const QString chosen = dir.filePath("chosen.txt");
        QFile file(chosen);
        // Opening needs a file that exists, as ExistingFile accepts no other. For saving it is
        // left out, so no question about overwriting can hold up the dialog.
        if (action == cdlShowOpen) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
        }
        CommonDialog dlg;
        dlg.Flags = flags;
        dlg.InitDir = dir.path();
        dlg.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
        dlg.FilterIndex = 2;
        dlg.DefaultExt = "txt";
        // What the dialog showed, compared once it has closed.
        int shownMode = -1;
        QFileDialog::AcceptMode shownAccept = QFileDialog::AcceptOpen;
        bool shownConfirm = false;
        QStringList shownFilters;
        QString shownFilter;
        QString shownDir;
        whenShown<QFileDialog>([&](QFileDialog* fd) {
            shownMode = int(fd->fileMode());
            shownAccept = fd->acceptMode();
            // Qt's option is the negative one: overwriting is confirmed when DontConfirmOverwrite
            // is off.
            shownConfirm = !fd->testOption(QFileDialog::DontConfirmOverwrite);
            shownFilters = fd->nameFilters();
            shownFilter = fd->selectedNameFilter();
            shownDir = fd->directory().absolutePath();
            fd->selectFile(chosen);
            // QFileDialog makes accept() protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(fd)->accept();
        });
        dlg.setAction(action);
        QCOMPARE(shownMode, fileMode);
        QCOMPARE(shownAccept, action == cdlShowOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        QCOMPARE(shownConfirm, confirmOverwrite);
        QCOMPARE(shownFilters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
        // FilterIndex counts from one, so 2 selects the second filter of the list.
        QCOMPARE(shownFilter, QString("All Files (*)"));
        QCOMPARE(shownDir, QDir(dir.path()).absolutePath());
        QCOMPARE(QFileInfo(dlg.FileName).absoluteFilePath(), QFileInfo(chosen).absoluteFilePath());
        QCOMPARE(dlg.FileTitle, QString("chosen.txt"));
        QCOMPARE(dlg.FilterIndex, 2);
    }

    void realDialogsCancelled_data()
    {
        QTest::addColumn<int>("action");
        // clang-format off
        QTest::newRow("file") << int(cdlShowOpen);
        QTest::newRow("font") << int(cdlShowFont);
        QTest::newRow("printer") << int(cdlShowPrinter);
        // clang-format on
    }
    void realDialogsCancelled()
    {
        QFETCH(int, action);
        CommonDialog dlg;
        dlg.CancelError = true;
        dlg.Flags = action == cdlShowFont ? long(cdlCFPrinterFonts) : 0L;
        // Asking for plain QDialog matches whichever of the three dialogs is in front.
        whenShown<QDialog>([](QDialog* shown) { shown->reject(); });
        QCOMPARE(rtErrorOf([&] { dlg.setAction(action); }), int(Err::CancelSelected));
    }

    // Printing to a file in the real dialog makes the printer a PDF of that name.
    void realPrinterDialogPrintsToTheFileChosen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("envelope.pdf");
        // A PDF target makes the print dialog start with output to that file, which shownFile
        // confirms.
        printer().setTarget(PrinterTarget::pdf(file));
        printer().setTrackDefault(true);
        CommonDialog dlg;
        dlg.Orientation = vbPRORLandscape;
        QString shownFile;
        whenShown<QPrintDialog>([&](QPrintDialog* pd) {
            shownFile = pd->printer()->outputFileName();
            pd->accept();
        });
        dlg.ShowPrinter();
        QCOMPARE(shownFile, file);
        QCOMPARE(printer().target().kind, PrinterTarget::Pdf);
        QCOMPARE(printer().target().fileName, file);
        // The file stands in for a printer: its drawing area starts at a printer's printable area.
        QCOMPARE(printer().target().margins.top(), pdfPrinterMargin() * 72);
        QCOMPARE(printer().target().margins.left(), pdfPrinterMargin() * 72);
        QCOMPARE(dlg.Orientation, int(vbPRORLandscape));
        // Printing a line shows that the target taken from the dialog works: once EndDoc has ended
        // the document, the file must be on disk.
        printer().Print("chosen");
        printer().EndDoc();
        QVERIFY(QFile::exists(file));
    }

    // Without a paper of the printer's own or one chosen before, the dialog starts on US Letter.
    void realPrinterDialogStartsOnLetter()
    {
        // Clears the target left by an earlier test, whose paper would otherwise be the one the
        // dialog starts on.
        printer().setTarget(PrinterTarget{});
        CommonDialog dlg;
        // Stays Custom if the dialog never appeared, so the comparison with Letter cannot pass by
        // accident.
        QPageSize::PageSizeId shown = QPageSize::Custom;
        whenShown<QPrintDialog>([&](QPrintDialog* pd) {
            shown = pd->printer()->pageLayout().pageSize().id();
            pd->reject();
        });
        dlg.ShowPrinter();
        // The result depends on the machine: a default printer with a valid paper of its own sets
        // the expected size, and otherwise it is Letter. The last check, with no printer name,
        // expects Letter everywhere.
        const QPageSize own = defaultPaper(QPrinterInfo::defaultPrinterName());
        QCOMPARE(shown, own.isValid() ? own.id() : QPageSize::Letter);
        QCOMPARE(defaultPaper({}).id(), QPageSize::Letter);
    }

    void realFontDialogStartsFromTheProperties()
    {
        CommonDialog dlg;
        dlg.Flags = cdlCFScreenFonts | cdlCFFixedPitchOnly;
        dlg.FontName = "Courier New";
        dlg.FontSize = 12;
        dlg.FontBold = true;
        bool monospaced = false;
        QFont started;
        whenShown<QFontDialog>([&](QFontDialog* fd) {
            monospaced = fd->testOption(QFontDialog::MonospacedFonts);
            started = fd->currentFont();
            QFont next = started;
            next.setPointSizeF(16);
            // A style name in a QFont takes precedence over its weight, so it is cleared first;
            // otherwise setBold(false) could have no effect.
            next.setStyleName({});
            next.setBold(false);
            fd->setCurrentFont(next);
            static_cast<QDialog*>(fd)->accept();
        });
        dlg.ShowFont();
        QVERIFY(monospaced);
        // The dialog must start from the 12 point bold font set above, and the 16 points without
        // bold chosen in it must come back in the properties.
        QCOMPARE(started.pointSizeF(), 12.0);
        QVERIFY(started.bold());
        QCOMPARE(dlg.FontSize, 16.0);
        QVERIFY(!dlg.FontBold);
    }
};

QTEST_MAIN(TestCommonDialog)
#include "test_commondialog.moc"
