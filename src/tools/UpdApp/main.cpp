// UpdApp <copy list> [<process id>]: waits for the program to end, replaces the files the list
// names in the program folder (the list's folder), and starts the program again. When a file
// cannot be written in full it exits with 4 and starts nothing.
#include "tools/UpdApp/CopyList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

using namespace rolvek::updapp;

namespace {

constexpr int WaitForProgramMs = 60000;

enum ExitCode { Done = 0, SomeRefused = 1, BadCall = 2, ProgramStillRunning = 3, CopyFailed = 4 };

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

void reportRefusals(const CopyPlan& plan)
{
    for (const Refusal& r : plan.refused)
        err() << "UpdApp: refused line " << r.line << " (" << r.reason << "): " << r.text << Qt::endl;
}

// True when every listed file was replaced.
bool copyAll(const CopyPlan& plan)
{
    const CopyResult result = copyFiles(plan.copies);
    for (const QString& destination : result.updated)
        err() << "UpdApp: updated " << destination << Qt::endl;
    if (result.failed.isEmpty())
        return true;
    err() << "UpdApp: could not update " << result.failed << ": " << result.why << Qt::endl;
    if (result.updated.isEmpty())
        err() << "UpdApp: nothing was updated; every file is as it was" << Qt::endl;
    err() << "UpdApp: the program is not started" << Qt::endl;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        err() << "usage: UpdApp <copy list> [<process id to wait for>]" << Qt::endl;
        return BadCall;
    }
    const QFileInfo list(args[0]);
    const QString programFolder = list.absolutePath();
    const QString exeName = list.completeBaseName();
    const qint64 pid = args.size() > 1 ? args[1].toLongLong() : 0;
    if (!waitForProcessEnd(pid, WaitForProgramMs)) {
        err() << "UpdApp: the program is still running; nothing was updated" << Qt::endl;
        return ProgramStillRunning;
    }
    const CopyPlan plan = readCopyList(list.absoluteFilePath(), programFolder, exeName);
    if (!plan.error.isEmpty()) {
        err() << "UpdApp: " << plan.error << Qt::endl;
        return BadCall;
    }
    reportRefusals(plan);
    // A copy that failed may leave an old program beside new files: nothing is started.
    if (!copyAll(plan))
        return CopyFailed;
    const QString program = programFolder + "/" + exeName;
    if (QFileInfo(program).isExecutable())
        QProcess::startDetached(program, {}, programFolder);
    return plan.refused.isEmpty() ? Done : SomeRefused;
}
