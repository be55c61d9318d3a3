/*
 * Shows the file, font and printer dialogs through Qt and carries their answers back into the
 * properties that CommonDialog inherits. A dialog's answer comes either from the queue of scripted
 * answers or from a Qt dialog run on the spot, and both ways end in the same apply method, so a
 * scripted run changes the properties by the same rules as a real one. A cancel leaves through
 * cancelled() before any apply method runs. The script queue is one for the whole process, and a
 * printer choice can also reach the program's shared printer().
 */
#include "platform/dialogs/CommonDialog.h"

#include "platform/RtError.h"
#include "platform/dialogs/ScriptedAnswers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDialog>
#include <QMimeDatabase>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace rolvek {

namespace {

using Script = ScriptedAnswers<CommonDialogRecord, CommonDialogAnswer>;

// Icons and kinds of the listed files by their names alone. The toolkit's own look into a file
// whose name does not tell its kind, and closing it drops every lock this process holds on it:
// a database open in the folder, or its "-shm", would lose its connection's locks. A desktop's
// own dialog may look the same way, so the toolkit's dialog is used with these.
class IconsByName : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        // A name that is no existing file gets one of the two stock icons here, and the database
        // of kinds is not asked.
        if (!info.isFile())
            return QFileIconProvider::icon(info.isDir() ? Folder : File);
        const QMimeType kind = m_kinds.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        // The kind's own icon comes first, its generic icon second. Both are missing where the
        // system has no matching icon theme, and then the stock file icon stands in.
        const QIcon named = QIcon::fromTheme(kind.iconName(), QIcon::fromTheme(kind.genericIconName()));
        return named.isNull() ? QFileIconProvider::icon(File) : named;
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        return m_kinds.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase m_kinds;
};

// Made at first use and shared by the dialogs and the CommonDialogScript functions, which is how a
// queued answer reaches the next dialog.
Script& script()
{
    static Script s;
    return s;
}

// The next scripted answer, recording the dialog that asked for it.
CommonDialogAnswer scriptedAnswer(int action, const CommonDialogProperties& given)
{
    Script& s = script();
    // Recorded before the answer is taken or applied. The record holds its own copy of the
    // properties, so it keeps what the caller set, even when the answer is a cancel.
    s.record({action, given, nameFiltersOf(given.Filter)});
    return s.take(CommonDialogAnswer{});
}

// True when at least one bit of flag is set, not only when all are. Callers rely on this when they
// pass several flags together: has(Flags, cdlCFBoth) holds with screen fonts alone.
bool has(long flags, long flag)
{
    return (flags & flag) != 0;
}

// On this system "*.*" would ask for a dot in the name; the dialogs mean every file.
QString patternsOf(const QString& vbPatterns)
{
    QStringList patterns;
    // The patterns come separated by semicolons and leave separated by spaces, as Qt wants them:
    // "*.txt; *.*" becomes "*.txt *". A stray semicolon at the end adds nothing.
    for (const QString& p : vbPatterns.split(';', Qt::SkipEmptyParts))
        patterns << (p.trimmed() == "*.*" ? QString("*") : p.trimmed());
    return patterns.join(' ');
}

// Orientation is not part of what is returned here, so ShowPrinter reads it from the page layout
// and passes it on separately.
PrinterTarget targetOf(const QPrinter& qp)
{
    const QPageLayout layout = qp.pageLayout();
    if (qp.outputFormat() == QPrinter::PdfFormat && !qp.outputFileName().isEmpty()) {
        return PrinterTarget::pdfPrinter(qp.outputFileName(), layout.pageSize());
    }
    PrinterTarget device;
    device.deviceName = qp.printerName();
    device.pageSize = layout.pageSize();
    device.copies = qp.copyCount();
    return device;
}

// Sets the dialog's starting values from the program's current printer and the caller's
// properties. The printer name goes in first, because the default paper is looked up for the
// printer then selected.
void prepareDevice(QPrinter& qp, const CommonDialogProperties& p)
{
    const PrinterTarget& current = printer().target();
    if (current.kind == PrinterTarget::Device && !current.deviceName.isEmpty())
        qp.setPrinterName(current.deviceName);
    // A name ending in .pdf also switches the QPrinter to PDF output, which is what targetOf looks
    // for afterwards.
    if (current.kind == PrinterTarget::Pdf)
        qp.setOutputFileName(current.fileName);
    qp.setPageSize(current.pageSize.isValid() ? current.pageSize : defaultPaper(qp.printerName()));
    qp.setPageOrientation(p.Orientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    qp.setCopyCount(std::max(1, p.Copies));
    // The range needs both the flag and a first page. A last page below the first is raised to it,
    // since setFromTo expects them in order: from 3 to 0 becomes 3 to 3.
    if (has(p.Flags, cdlPDPageNums) && p.FromPage > 0) {
        qp.setPrintRange(QPrinter::PageRange);
        qp.setFromTo(p.FromPage, std::max(p.FromPage, p.ToPage));
    }
}

QAbstractPrintDialog::PrintDialogOptions printOptions(long flags)
{
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    // Either of the two flags is enough to take the choice away.
    if (!has(flags, cdlPDDisablePrintToFile | cdlPDHidePrintToFile))
        options |= QAbstractPrintDialog::PrintToFile;
    if (!has(flags, cdlPDNoPageNums))
        options |= QAbstractPrintDialog::PrintPageRange;
    // When both selection flags are set, cdlPDNoSelection wins.
    if (has(flags, cdlPDSelection) && !has(flags, cdlPDNoSelection))
        options |= QAbstractPrintDialog::PrintSelection;
    return options;
}

} // namespace

QStringList nameFiltersOf(const QString& filter)
{
    QStringList filters;
    const QStringList parts = filter.split('|');
    // Walks the text in pairs of description and patterns. A last part without a partner is
    // dropped, so "Text|*.txt|All" gives one filter, and an empty text gives none. The order is
    // kept because FilterIndex counts positions in this list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString raw = parts[i + 1].trimmed();
        // A description that already shows its patterns gets them once, in the toolkit's form.
        if (description.endsWith("(" + raw + ")"))
            description = description.chopped(raw.size() + 2).trimmed();
        // For "Text (*.txt;*.rtf)|*.txt;*.rtf" the description has been cut back to "Text" by now,
        // and the result is "Text (*.txt *.rtf)".
        filters << description + " (" + patternsOf(raw) + ")";
    }
    return filters;
}

// The Show methods store the action themselves, so a number refused here, such as 0 or 3, leaves
// Action() as it was.
void CommonDialog::setAction(int action)
{
    switch (action) {
    case cdlShowOpen:
        ShowOpen();
        break;
    case cdlShowSave:
        ShowSave();
        break;
    case cdlShowFont:
        ShowFont();
        break;
    case cdlShowPrinter:
        ShowPrinter();
        break;
    default:
        throw RtError(Err::InvalidPropertyValue);
    }
}

// Returns normally when CancelError is off, so callers have to leave right after it or they would
// go on to apply an answer nobody gave.
void CommonDialog::cancelled() const
{
    if (CancelError)
        throw RtError(Err::CancelSelected);
}

void CommonDialog::ShowOpen()
{
    showFile(cdlShowOpen);
}

void CommonDialog::ShowSave()
{
    showFile(cdlShowSave);
}

void CommonDialog::showFile(int action)
{
    m_action = action;
    const QStringList filters = nameFiltersOf(Filter);
    if (script().enabled()) {
        const CommonDialogAnswer answer = scriptedAnswer(action, *this);
        if (answer.cancel)
            return cancelled();
        // An answer without files stands for OK on the name already there, and a filter index of 0
        // keeps the current one. The name still passes through applyFile and may gain the default
        // extension.
        applyFile(answer.files.isEmpty() ? QStringList{FileName} : answer.files,
                  answer.filterIndex > 0 ? answer.filterIndex : FilterIndex);
        return;
    }
    const bool opening = action == cdlShowOpen;
    IconsByName icons; // outlives the dialog, whose file list asks it on a thread of its own
    QFileDialog dlg(QApplication::activeWindow(), DialogTitle.isEmpty() ? (opening ? "Open" : "Save As") : DialogTitle,
                    InitDir);
    // Set ahead of the other properties, since Qt wants this option chosen before the dialog is
    // configured. The icon provider has an effect only in Qt's own dialog.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setIconProvider(&icons);
    dlg.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Multiple selection is tested first, as its mode already asks for existing files. Saving
    // falls through to AnyFile, because it must accept a name that does not exist yet.
    if (opening && has(Flags, cdlOFNAllowMultiselect))
        dlg.setFileMode(QFileDialog::ExistingFiles);
    else if (opening && has(Flags, cdlOFNFileMustExist))
        dlg.setFileMode(QFileDialog::ExistingFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !has(Flags, cdlOFNOverwritePrompt));
    dlg.setNameFilters(filters);
    // FilterIndex counts from 1 and the list from 0. An index of 0 or past the end selects
    // nothing, and the dialog keeps its own first choice.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dlg.selectNameFilter(filters[FilterIndex - 1]);
    dlg.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dlg.selectFile(FileName);
    if (dlg.exec() != QDialog::Accepted)
        return cancelled();
    // A filter that is not in the list gives -1 + 1 = 0, which applyFile takes as leaving
    // FilterIndex alone.
    applyFile(dlg.selectedFiles(), int(filters.indexOf(dlg.selectedNameFilter())) + 1);
}

void CommonDialog::applyFile(const QStringList& chosen, int filterIndex)
{
    QStringList files;
    // With DefaultExt "txt", "report" becomes "report.txt", while "report.doc" and "v1.2" stay,
    // since whatever follows the last dot counts as an extension. An empty name stays empty
    // instead of turning into ".txt".
    for (const QString& f : chosen)
        files << (!DefaultExt.isEmpty() && !f.isEmpty() && QFileInfo(f).suffix().isEmpty() ? f + "." + DefaultExt : f);
    if (files.size() > 1) {
        // The first file's folder stands for all: "/data/a.txt" and "/data/b.txt" give "/data",
        // "a.txt" and "b.txt", joined by NULs.
        const QString folder = QFileInfo(files.first()).path();
        QStringList names{folder};
        for (const QString& f : files)
            names << QFileInfo(f).fileName();
        FileName = names.join(QChar(0));
        FileTitle.clear();
    } else {
        FileName = files.value(0);
        FileTitle = QFileInfo(FileName).fileName();
    }
    if (filterIndex > 0)
        FilterIndex = filterIndex;
    // Judged by the first file only, after the default extension was added. With "txt" as default,
    // "a.csv" sets the flag and "a.TXT" clears it, so no mark from an earlier call survives.
    const QString suffix = QFileInfo(files.value(0)).suffix();
    const bool different =
        !DefaultExt.isEmpty() && !suffix.isEmpty() && suffix.compare(DefaultExt, Qt::CaseInsensitive);
    Flags = different ? Flags | cdlOFNExtensionDifferent : Flags & ~long(cdlOFNExtensionDifferent);
}

void CommonDialog::ShowFont()
{
    m_action = cdlShowFont;
    // Checked before the script is asked, so a scripted call raises the same error and is neither
    // recorded nor uses up an answer.
    if (!has(Flags, cdlCFBoth))
        throw RtError(cdlNoFonts, "No fonts exist.");
    QFont start(FontName);
    // Qt takes only sizes above zero, so an unset size starts at 8.
    start.setPointSizeF(FontSize > 0 ? FontSize : 8);
    start.setBold(FontBold);
    start.setItalic(FontItalic);
    start.setUnderline(FontUnderline);
    start.setStrikeOut(FontStrikethru);
    if (script().enabled()) {
        const CommonDialogAnswer answer = scriptedAnswer(cdlShowFont, *this);
        if (answer.cancel)
            return cancelled();
        applyFont(answer.font.value_or(start));
        return;
    }
    // The dialog lists real families only; a name the system substitutes starts on its substitute.
    start.setFamily(QFontInfo(start).family());
    QFontDialog dlg(start, QApplication::activeWindow());
    if (!DialogTitle.isEmpty())
        dlg.setWindowTitle(DialogTitle);
    dlg.setOption(QFontDialog::MonospacedFonts, has(Flags, cdlCFFixedPitchOnly));
    dlg.setOption(QFontDialog::ScalableFonts, has(Flags, cdlCFScalableOnly | cdlCFTTOnly));
    if (dlg.exec() != QDialog::Accepted)
        return cancelled();
    applyFont(dlg.selectedFont());
}

void CommonDialog::applyFont(const QFont& font)
{
    FontName = font.family();
    FontSize = font.pointSizeF();
    // A Max of 0 means no limit even with the flag set. With Min 8 and Max 72, a choice of 100 is
    // stored as 72.
    if (has(Flags, cdlCFLimitSize) && Max > 0)
        FontSize = std::clamp(FontSize, double(Min), double(Max));
    FontBold = font.bold();
    FontItalic = font.italic();
    // Underline and strikethrough are choices of the dialog only when it shows its effects.
    if (has(Flags, cdlCFEffects)) {
        FontUnderline = font.underline();
        FontStrikethru = font.strikeOut();
    }
}

void CommonDialog::ShowPrinter()
{
    m_action = cdlShowPrinter;
    // The default printer is returned without asking, and that changes nothing here.
    if (has(Flags, cdlPDReturnDefault))
        return;
    if (script().enabled()) {
        const CommonDialogAnswer answer = scriptedAnswer(cdlShowPrinter, *this);
        if (answer.cancel)
            return cancelled();
        // An orientation or copy count of 0 in the answer means unset and keeps the current
        // property. FromPage and ToPage are not touched on this path.
        applyPrinter(answer.printer.value_or(printer().target()),
                     answer.orientation > 0 ? answer.orientation : Orientation,
                     answer.copies > 0 ? answer.copies : Copies);
        return;
    }
    QPrinter qp(QPrinter::HighResolution);
    prepareDevice(qp, *this);
    int result = QDialog::Rejected;
    if (has(Flags, cdlPDPrintSetup)) {
        QPageSetupDialog dlg(&qp, QApplication::activeWindow());
        result = dlg.exec();
    } else {
        QPrintDialog dlg(&qp, QApplication::activeWindow());
        if (!DialogTitle.isEmpty())
            dlg.setWindowTitle(DialogTitle);
        dlg.setOptions(printOptions(Flags));
        result = dlg.exec();
    }
    if (result != QDialog::Accepted)
        return cancelled();
    FromPage = qp.fromPage();
    ToPage = qp.toPage();
    applyPrinter(targetOf(qp),
                 qp.pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape : vbPRORPortrait,
                 qp.copyCount());
}

void CommonDialog::applyPrinter(const PrinterTarget& target, int orientation, int copies)
{
    Orientation = orientation;
    Copies = copies;
    // The chosen target is used only here. With PrinterDefault off, the caller gets the
    // orientation and copies back, but the program goes on with its former printer.
    if (PrinterDefault)
        printer().chooseDefault(target);
}

// Flags, CancelError and the rest are still as the last caller left them, so a caller sets each
// property it depends on before showing a dialog.
CommonDialog& CommonDialog1()
{
    static CommonDialog dialog;
    return dialog;
}

namespace CommonDialogScript {
void enable()
{
    script().enable();
}
void disable()
{
    script().disable();
}
bool enabled()
{
    return script().enabled();
}
void queue(const CommonDialogAnswer& answer)
{
    script().queue(answer);
}
void queueCancel()
{
    CommonDialogAnswer answer;
    answer.cancel = true;
    queue(answer);
}
void queueFile(const QString& path, int filterIndex)
{
    CommonDialogAnswer answer;
    answer.files = {path};
    answer.filterIndex = filterIndex;
    queue(answer);
}
void queueFont(const QFont& font)
{
    CommonDialogAnswer answer;
    answer.font = font;
    queue(answer);
}
// Copies stays 0 in the answer, so the dialog's own count is kept.
void queuePrinter(const PrinterTarget& target, int orientation)
{
    CommonDialogAnswer answer;
    answer.printer = target;
    answer.orientation = orientation;
    queue(answer);
}
QList<CommonDialogRecord> shown()
{
    return script().shown();
}
void clear()
{
    script().clear();
}
} // namespace CommonDialogScript

} // namespace rolvek
