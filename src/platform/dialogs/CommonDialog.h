#pragma once

#include "platform/print/Printer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rolvek {

// Flags of the file dialogs.
enum FileOpenConstants : long {
    cdlOFNReadOnly = 0x1,
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNNoChangeDir = 0x8,
    cdlOFNHelpButton = 0x10,
    cdlOFNNoValidate = 0x100,
    cdlOFNAllowMultiselect = 0x200,
    cdlOFNExtensionDifferent = 0x400,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
    cdlOFNCreatePrompt = 0x2000,
    cdlOFNShareAware = 0x4000,
    cdlOFNNoReadOnlyReturn = 0x8000,
    cdlOFNExplorer = 0x80000,
    cdlOFNNoDereferenceLinks = 0x100000,
    cdlOFNLongNames = 0x200000,
};

// Flags of the font dialog.
enum FontsConstants : long {
    cdlCFScreenFonts = 0x1,
    cdlCFPrinterFonts = 0x2,
    cdlCFBoth = 0x3,
    cdlCFHelpButton = 0x4,
    cdlCFEffects = 0x100,
    cdlCFApply = 0x200,
    cdlCFANSIOnly = 0x400,
    cdlCFNoVectorFonts = 0x800,
    cdlCFNoSimulations = 0x1000,
    cdlCFLimitSize = 0x2000,
    cdlCFFixedPitchOnly = 0x4000,
    cdlCFWYSIWYG = 0x8000,
    cdlCFForceFontExist = 0x10000,
    cdlCFScalableOnly = 0x20000,
    cdlCFTTOnly = 0x40000,
    cdlCFNoFaceSel = 0x80000,
    cdlCFNoStyleSel = 0x100000,
    cdlCFNoSizeSel = 0x200000,
};

// Flags of the printer dialog.
enum PrinterConstants : long {
    cdlPDAllPages = 0x0,
    cdlPDSelection = 0x1,
    cdlPDPageNums = 0x2,
    cdlPDNoSelection = 0x4,
    cdlPDNoPageNums = 0x8,
    cdlPDCollate = 0x10,
    cdlPDPrintToFile = 0x20,
    cdlPDPrintSetup = 0x40,
    cdlPDNoWarning = 0x80,
    cdlPDReturnDC = 0x100,
    cdlPDReturnIC = 0x200,
    cdlPDReturnDefault = 0x400,
    cdlPDHelpButton = 0x800,
    cdlPDUseDevModeCopies = 0x40000,
    cdlPDDisablePrintToFile = 0x80000,
    cdlPDHidePrintToFile = 0x100000,
};

// The values of Action that show a dialog.
enum CommonDialogAction : int { cdlShowOpen = 1, cdlShowSave = 2, cdlShowFont = 4, cdlShowPrinter = 5 };

// The font dialog without screen or printer fonts in its flags has nothing to list.
constexpr int cdlNoFonts = 24574;

// What the dialogs are given and what they give back.
struct CommonDialogProperties
{
    bool CancelError = false;
    long Flags = 0;
    QString DialogTitle;
    // File dialogs. Filter is "description|patterns|description|patterns", FilterIndex counts from 1.
    // With several files chosen FileName is the folder, a NUL, and the names separated by NULs.
    QString FileName;
    QString FileTitle;
    QString Filter;
    int FilterIndex = 0;
    QString DefaultExt;
    QString InitDir;
    // Font dialog; Min and Max bound the size under cdlCFLimitSize.
    QString FontName;
    double FontSize = 8;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    int Min = 0;
    int Max = 0;
    // Printer dialog. PrinterDefault makes the choice the program's printer.
    bool PrinterDefault = true;
    int Orientation = vbPRORPortrait;
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
};

// The common dialog: file open and save, font and printer. Cancel leaves the properties as they were and,
// when CancelError is set, raises error 32755 in the caller.
class CommonDialog : public CommonDialogProperties
{
public:
    void ShowOpen();
    void ShowSave();
    void ShowFont();
    void ShowPrinter();
    // Setting Action shows the dialog of that number (1 open, 2 save, 4 font, 5 printer).
    void setAction(int action);
    int Action() const { return m_action; }

private:
    void showFile(int action);
    void applyFile(const QStringList& files, int filterIndex);
    void applyFont(const QFont& font);
    void applyPrinter(const PrinterTarget& target, int orientation, int copies);
    void cancelled() const;

    int m_action = 0;
};

// The program's one common dialog (the main window's), so that its properties keep what its last user set.
CommonDialog& CommonDialog1();

// One dialog as it was shown, with the properties it was given.
struct CommonDialogRecord
{
    int action = 0;
    CommonDialogProperties given;
    // The file dialog's filters as the toolkit shows them.
    QStringList nameFilters;
};

// What a scripted dialog answers. Fields left unset keep the dialog's starting values.
struct CommonDialogAnswer
{
    bool cancel = false;
    QStringList files;
    int filterIndex = 0;
    std::optional<QFont> font;
    std::optional<PrinterTarget> printer;
    int orientation = 0;
    int copies = 0;
};

// Test seam: while scripted, dialogs are not shown; each takes the next queued answer (OK with its
// starting values when the queue is empty) and is recorded.
namespace CommonDialogScript {
void enable();
void disable();
bool enabled();
void queue(const CommonDialogAnswer& answer);
void queueCancel();
void queueFile(const QString& path, int filterIndex = 0);
void queueFont(const QFont& font);
void queuePrinter(const PrinterTarget& target, int orientation = 0);
QList<CommonDialogRecord> shown();
void clear();
} // namespace CommonDialogScript

// The toolkit's name filters for a dialog's Filter text: "Text (*.txt)|*.txt|All (*.*)|*.*" gives
// "Text (*.txt)" and "All (*)".
QStringList nameFiltersOf(const QString& filter);

} // namespace rolvek
