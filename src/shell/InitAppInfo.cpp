#include "shell/InitAppInfo.h"

#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "common/TextRoutines.h"
#include "framework/modFormControls.h"
#include "platform/files/DatabaseFiles.h"
#include "platform/system/EndProgram.h"
#include "platform/files/SafeFile.h"
#include "platform/windows/SingleInstance.h"
#include "platform/windows/WindowInUse.h"
#include "platform/files/PrivateFolder.h"
#include "shell/MainMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace rolvek {

namespace {

// A step of InitAppInfo that fails is passed over; the next one runs.
template <class Step> void runStep(Step&& step)
{
    try {
        step();
    } catch (...) {
    }
}

QString executablePath()
{
    return QCoreApplication::applicationFilePath();
}

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder()
{
    const QString exeFolder = executableFolder();
    const QString installed = installedFilesFolder(exeFolder, QStringLiteral(ROLVEK_INSTALLED_FILES));
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Installed files apart from the executable are a system installation's, never written, not even
    // by root.
    const bool ownFolder = installed == exeFolder && QFileInfo(exeFolder).isWritable();
    const QString folder = chooseProgramFolder(installed, ownFolder, dataFolder);
    if (folder != installed) {
        makePrivateFolder(folder);
        closeToOthers(folder);
        fillProgramFolder(installed, folder, QStringLiteral(ROLVEK_VERSION));
    }
    program().InstalledFolder = programFolderText(installed);
    program().AppFolder = programFolderText(folder);
}

void setVersionText()
{
    int major = 0, minor = 0, revision = 0;
    parseVersion(QStringLiteral(ROLVEK_VERSION), &major, &minor, &revision);
    program().VersionText = formatVersionText(major, minor, revision);
}

void setNames()
{
    program().ExeName = QFileInfo(executablePath()).completeBaseName();
    program().ProgramTitle = InstallSetting("Program", "Title", program().ExeName);
    setProgramBoxTitle(program().ProgramTitle);
}

// An earlier copy answers and comes forward, and this one ends; else this one answers later starts.
// Nothing before this step writes the log: a second copy must not truncate the first one's.
void handOverToRunningCopy()
{
    CheckDuplicateInstance(programInstance());
    if (programEnded() || programInstance().listen([] { bringWindowForward(MainMenu::loaded()); }))
        return;
    // A copy started at the same moment may have begun listening first: hand over to it.
    CheckDuplicateInstance(programInstance());
}

void setExeFileDate()
{
    const QDateTime modified = QFileInfo(executablePath()).lastModified();
    if (modified.isValid())
        program().ExeFileDate = modified.date().toString("MM/dd/yyyy");
}

// The version whose installed files last filled a per-user program folder.
const QString FilledByName = QStringLiteral(".installed-version");

QString filledBy(const QString& programFolder)
{
    QFile mark(programFolder + "/" + FilledByName);
    return mark.open(QIODevice::ReadOnly) ? QString::fromUtf8(mark.readAll()).trimmed() : QString();
}

constexpr QFileDevice::Permissions OwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

QFileDevice::Permissions userCopyPermissions(const QFileInfo& installed)
{
    return OwnerOnlyFile | (installed.permissions() & QFile::ExeOwner);
}

// A file of the user's copy that a newer installation replaces: anything but a database.
bool isRefreshed(const QString& installedFile, const QString& userFile)
{
    return !isDatabaseFile(installedFile) && !isDatabaseFile(userFile);
}

} // namespace

QString formatVersionText(int major, int minor, int revision)
{
    return QString("%1.%2.%3").arg(major).arg(minor, 2, 10, QChar('0')).arg(revision, 4, 10, QChar('0'));
}

void parseVersion(const QString& text, int* major, int* minor, int* revision)
{
    const QStringList parts = text.split('.');
    *major = parts.value(0).toInt();
    *minor = parts.value(1).toInt();
    *revision = parts.value(2).toInt();
}

QString programFolderText(const QString& folder)
{
    QString text = folder;
    if (!text.endsWith('/'))
        text += '/';
    return text;
}

QString installedFilesFolder(const QString& exeFolder, const QString& filesFromExe)
{
    if (filesFromExe.isEmpty() || QFileInfo::exists(exeFolder + "/Installation.ini"))
        return exeFolder;
    const QString installed = QDir::cleanPath(exeFolder + "/" + filesFromExe);
    return QFileInfo::exists(installed + "/Installation.ini") ? installed : exeFolder;
}

bool isInstalledCopy()
{
    return !program().InstalledFolder.isEmpty() && program().AppFolder != program().InstalledFolder;
}

QString chooseProgramFolder(const QString& exeFolder, bool exeFolderWritable, const QString& dataFolder)
{
    return exeFolderWritable || dataFolder.isEmpty() ? exeFolder : dataFolder;
}

bool fillProgramFolder(const QString& installedFolder, const QString& programFolder, const QString& version)
{
    const QDir from(installedFolder);
    bool allCopied = makePrivateFolder(programFolder);
    // A copy an earlier version filled takes this version's help pages, templates and installation
    // settings, as the network update replaces them; the databases stay the user's.
    const bool refresh = !version.isEmpty() && filledBy(programFolder) != version;
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isExecutable() && info.suffix().isEmpty())
            continue;
        const QString to = programFolder + "/" + from.relativeFilePath(info.filePath());
        if (QFileInfo::exists(to) && !(refresh && isRefreshed(info.filePath(), to)))
            continue;
        // An installed copy is read-only; the user's copy must take changes, and it is the user's
        // alone. A copy cut short by a full disk is never left to be opened as the user's database.
        const bool copied =
            makeFolder(QFileInfo(to).path()) && copyFileSafely(info.filePath(), to, nullptr, userCopyPermissions(info));
        allCopied = copied && allCopied;
    }
    // Marked only once whole, so a copy cut short is completed at the next start.
    if (refresh && allCopied)
        allCopied = writeFileSafely(programFolder + "/" + FilledByName, version.toUtf8(), nullptr, OwnerOnlyFile);
    return allCopied;
}

SingleInstance& programInstance()
{
    static SingleInstance* instance =
        new SingleInstance(program().ExeName.isEmpty() ? QString("rolvek") : program().ExeName, qApp);
    return *instance;
}

void InitAppInfo()
{
    runStep(setProgramFolder);
    runStep(setVersionText);
    runStep(setNames);
    runStep(setExeFileDate);
    runStep(handOverToRunningCopy);
    runStep(SetHelpFile);
}

} // namespace rolvek
