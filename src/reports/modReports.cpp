#include "reports/modReports.h"

#include "common/FatalError.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "platform/CommonDialog.h"
#include "platform/MsgBox.h"
#include "platform/RtError.h"
#include "reports/ActiveReport.h"
#include "reports/ReportOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace rolvek {

namespace {

constexpr long cdlOFNNoNetworkButton = 0x20000;

// The chosen file, after the user has agreed to replace one that exists. Cancel raises 32755.
QString askPdfFileName()
{
    CommonDialog& box = CommonDialog1();
    box.InitDir = program().AppFolder;
    box.DialogTitle = "Select Output File Name";
    box.Flags = cdlOFNExplorer | cdlOFNNoNetworkButton | cdlOFNHideReadOnly | cdlOFNPathMustExist;
    box.CancelError = true;
    box.Filter = "Adobe Acrobat Files (*.pdf)|*.PDF|All Files (*.*)|*.*";
    box.FileName = program().ExeName + ".pdf";
    // The box puts the dot before it.
    box.DefaultExt = "PDF";
    for (;;) {
        box.setAction(cdlShowSave);
        const QString file = QDir(program().AppFolder).absoluteFilePath(box.FileName);
        if (!QFileInfo::exists(file))
            return file;
        MsgText = QDir::toNativeSeparators(file) + " already exists.\r\nDo you want to replace it?";
        RetVal = MsgBox(MsgText, vbYesNo + vbExclamation + vbDefaultButton2, MsgTitle);
        if (RetVal == vbYes)
            return file;
    }
}

void reportFailedExport(const QString& what, const RtError& error)
{
    MsgText = what + " could not be written.\r\n" + error.description;
    RetVal = MsgBox(MsgText, vbExclamation, MsgTitle);
    WriteLog(MsgText);
}

} // namespace

void CreatePDFFile(ActiveReport& report)
{
    Trap("CreatePDFFile", {Err::CancelSelected}, [&] {
        // The file dialog may change the working folder; it is put back before anything is reported.
        const auto restore = qScopeGuard([folder = QDir::currentPath()] { QDir::setCurrent(folder); });
        if (!report.Run(false))
            return;
        const QString file = askPdfFileName();
        try {
            exportReportPdf(report, file);
        } catch (const RtError& e) {
            reportFailedExport("The PDF file", e);
        }
    });
}

QString reportTextFileName()
{
    return program().AppFolder + program().ExeName.toUpper() + ".TXT";
}

void CreateTextFile(ActiveReport& report)
{
    if (!report.Run(false))
        return;
    try {
        exportReportText(report, reportTextFileName());
    } catch (const RtError& e) {
        reportFailedExport("The text file", e);
    }
}

} // namespace rolvek
