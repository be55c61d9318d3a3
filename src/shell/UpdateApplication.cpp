#include "shell/UpdateApplication.h"

#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "data/modDbStatus.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/FormUtilities.h"
#include "platform/files/DatabaseFiles.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/SettingKeys.h"
#include "platform/RtError.h"
#include "platform/files/SafeFile.h"
#include "platform/system/Shell.h"
#include "reports/modReports.h"
#include "shell/InitAppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace rolvek {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

// A file of the network folder; nothing is found in a folder that is not a full path (a server
// name, say), so a relative name never reaches into the current folder.
bool existsIn(const QString& folder, const QString& relative)
{
    return QDir::isAbsolutePath(folder) && QFileInfo(folder + relative).isFile();
}

// The new executable: by its own name, else by a name that differs only in case.
QString executableIn(const QString& folder)
{
    if (!QDir::isAbsolutePath(folder))
        return {};
    if (QFileInfo(folder + program().ExeName).isFile())
        return program().ExeName;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : files)
        if (name.compare(program().ExeName, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

// What a run of the program leaves in its folder: the run log and its error copy, the copy list,
// the report text file and the PDFs saved there. The administrator's copies in the network folder
// are theirs, never the user's.
bool isProgramOutput(const QString& name)
{
    const QString textFile = QFileInfo(reportTextFileName()).fileName();
    for (const QString& own :
         {program().ExeName + ".log", program().ExeName + "Error.log", program().ExeName + ".dat", textFile})
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return name.endsWith(".pdf", Qt::CaseInsensitive);
}

// Never a database or its journal: a shared installation may keep the contacts database in the
// network folder, and a folder made from the installation image holds a fresh, empty one.
bool isListable(const QString& folder, const QString& name)
{
    return name.compare(program().ExeName, Qt::CaseInsensitive) != 0 &&
           name.compare(program().ExeName + ".CFG", Qt::CaseInsensitive) != 0 && !name.contains("..") &&
           !isProgramOutput(name) && !isDatabaseFile(folder + name) &&
           !(QFileInfo::exists(program().AppFolder + name) && isDatabaseFile(program().AppFolder + name));
}

QString updaterPath()
{
    return program().AppFolder + "UpdApp";
}

void writeCopyList(const QString& networkFolder)
{
    QByteArray text;
    for (const QString& line : copyListLines(networkFolder))
        text += (line + CrLf).toUtf8();
    QString why;
    if (!writeFileSafely(program().AppFolder + program().ExeName + ".dat", text, &why))
        throw RtError(Err::PermissionDenied, program().AppFolder + program().ExeName + ".dat: " + why);
}

void closeDatabases()
{
    CloseAllDAO();
    CloseDataDatabase();
}

void startOrFail(const QString& program, const QStringList& args, const QString& folder)
{
    WriteLog(program + " Process Started");
    if (!Shell::startProgram(program, args, folder))
        throw RtError(Err::FileNotFound, "Cannot start " + program);
}

void fileUpdate(const QString& networkFolder)
{
    MsgBox(program().ExeName + " will be updated to the current version automatically." + CrLf +
               "Re-run the application to use the new program version." + CrLf + CrLf + closingText(),
           vbOKOnly | vbInformation);
    writeCopyList(networkFolder);
    closeDatabases();
    // The updater waits for this process to end before it replaces any file.
    startOrFail(updaterPath(),
                {program().AppFolder + program().ExeName + ".dat", QString::number(QCoreApplication::applicationPid())},
                program().AppFolder);
    UnloadAllForms();
    EndProgram(0);
}

void setupInstall(const QString& networkFolder)
{
    const QString first = "Setup/Disk1/Setup";
    const QString second = "Setup/Setup";
    const QString setup = existsIn(networkFolder, first) ? first : second;
    if (!existsIn(networkFolder, setup)) {
        MsgBox("Unable to locate the Setup Installation file at '" + networkFolder + second + "'." + CrLf +
                   "A full installation must be done manually.",
               vbOKOnly | vbInformation);
        return;
    }
    const QString offer = QStringLiteral("Respond 'YES' to run Install Shield to re-install the application for you.") +
                          CrLf + "-or-" + CrLf + "Respond 'NO' to skip the installation process" + CrLf + CrLf +
                          "You may re-run " + program().ExeName + " after the new installation is complete." + CrLf +
                          CrLf + closingText();
    if (MsgBox(offer, vbYesNo) != vbYes)
        return;
    closeDatabases();
    const QString program = networkFolder + setup;
    startOrFail(program, {}, QFileInfo(program).absolutePath());
    UnloadAllForms();
    EndProgram(0);
}

void updateApplication(bool forceSetup)
{
    if (isInstalledCopy()) {
        const QString text = packageManagerUpdatesText() + CrLf + CrLf + closingText();
        WriteLog(text);
        MsgBox(text, vbOKOnly | vbInformation);
        return;
    }
    const QString networkFolder = networkProgramFolder();
    if (networkFolder.isEmpty()) {
        // Without any network folder there is nothing to install from; never the root folder.
        const QString text = "No network program folder is set, so " + program().ExeName +
                             " cannot be updated from it." + CrLf + "A full installation must be done manually." +
                             CrLf + CrLf + closingText();
        WriteLog(text);
        MsgBox(text, vbOKOnly | vbInformation);
        return;
    }
    if (!forceSetup && !executableIn(networkFolder).isEmpty() && QFileInfo(updaterPath()).isFile())
        fileUpdate(networkFolder);
    else
        setupInstall(networkFolder);
}

} // namespace

QString packageManagerUpdatesText()
{
    return program().ProgramTitle + " is installed by the system's package manager, which updates it: install the " +
           "new version through the package manager (for example \"sudo apt upgrade\"). The program does not " +
           "change its installed files itself.";
}

QString closingText()
{
    return "Contact Information Services if " + program().ExeName + " fails to start properly" + CrLf +
           program().ExeName + " is terminating";
}

QString networkProgramFolder()
{
    QString folder = settings().NetworkDir;
    if (folder.isEmpty())
        folder = ReadSetting(program().ExeName, SettingKeys::NetworkFolder);
    if (folder.isEmpty())
        folder = settings().UpdateFolder;
    return withSlash(folder);
}

QStringList copyListLines(const QString& networkFolder)
{
    const QString executable = executableIn(networkFolder);
    QStringList lines{networkFolder + (executable.isEmpty() ? program().ExeName : executable) + ", " +
                      program().AppFolder + program().ExeName};
    if (!QDir::isAbsolutePath(networkFolder))
        return lines;
    // Ordinary files only, in the order the folder gives them: no folders, hidden files or links.
    const QStringList files = QDir(networkFolder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : files)
        if (isListable(networkFolder, name))
            lines << networkFolder + name + ", " + program().AppFolder + name;
    return lines;
}

void UpdateApplication(bool forceSetup)
{
    Trap("UpdateApplication", [&] { updateApplication(forceSetup); });
}

} // namespace rolvek
