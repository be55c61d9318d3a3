#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QObject;
class QWidget;

namespace rolvek {

constexpr int vbNormalFocus = 1;
constexpr int vbMaximizedFocus = 3;

// Starts a program with its arguments (never through a shell), logs it, and waits unless
// noWait is non-zero. The process id, or 0 when it could not start.
qint64 LaunchProgram(const QString& program, const QStringList& arguments, int windowStyle, int noWait);
// Waits for a started process to end (no time limit).
void WaitForTerm1(qint64 processId);
// Opens a file with the program the desktop registers for its type; -1 done (or, with an
// empty path, the type has a program), 0 not.
int OpenWithAssociation(const QString& extension, const QString& filePath, int noWait);
// The desktop's default action on a file, folder or URL; greater than 32 on success.
int ShellOpen(const QString& target);

// Whether a check box or a checkable menu item is checked.
bool IsChecked(const QObject* control);
// Whether a top-level window of that class or object name exists.
bool IsFormLoaded(const QString& formName);

} // namespace rolvek
