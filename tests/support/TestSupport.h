#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

namespace rolvek::test {

// The folder the build lays out as the program folder (executable beside the installation).
QString binDir();
// The source tree's root, for fixtures under tests/.
QString sourceDir();
QString fixture(const QString& relativePath);
// The scripts of one folder of install/sql/ ("contacts", "mariadb", …), in the order the build runs them.
QStringList installScripts(const QString& folder);

// A fresh program folder in a temporary directory, filled from the built program folder
// (everything but executables and what a run left there), so a test never touches the build's own
// files.
class TempProgramFolder
{
public:
    TempProgramFolder();
    QString path() const; // ends in "/"
    QString file(const QString& name) const;
    bool isValid() const { return m_dir.isValid(); }

private:
    void copyInto(const QString& source, const QString& relativePath);
    QTemporaryDir m_dir;
};

// Who the program is, as start-up fills it in; a test changes what it looks at.
struct ProgramIdentity
{
    QString title = "Rolvek Address Book";
    QString version = "4.03.0009";
    QString fileDate = "01/02/2026";
};
// The identity globals for a program folder of the test's own (a "/" is added where it lacks one),
// the executable named "rolvek".
void setProgramIdentity(const QString& programFolder, const ProgramIdentity& identity = {});

// Puts every platform seam into test mode for its lifetime: scripted message boxes and shell
// calls, no pauses, and an ending of the program that is only recorded.
class Seams
{
public:
    Seams();
    ~Seams();
    int endCount() const { return m_endCount; }
    int lastExitCode() const { return m_lastExitCode; }

private:
    int m_endCount = 0;
    int m_lastExitCode = -1;
};

// A window in use, never shown, whose message title the boxes shown without a title bear while it
// lives: it stands for the window a routine under test shows its boxes from.
class WindowInUse
{
public:
    explicit WindowInUse(const QString& msgTitle);
    QWidget* window() { return &m_window; }

private:
    QWidget m_window;
};

// Writes the file (making its folder), with the permissions added. Its time moves past the time it
// had, so a reader that keeps a parsed copy while a file's size and time stay (QSettings) sees a
// rewrite of the same size within one tick of the clock.
void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions extra = {});

// Bytes of a file, for checking that a failure left it untouched.
QByteArray fileBytes(const QString& path);

// The texts of a run log's entries, in order, each without its time and elapsed time (the lines
// after the header's "Log started:" line).
QStringList logEntries(const QString& logPath);

// The number of the RtError an action raises, 0 when it raises none.
int rtErrorOf(const std::function<void()>& action);

} // namespace rolvek::test
