#include "shell/modUpdates.h"

#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "common/modShellUtl.h"
#include "data/modDbStatus.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/FormUtilities.h"
#include "platform/windows/BusyPointer.h"
#include "platform/system/EndProgram.h"
#include "platform/net/Http.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Pause.h"
#include "platform/files/PrivateFolder.h"
#include "platform/RtError.h"
#include "platform/files/SafeFile.h"
#include "platform/system/Shell.h"
#include "platform/net/SignedManifest.h"
#include "shell/InitAppInfo.h"
#include "shell/UpdateApplication.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <optional>

namespace rolvek {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString ManifestName = QStringLiteral("SHA256SUMS");
const QString SignatureName = QStringLiteral("SHA256SUMS.sig");
// The installer a publisher may offer by itself; without it the packed update is unpacked and
// its own installer U<ExeName> runs.
const QString InstallerName = QStringLiteral("Update");
const QString PackName = QStringLiteral("Update.zip");
const QString ScriptName = QStringLiteral("Update.sh");

// The update files in the order they are fetched: the installer (optional), then the rest.
const QStringList UpdateFiles{InstallerName, QStringLiteral("ReadMe.txt"), PackName, QStringLiteral("version.txt")};

constexpr int UnpackTimeoutMs = 120000;
// The site's texts (the version file, the instructions) come whole within this, however slowly the
// server sends them, or count as no answer.
constexpr int TextDeadlineMs = 15000;
constexpr Http::Limits TextAnswerLimits{Http::TextLimits.maxBytes, TextDeadlineMs};

// The status line of the active window; without one the text is only not shown.
void status(const QString& text)
{
    if (QWidget* window = QApplication::activeWindow())
        SetStatusBar(window, text);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString shellQuoted(QString text)
{
    return "'" + text.replace("'", "'\\''") + "'";
}

// The default contacts database of the program folder, found by its name without regard to case.
bool defaultDatabaseExists()
{
    const QString wanted = program().ExeName + "DB.mdb";
    const QStringList files = QDir(program().AppFolder).entryList(QDir::Files);
    return std::any_of(files.begin(), files.end(),
                       [&](const QString& name) { return name.compare(wanted, Qt::CaseInsensitive) == 0; });
}

// The download goes into a plain folder of the program. A link of that name (or a file) is
// replaced by one, and what it pointed at is left alone: the emptying below would reach the
// folder at the other end.
bool ensurePlainUpdatesDir()
{
    const QString path = program().AppFolder + "Updates";
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        WriteLog("modUpdates: replacing " + path + ", which is no plain folder");
        if (!QFile::remove(path))
            return false;
    }
    return makeFolder(path) && !QFileInfo(path).isSymLink();
}

// Everything in the folder goes: files, links (never what they point to) and unpacked folders.
// False when there is no plain folder to download into.
bool clearUpdatesDir()
{
    if (!ensurePlainUpdatesDir()) {
        WriteLog("modUpdates: no plain folder " + updatesDir() + " to download into");
        return false;
    }
    QDir dir(updatesDir());
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    return true;
}

// Nothing unverified stays behind: the download is deleted and the user is told why.
void refuseDownload(const QString& why)
{
    const QString text =
        QStringLiteral("The downloaded update could not be verified, so it was deleted and nothing was "
                       "installed.") +
        CrLf + CrLf + why + "." + CrLf + CrLf + "The download page will be opened instead.";
    WriteLog(text);
    MsgBox(text, vbOKOnly | vbExclamation);
    clearUpdatesDir();
}

// Why a download brought no file, in the user's words: a limit of the program's own is named as
// such, so it is not taken for a fault of the site or the connection.
QString downloadProblem(const QString& name, const Http::Response& r, const Http::Limits& limits)
{
    const QLocale english(QLocale::English);
    if (r.stoppedBy == Http::Limit::Size)
        return QStringLiteral(
                   "The download of %1 was stopped when it grew past %2 bytes, the most an update file may be")
            .arg(name, english.toString(limits.maxBytes));
    if (r.stoppedBy == Http::Limit::Time)
        return QStringLiteral("The download of %1 was stopped after %2 seconds, the longest a download may take")
            .arg(name, english.toString(limits.totalMs / 1000.0, 'g', 6));
    if (!r.error.isEmpty())
        return r.error;
    return r.answered() ? QStringLiteral("The update site answered %1").arg(r.status)
                        : QStringLiteral("The update site did not answer");
}

// The user is told, as a download that took too long or grew too large must not pass for no update;
// the download page follows.
void downloadFailed(int index, const QString& name, const Http::Response& r, const Http::Limits& limits)
{
    const QString text = QStringLiteral("An error occured while downloading the application update files.") + CrLf +
                         "Please try the Update Process again.  If the problem persists, " +
                         "Please contact Technical Support.";
    const QString problem = downloadProblem(name, r, limits);
    WriteLog(text + " " + QString::number(index) + ": " + problem);
    MsgBox(text + CrLf + CrLf + problem + "." + CrLf + CrLf + "The download page will be opened instead.",
           vbOKOnly | vbExclamation);
}

// The largest download and the longest time a file may take that the installation allows
// (settings), else the defaults.
Http::Limits downloadLimits()
{
    bool ok = false;
    const qint64 configured = InstallSetting("Updates", "MaxDownloadBytes").trimmed().toLongLong(&ok);
    bool timed = false;
    const int seconds = InstallSetting("Updates", "MaxDownloadSeconds").trimmed().toInt(&timed);
    return {ok && configured > 0 ? configured : Http::FileLimits.maxBytes,
            timed && seconds > 0 && seconds <= INT_MAX / 1000 ? seconds * 1000 : Http::FileLimits.totalMs};
}

// The download of InternetGetFile with its answer: a download stopped at a limit is told apart
// from a file the site does not have.
Http::Response getFile(const QString& url, const QString& path, bool deleteFirst, const Http::Limits& limits)
{
    const QString downloading = "Downloading Program Updates...";
    status(downloading);
    WriteLog(downloading + url);
    if (deleteFirst && QFile::exists(path))
        QFile::remove(path);
    Pause(100);
    if (QFile::exists(path)) {
        WriteLog("modUpdates:InternetGetFile:Unable to delete files");
        Http::Response kept;
        kept.error = QStringLiteral("Unable to delete files");
        return kept;
    }
    Http::Response r = Http::download(url, path, Http::DefaultTimeoutMs, limits);
    if (r.ok() && !QFile::exists(path))
        r.error = QStringLiteral("The file is missing after its download");
    if (!r.ok() && r.status == 404)
        WriteLog("modUPdates:InternetGetFile:File not found: " + url);
    if (r.cut)
        WriteLog("modUpdates:InternetGetFile:Download stopped: " + r.error);
    if (r.ok()) {
        const QString complete = "Program Update Download Complete";
        status(complete);
        WriteLog(complete);
    }
    return r;
}

// The signed file list; a list that did not come (no answer, too slow, too large) is told as a
// failed download and gives no manifest.
std::optional<SignedManifest> fetchManifest()
{
    const QString dir = updatesDir();
    const Http::Limits limits{Http::TextLimits.maxBytes, downloadLimits().totalMs};
    const Http::Response r = getFile(updateBase() + ManifestName, dir + ManifestName, true, limits);
    if (!r.ok() && (!r.answered() || r.cut)) {
        downloadFailed(0, ManifestName, r, limits);
        return std::nullopt;
    }
    if (!r.ok())
        return SignedManifest::verify({}, {}, InstallSetting("Updates", "PublicKey"));
    getFile(updateBase() + SignatureName, dir + SignatureName, true, limits);
    return SignedManifest::verify(readAll(dir + ManifestName), readAll(dir + SignatureName),
                                  InstallSetting("Updates", "PublicKey"));
}

// Fetches the update files the publisher signed; false (and the download gone) when one is
// missing or does not match.
bool fetchVerifiedFiles(const SignedManifest& manifest)
{
    const QString dir = updatesDir();
    for (int index = 0; index < UpdateFiles.size(); ++index) {
        const QString& name = UpdateFiles[index];
        const Http::Response r = getFile(updateBase() + name, dir + name, true, downloadLimits());
        if (!r.ok()) {
            // No installer of its own is the usual case; a download stopped at a limit is an error.
            if (name == InstallerName && !r.cut && r.answered())
                continue;
            downloadFailed(index, name, r, downloadLimits());
            return false;
        }
        QString why;
        if (!manifest.matches(name, dir + name, &why)) {
            refuseDownload(why);
            return false;
        }
        status(QStringLiteral("Downloaded %1 of the program update").arg(name));
        if (name == InstallerName)
            break;
    }
    return true;
}

// A link in the pack could make the unpacking, or the script written after it, write outside the
// folder; such a pack is refused before anything is unpacked.
bool packHoldsNoLinks(QString* why)
{
    QProcess list;
    list.start("unzip", {"-Z", "-s", updatesDir() + PackName});
    if (!list.waitForFinished(UnpackTimeoutMs) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0) {
        *why = "The update could not be read: " + QString::fromLocal8Bit(list.readAllStandardError()).trimmed();
        return false;
    }
    for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
        if (line.startsWith('l')) {
            *why = QStringLiteral("The update holds a link, which is never unpacked");
            return false;
        }
    }
    return true;
}

// unzip with an argument list: nothing of the update site's texts reaches a shell.
bool unpack(QString* why)
{
    if (!packHoldsNoLinks(why))
        return false;
    QProcess unzip;
    unzip.start("unzip", {"-o", "-q", updatesDir() + PackName, "-d", updatesDir()});
    if (!unzip.waitForFinished(UnpackTimeoutMs) || unzip.exitStatus() != QProcess::NormalExit ||
        unzip.exitCode() != 0) {
        *why = "The update could not be unpacked: " + QString::fromLocal8Bit(unzip.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

// The script that runs the unpacked installer; its only words are the program's own paths.
QString writeUpdateScript(const QString& installer)
{
    const QString path = updatesDir() + ScriptName;
    // Whatever stands at the name goes first, so a link there is never written through.
    QFile::remove(path);
    if (QFileInfo(path).isSymLink())
        throw RtError(Err::PermissionDenied, "Cannot replace the link " + path);
    const QByteArray script = "#!/bin/sh\n"
                              "echo \"Running Update Application\"\n" +
                              ("exec " + shellQuoted(installer) + "\n").toUtf8();
    QString why;
    if (!writeFileSafely(path, script, &why))
        throw RtError(Err::PermissionDenied, path + ": " + why);
    return path;
}

bool isOrdinaryFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// Closes the databases, starts the verified installer and ends the program.
void startInstaller(const QString& program, const QStringList& args)
{
    CloseAllDAO();
    CloseDataDatabase();
    WriteLog("Calling '" + (args.isEmpty() ? program : args.last()));
    LaunchProgram(program, args, vbNormalFocus, -1);
    EndProgram(0);
}

// The automatic download; true when an installer was started (the program has then ended).
bool automaticUpdate()
{
    if (!clearUpdatesDir())
        return false;
    const std::optional<SignedManifest> fetched = fetchManifest();
    if (!fetched)
        return false;
    const SignedManifest& manifest = *fetched;
    if (!manifest.isValid()) {
        refuseDownload(manifest.error());
        return false;
    }
    if (!fetchVerifiedFiles(manifest))
        return false;
    const QString installer = updatesDir() + InstallerName;
    if (isOrdinaryFile(installer)) {
        QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        startInstaller(installer, {});
        return true;
    }
    QString why;
    const QString unpacked = updatesDir() + "U" + program().ExeName;
    if (!unpack(&why)) {
        refuseDownload(why);
        return false;
    }
    if (!isOrdinaryFile(unpacked)) {
        refuseDownload("The update holds no installer U" + program().ExeName);
        return false;
    }
    QFile::setPermissions(unpacked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    startInstaller("/bin/sh", {writeUpdateScript(unpacked)});
    return true;
}

// The publisher's instructions, then the download page in the browser.
void manualUpdate(const QStringList& fields, int count)
{
    if (count >= 3 && !fields[3].isEmpty()) {
        const Http::Response instructions =
            Http::get(updateBase() + fields[3], Http::DefaultTimeoutMs, TextAnswerLimits);
        const QString text = QString::fromUtf8(instructions.body);
        if (instructions.ok() && !text.isEmpty()) {
            WriteLog("Upgrade instructions displayed");
            MsgBox(text + "We suggest using the following download directory: " + updatesDir() + CrLf, vbInformation);
        }
    }
    // An empty name would open the bare folder of the update site.
    if (fields[2].isEmpty()) {
        WriteLog("No download page given");
        return;
    }
    const QString address = updateBase() + fields[2];
    WriteLog("File download initiated: " + address);
    ShellOpen(address);
}

void offerUpdate(const QString& released, const QStringList& fields, int count, const QString& thisVersion,
                 BusyPointer& busy)
{
    busy.off();
    WriteLog("A new version is available: " + released);
    if (MsgBox(newVersionOffer(released, thisVersion), vbYesNo | vbQuestion) != vbYes) {
        WriteLog("Application Update offer declined");
        return;
    }
    busy.on();
    if (count >= 4 && !fields[4].isEmpty())
        Http::get(updateBase() + fields[4], Http::DefaultTimeoutMs, TextAnswerLimits);
    if (count >= VersionFileFields && !fields[7].isEmpty() && defaultDatabaseExists() && automaticUpdate())
        return;
    manualUpdate(fields, count);
}

// The site was not reached, or gave nothing that is a version file; the log says why.
void tellNoConnection(bool silent, const QString& why)
{
    WriteLog("No Internet Connection" + (why.isEmpty() ? QString() : ": " + why));
    MsgText = noConnectionMessage();
    if (!silent)
        MsgBox(MsgText, vbOKOnly | vbExclamation);
}

void updateCheck(bool silent, BusyPointer& busy)
{
    status("Checking for Program Updates...");
    TestDatabaseStatus();
    if (programEnded())
        return;
    const QString thisVersion = formatVersion(parseVersion(program().VersionText));
    WriteLog("Checking for Program Updates");
    const BoxTitleScope title(program().ProgramTitle + " - Checking for Updates");
    const Http::Response answer = Http::get(updateBase() + "version.txt", Http::DefaultTimeoutMs, TextAnswerLimits);
    // The HTTP status decides: no answer, an empty page or a failing server is a connection
    // problem, any other refusal (404 and the like) means there is nothing to fetch.
    if (!answer.answered() || answer.status >= 500 || (answer.ok() && answer.body.isEmpty()))
        return tellNoConnection(silent, answer.error);
    if (!answer.ok()) {
        WriteLog("No Updates Available");
        if (!silent)
            MsgBox(noUpdatesMessage(), vbOKOnly | vbInformation);
        return;
    }
    int count = 0;
    const QStringList fields = versionFileFields(QString::fromUtf8(answer.body), &count);
    const QString released = releasedVersion(fields[1]);
    if (released.isEmpty())
        return tellNoConnection(silent, QStringLiteral("the answer holds no version"));
    if (isNewerVersion(released, thisVersion))
        offerUpdate(released, fields, count, thisVersion, busy);
}

} // namespace

short CountFields(const QString& text, const QString& delimiter)
{
    if (delimiter.isEmpty())
        return 1;
    return short(qMin<qsizetype>(text.count(delimiter, Qt::CaseInsensitive) + 1, SHRT_MAX));
}

QStringList versionFileFields(const QString& text, int* count)
{
    const QStringList parts = text.split('\t');
    *count = qMin(int(CountFields(text, "\t")), VersionFileFields);
    QStringList fields{QString()};
    for (int i = 0; i < VersionFileFields; ++i)
        fields << (i < *count ? parts.value(i) : QString());
    return fields;
}

QString releasedVersion(const QString& field)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,5}(\\.[0-9]{1,5}){0,3}")));
    // The line break that ends a version file of one field belongs to no version.
    QString version = field;
    while (version.endsWith('\n') || version.endsWith('\r'))
        version.chop(1);
    if (!form.match(version).hasMatch())
        return {};
    for (const QString& part : version.split('.')) {
        if (part.toInt() > SHRT_MAX)
            return {};
    }
    return version;
}

bool updateCheckDue(const QDate& lastDate, int intervalDays, const QDate& today)
{
    return !lastDate.isValid() || lastDate.addDays(intervalDays) <= today;
}

QString updateBase()
{
    return settings().Web2URL + "/" + program().ExeName.toUpper() + "/";
}

QString updatesDir()
{
    return program().AppFolder + "Updates/";
}

QString noConnectionMessage()
{
    return QStringLiteral("There was a problem accessing the internet update web site.") + CrLf + CrLf +
           "Make sure that you have an active internet connection and try again." + CrLf + CrLf +
           "Should the problem persist, please contact Technical Support by going to our web site." + CrLf;
}

QString noUpdatesMessage()
{
    return "There are no program updates available for " + program().ProgramTitle + "." + CrLf + CrLf +
           "Please check back another time";
}

QString newVersionOffer(const QString& released, const QString& thisVersion)
{
    return "A new version (V" + released + ") " + " of the " + program().ProgramTitle + " has been released." + CrLf +
           CrLf + "This program version is V" + thisVersion + "." + CrLf + CrLf +
           "Would you like to download an update for this application now?";
}

bool InternetGetFile(const QString& url, const QString& path, bool deleteFirst)
{
    return getFile(url, path, deleteFirst, downloadLimits()).ok();
}

void mnuUpdateCheck_Click(bool silent)
{
    // Nothing is fetched for an installed copy: it could only be written into the user's folder.
    if (isInstalledCopy()) {
        WriteLog("Update check: " + packageManagerUpdatesText());
        if (!silent)
            MsgBox(packageManagerUpdatesText(), vbOKOnly | vbInformation);
        return;
    }
    BusyPointer busy;
    const bool checked = Trap("modUpdates:mnuUpdateCheck_Click", [&] { updateCheck(silent, busy); });
    if (!checked)
        return;
    status({});
}

short rtnSetAutoUpdates(QAction* menuItem)
{
    const short wasOn = settings().checksForUpdates() ? -1 : 0;
    Trap("modUpdates:rtnSetAutoUpdates", [&] {
        if (!settings().checksForUpdates()) {
            menuItem->setText(EnableAutoUpdatesCaption);
            return;
        }
        menuItem->setText(DisableAutoUpdatesCaption);
        const QDate today = QDate::currentDate();
        if (updateCheckDue(settings().LastDate, settings().Interval, today)) {
            // Saved before the check runs, so a failed check waits for the next interval.
            settings().LastDate = today;
            rtnSaveINIData(SettingsGroup::UpdateCheck, 0);
            mnuUpdateCheck_Click(true);
        }
    });
    return wasOn;
}

short rtnToggleAutoUpdates(QWidget* frm, QAction* menuItem)
{
    Q_UNUSED(frm);
    short result = 0;
    const bool toggled = Trap("modUpdates:rtnToggleAutoUpdates", [&] {
        const bool on = menuItem->text().mid(1, 1) != "D";
        menuItem->setText(on ? DisableAutoUpdatesCaption : EnableAutoUpdatesCaption);
        settings().Opt3 = on;
        rtnSaveINIData(SettingsGroup::Options, 3);
        if (on)
            rtnSetAutoUpdates(menuItem);
        result = on ? -1 : 0;
    });
    return toggled ? result : (settings().checksForUpdates() ? -1 : 0);
}

} // namespace rolvek
