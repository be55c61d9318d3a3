#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace rolvek {

// Opening documents and starting programs. Programs always get an argument list, never a shell string.
namespace Shell {

// Opens a file with the program the desktop registers for it, or a URL in the browser.
bool openFile(const QString& path);
bool openUrl(const QString& url);
// The stand-in for Notepad: the desktop's viewer for text files.
bool openInTextViewer(const QString& path);
// Starts a program and does not wait for it; false when it could not start. The started process's
// id goes to processId when given (while scripted, ScriptedProcessId, which no real process has).
bool startProgram(const QString& program, const QStringList& args = {}, const QString& workingDir = {},
                  qint64* processId = nullptr);
constexpr qint64 ScriptedProcessId = 0x7fffffff;
// Starts a program and waits for it to end; its exit code, or -1 when it could not start.
int runAndWait(const QString& program, const QStringList& args = {}, const QString& workingDir = {});

// One request as the seam recorded it.
struct Call
{
    QString kind; // "openFile", "openUrl", "textViewer", "start", "run"
    QString target;
    QStringList args;
};

// Test seam: while scripted nothing is opened or started; calls are recorded and answer `result`.
namespace Script {
void enable(bool result = true, int exitCode = 0);
void disable();
bool enabled();
QList<Call> calls();
void clear();
} // namespace Script

} // namespace Shell

} // namespace rolvek
