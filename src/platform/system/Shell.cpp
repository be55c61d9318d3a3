/*
 * Hands documents and links to the desktop and programs to QProcess. Each request first goes
 * through record: while scripting is on it joins one shared list and is answered from the set
 * result, otherwise the real work follows.
 */
#include "platform/system/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace rolvek::Shell {

namespace {

struct State
{
    bool on = false;
    bool result = true;
    int exitCode = 0;
    QList<Call> calls;
};

State& state()
{
    static State s;
    return s;
}

// False tells the caller to do the real work; true means the request is noted and nothing may be
// started.
bool record(const QString& kind, const QString& target, const QStringList& args = {})
{
    if (!state().on)
        return false;
    state().calls.append({kind, target, args});
    return true;
}

} // namespace

bool openFile(const QString& path)
{
    if (record("openFile", path))
        return state().result;
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool openUrl(const QString& url)
{
    if (record("openUrl", url))
        return state().result;
    const QUrl u = QUrl::fromUserInput(url);
    return u.isValid() && QDesktopServices::openUrl(u);
}

bool openInTextViewer(const QString& path)
{
    if (record("textViewer", path))
        return state().result;
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool startProgram(const QString& program, const QStringList& args, const QString& workingDir, qint64* processId)
{
    if (record("start", program, args)) {
        // A scripted failure leaves the caller's processId as it was.
        if (processId && state().result)
            *processId = ScriptedProcessId;
        return state().result;
    }
    return QProcess::startDetached(program, args, workingDir, processId);
}

int runAndWait(const QString& program, const QStringList& args, const QString& workingDir)
{
    // After enable(true, 3) this gives 3; after enable(false, 3) it gives -1, like a program that
    // could not start.
    if (record("run", program, args))
        return state().result ? state().exitCode : -1;
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, args);
    if (!p.waitForStarted())
        return -1;
    // Without the -1 the wait would give up after 30 seconds.
    p.waitForFinished(-1);
    // A crashed program has no valid exit code, so it also gives -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace Script {
void enable(bool result, int exitCode)
{
    // Calls recorded earlier stay listed; clear or disable empties them.
    state().on = true;
    state().result = result;
    state().exitCode = exitCode;
}
void disable()
{
    state() = State{};
}
bool enabled()
{
    return state().on;
}
QList<Call> calls()
{
    return state().calls;
}
void clear()
{
    state().calls.clear();
}
} // namespace Script

} // namespace rolvek::Shell
