// UpdApp <copy list> [<process id>]: waits for the program to end, replaces the files the list
// names in the program folder (the list's folder), and starts the program again.
#include "tools/UpdApp/CopyList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

using namespace rolvek::updapp;

namespace {

constexpr int WaitForProgramMs = 60000;

enum ExitCode { Done = 0, SomeRefused = 1, BadCall = 2, ProgramStillRunning = 3 };

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

int copyAll(const CopyPlan& plan)
{
    int failed = 0;
    for (const Refusal& r : plan.refused) {
        err() << "UpdApp: refused line " << r.line << " (" << r.reason << "): " << r.text << Qt::endl;
        ++failed;
    }
    for (const CopyEntry& entry : plan.copies) {
        QString why;
        if (copyFile(entry, &why)) {
            err() << "UpdApp: updated " << entry.destination << Qt::endl;
        } else {
            err() << "UpdApp: could not update " << entry.destination << ": " << why << Qt::endl;
            ++failed;
        }
    }
    return failed;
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
    const int failed = copyAll(plan);
    const QString program = programFolder + "/" + exeName;
    if (QFileInfo(program).isExecutable())
        QProcess::startDetached(program, {}, programFolder);
    return failed ? SomeRefused : Done;
}
