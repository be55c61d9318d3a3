// The fatal error reporter and the other ways the program closes everything before it ends.
#include "common/FatalError.h"

#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Services.h"

#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Shell.h"

#include <QApplication>
#include <QWidget>

namespace rolvek {

namespace {

// Every step after the first box ignores its errors: the program ends whatever happens.
template <class F> void ignoringErrors(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

// The report's lines: the error's own text stays on its line whatever it holds.
QStringList fatalLines(const QString& where, const RtError& error)
{
    QString description = RtError::standardErrorText(error.number);
    if (description.trimmed().isEmpty() || description == RtError::standardErrorText(-1))
        description = error.description;
    return {"Unexpected Error in " + where,
            "Error: " + VbStr(error.number) + ";  " + description,
            "Terminating " + program().ProgramTitle,
            "Record this error information and contact Tech Support",
            "",
            "Press 'OK' to display the Error Log before terminating, or press 'CANCEL' to terminate the "
            "application without viewing the log."};
}

} // namespace

void unloadAllFormsForExit()
{
    if (common::services.unloadAllForms) {
        common::services.unloadAllForms();
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        w->hide();
        w->deleteLater();
    }
}

void CloseAllDAO()
{
    ignoringErrors([] { closeRunLog(); });
    ignoringErrors([] {
        if (common::services.closeDatabases)
            common::services.closeDatabases();
    });
}

void ReportUnexpectedError(const QString& where, const RtError& error)
{
    QApplication::restoreOverrideCursor();
    const QStringList lines = fatalLines(where, error);
    const int answer = MsgBox(lines.join("\r\n"), vbCritical | vbOKCancel | vbDefaultButton2);
    ignoringErrors([&lines] { WriteLogLines(lines); });
    CloseAllDAO();
    ignoringErrors([] {
        if (common::services.closeDataDatabase)
            common::services.closeDataDatabase();
    });
    if (answer == vbOK) {
        MsgBox("Opening Error Log for viewing.\r\nBe sure to print the log for future reference.", vbInformation);
        ignoringErrors([] { Shell::openInTextViewer(program().AppFolder + program().ExeName + ".log"); });
    }
    ignoringErrors([] { unloadAllFormsForExit(); });
    EndProgram(1);
}

void TerminateProgram(int /*reason*/)
{
    CloseAllDAO();
    QApplication::restoreOverrideCursor();
    MsgBox("Program terminated by user", vbExclamation | vbOKOnly);
    EndProgram(0);
}

} // namespace rolvek
