/*
 * Starts outside programs and opens files or URLs through the desktop, and answers small questions
 * about controls and windows. OpenWithAssociation goes through LaunchProgram, which logs the
 * start, tells the user of a failure and, if asked, blocks in WaitForTerm1. ShellOpen bypasses
 * that path and calls the Shell layer directly, so it neither logs nor waits here.
 */
#include "common/modShellUtl.h"

#include "common/RunLog.h"
#include "common/Services.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Shell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <sys/wait.h>

namespace rolvek {

namespace {

void launchFailed(const QString& program)
{
    MsgBox("Error trying to launch application " + program, vbCritical | vbOKOnly);
}

// Signal 0 delivers nothing and only tests whether the process can be signalled. The pid > 0 guard
// matters because kill treats zero and negative values as process groups.
bool processRunning(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

qint64 LaunchProgram(const QString& program, const QStringList& arguments, int /*windowStyle*/, int noWait)
{
    if (program.isEmpty())
        return 0;
    WriteLog(program + " Process Started");
    WriteLog((QStringList{program} + arguments).join(QChar(' ')));
    qint64 pid = 0;
    // In script mode no process id is available, so 1 merely marks success.
    if (Shell::Script::enabled()) {
        pid = Shell::startProgram(program, arguments) ? 1 : 0;
    } else if (!QProcess::startDetached(program, arguments, QString(), &pid)) {
        pid = 0;
    }
    if (pid == 0)
        launchFailed(program);
    else if (noWait == 0)
        WaitForTerm1(pid);
    WriteLog(program + " Process Complete");
    return pid;
}

void WaitForTerm1(qint64 processId)
{
    if (!processRunning(processId))
        return;
    if (common::services.showStatus)
        common::services.showStatus("Processing...");
    // A detached child is not ours to reap, so poll until it is gone.
    while (processRunning(processId)) {
        ::waitpid(pid_t(processId), nullptr, WNOHANG);
        // The pause keeps the poll from spinning; the calling thread stays blocked and handles no
        // events meanwhile.
        QThread::msleep(50);
    }
}

int OpenWithAssociation(const QString& extension, const QString& filePath, int noWait)
{
    // The desktop decides which program opens a type; xdg-open asks it.
    const QString opener = "xdg-open";
    // Without a file this only asks whether the extension, given without its dot, maps to a known
    // type; "pdf" is looked up as "x.pdf".
    if (filePath.isEmpty())
        return QMimeDatabase().mimeTypeForFile("x." + extension, QMimeDatabase::MatchExtension).isDefault() ? 0 : -1;
    if (LaunchProgram(opener, {filePath}, vbMaximizedFocus, noWait) != 0)
        return -1;
    return 0;
}

int ShellOpen(const QString& target)
{
    const bool isUrl = target.contains("://") || target.startsWith("mailto:", Qt::CaseInsensitive);
    const bool ok = isUrl ? Shell::openUrl(target) : Shell::openFile(target);
    // The shell's result: greater than 32 on success, 2 (file not found) otherwise.
    return ok ? 42 : 2;
}

bool IsChecked(const QObject* control)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->isChecked();
    if (const auto* action = qobject_cast<const QAction*>(control))
        return action->isChecked();
    return false;
}

bool IsFormLoaded(const QString& formName)
{
    // The class name is compared by its ending so that a namespace prefix does not matter:
    // "rolvek::frmMain" matches "frmMain". Hidden windows count too.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == formName || QString(w->metaObject()->className()).endsWith(formName))
            return true;
    return false;
}

} // namespace rolvek
