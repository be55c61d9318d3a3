#include "reports/modReports.h"

#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "reports/ActiveReport.h"
#include "reports/ReportOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

namespace rolvek {

namespace {

constexpr long cdlOFNNoNetworkButton = 0x20000;

// What the file box proposes: the folder it opens in, the file's name, its filter and its ending.
struct OutputFile
{
    QString folder;
    QString name;
    QString filter;
    QString extension;
};

// The chosen file, after the user has agreed to replace one that exists. Cancel raises 32755.
QString askOutputFileName(const OutputFile& proposed)
{
    CommonDialog& box = CommonDialog1();
    box.InitDir = proposed.folder;
    box.DialogTitle = "Select Output File Name";
    box.Flags = cdlOFNExplorer | cdlOFNNoNetworkButton | cdlOFNHideReadOnly | cdlOFNPathMustExist;
    box.CancelError = true;
    box.Filter = proposed.filter;
    box.FileName = proposed.name;
    // The box puts the dot before it.
    box.DefaultExt = proposed.extension;
    for (;;) {
        box.setAction(cdlShowSave);
        const QString file = QDir(proposed.folder).absoluteFilePath(box.FileName);
        if (!QFileInfo::exists(file))
            return file;
        const int answer = MsgBox(QDir::toNativeSeparators(file) + " already exists.\r\nDo you want to replace it?",
                                  vbYesNo + vbExclamation + vbDefaultButton2);
        if (answer == vbYes)
            return file;
    }
}

void reportFailedExport(const QString& what, const RtError& error)
{
    const QString text = what + " could not be written.\r\n" + error.description;
    MsgBox(text, vbExclamation);
    WriteLog(text);
}

// The user's documents folder; the home folder where there is none.
QString reportTextFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Runs the report and writes it to the file the user chooses; Cancel writes nothing.
template <class Export>
void exportToChosenFile(ActiveReport& report, const char* place, const OutputFile& proposed, const QString& what,
                        Export exportTo)
{
    Trap(place, {Err::CancelSelected}, [&] {
        // The file dialog may change the working folder; it is put back before anything is reported.
        const auto restore = qScopeGuard([folder = QDir::currentPath()] { QDir::setCurrent(folder); });
        if (!report.Run(false))
            return;
        const QString file = askOutputFileName(proposed);
        try {
            exportTo(report, file);
        } catch (const RtError& e) {
            reportFailedExport(what, e);
        }
    });
}

} // namespace

void CreatePDFFile(ActiveReport& report)
{
    const OutputFile proposed{program().AppFolder, program().ExeName + ".pdf",
                              "Adobe Acrobat Files (*.pdf)|*.PDF|All Files (*.*)|*.*", "PDF"};
    exportToChosenFile(report, "CreatePDFFile", proposed, "The PDF file", exportReportPdf);
}

QString reportTextFileName()
{
    return QDir(reportTextFolder()).filePath(program().ExeName.toUpper() + ".TXT");
}

void CreateTextFile(ActiveReport& report)
{
    const OutputFile proposed{reportTextFolder(), program().ExeName.toUpper() + ".TXT",
                              "Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*", "TXT"};
    exportToChosenFile(report, "CreateTextFile", proposed, "The text file", exportReportText);
}

} // namespace rolvek
