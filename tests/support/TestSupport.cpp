/*
 * Gives tests a private program folder, the identity globals, scripted platform seams and small
 * readers for files and logs. TempProgramFolder fills itself in two passes, first from the build's
 * folder and then from the installation image, and its path can be passed to setProgramIdentity so
 * that the program looks there. Seams changes settings that outlive it unless its destructor puts
 * them back, so its lifetime has to cover the code under test.
 */
#include "TestSupport.h"

#include "common/ProgramIdentity.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Pause.h"
#include "platform/RtError.h"
#include "platform/system/Shell.h"
#include "platform/windows/WindowInUse.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace rolvek::test {

QString binDir()
{
    // A variable that is set but empty counts as unset, so the compiled-in default covers both
    // cases.
    const QString env = qEnvironmentVariable("ROLVEK_BIN_DIR");
    return env.isEmpty() ? QString(ROLVEK_BIN_DIR_DEFAULT) : env;
}

QString sourceDir()
{
    // No default stands behind this one: with the variable unset the result is empty, and
    // fixture("a.txt") becomes "/tests/fixtures/a.txt", counted from the filesystem's root.
    return qEnvironmentVariable("ROLVEK_SOURCE_DIR");
}

QString fixture(const QString& relativePath)
{
    return sourceDir() + "/tests/fixtures/" + relativePath;
}

QStringList installScripts(const QString& folder)
{
    const QDir dir(sourceDir() + "/install/sql/" + folder);
    QStringList files;
    // A missing folder gives an empty list, not an error.
    for (const QString& name : dir.entryList({"*.sql"}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

namespace {

// What a run of the program leaves in its folder (`make run` uses the build's): its logs, the
// updater's copy list, report output, downloaded updates and the journals of open databases.
bool isRunLeftover(const QString& relativePath)
{
    static const QStringList leftovers{"rolvek.log", "rolvekError.log", "rolvek.dat", "ROLVEK.TXT", "rolvek.pdf"};
    // The fixed names match only at the top of the folder, while the journal endings match at
    // every depth.
    return leftovers.contains(relativePath) || relativePath.startsWith("Updates/") || relativePath.endsWith("-wal") ||
           relativePath.endsWith("-shm") || relativePath.endsWith("-journal");
}

} // namespace

void setProgramIdentity(const QString& programFolder, const ProgramIdentity& identity)
{
    program().AppFolder = programFolder.endsWith('/') ? programFolder : programFolder + "/";
    // The program runs from its own folder, as from the build folder, unless a test installs it.
    program().InstalledFolder = program().AppFolder;
    program().ExeName = "rolvek";
    program().ProgramTitle = identity.title;
    setProgramBoxTitle(identity.title);
    program().VersionText = identity.version;
    program().ExeFileDate = identity.fileDate;
}

TempProgramFolder::TempProgramFolder()
{
    const QDir from(binDir());
    // The databases come fresh from the build's installation image, never from a program folder
    // that `make run` may have used.
    const QDir image(from.filePath("../install-image"));
    const auto isDatabase = [](const QFileInfo& f) { return f.suffix() == "CFG" || f.suffix() == "mdb"; };
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // An executable with a suffix, such as a script "run.sh", is still copied.
        if (info.isExecutable() && info.suffix().isEmpty())
            continue;
        // A database the image lacks is still taken from here.
        if (isDatabase(info) && image.exists(info.fileName()))
            continue;
        const QString relativePath = from.relativeFilePath(info.filePath());
        if (isRunLeftover(relativePath))
            continue;
        copyInto(info.filePath(), relativePath);
    }
    // QFile::copy does not replace a file, so this pass works only because the first one left out
    // the databases that the image has.
    for (const QFileInfo& info : image.entryInfoList(QDir::Files))
        if (isDatabase(info))
            copyInto(info.filePath(), info.fileName());
}

void TempProgramFolder::copyInto(const QString& source, const QString& relativePath)
{
    const QString to = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(to).path());
    QFile::copy(source, to);
    // The copy takes over its source's permissions, and a read-only source would otherwise leave a
    // file the test cannot write.
    QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
}

QString TempProgramFolder::path() const
{
    return m_dir.path() + "/";
}

QString TempProgramFolder::file(const QString& name) const
{
    return path() + name;
}

Seams::Seams()
{
    MsgBoxScript::disable();
    MsgBoxScript::enable();
    Shell::Script::enable();
    setPausesEnabled(false);
    resetProgramEnded();
    // The handler keeps this object's address, so the destructor has to take it out before the
    // counters go.
    setEndProgramHandler([this](int code) {
        ++m_endCount;
        m_lastExitCode = code;
    });
}

Seams::~Seams()
{
    setEndProgramHandler({});
    resetProgramEnded();
    Shell::Script::disable();
    MsgBoxScript::disable();
}

void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions extra)
{
    const QFileInfo before(path);
    // The old time has to be read before the file is opened, since truncating it changes the time.
    const QDateTime previous = before.exists() ? before.lastModified() : QDateTime();
    QDir().mkpath(before.path());
    QFile f(path);
    // A failed check returns from this function only; the calling test records the failure and
    // runs on.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QVERIFY2(f.write(bytes) == bytes.size(), qPrintable(path));
    f.close();
    if (extra)
        QVERIFY(f.setPermissions(f.permissions() | extra));
    // A new QFileInfo is needed because the first one keeps its cached time. If both read
    // 10:00:00.500, the file is set to 10:00:01.500; it is opened again without truncation because
    // setFileTime needs an open file.
    if (previous.isValid() && QFileInfo(path).lastModified() <= previous) {
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(previous.addSecs(1), QFileDevice::FileModificationTime));
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList logEntries(const QString& logPath)
{
    // An entry is its text, ": ", blanks to the time column, the time of day and the elapsed time.
    static const QRegularExpression entry("^(.*?): +\\d\\d:\\d\\d:\\d\\d( Elapsed: \\d\\d:\\d\\d:\\d\\d)?$");
    const QStringList lines = QString::fromLocal8Bit(fileBytes(logPath)).split("\r\n");
    QStringList entries;
    for (const QString& line : lines.mid(lines.indexOf(QRegularExpression("^Log started: .*")) + 1)) {
        // "Saved:   10:11:12 Elapsed: 00:00:01" yields "Saved"; a line without a time at its end
        // is dropped.
        const QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch())
            entries << m.captured(1);
    }
    return entries;
}

int rtErrorOf(const std::function<void()>& action)
{
    // Exceptions of other types pass through to the caller.
    try {
        action();
    } catch (const RtError& e) {
        return e.number;
    }
    return 0;
}

WindowInUse::WindowInUse(const QString& msgTitle)
{
    setWindowMsgTitle(&m_window, msgTitle);
}

} // namespace rolvek::test
