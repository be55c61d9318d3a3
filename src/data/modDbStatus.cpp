#include "data/modDbStatus.h"

#include "common/FatalError.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "data/Services.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/EndProgram.h"
#include "platform/MainForm.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "platform/RtError.h"
#include "platform/VbConvert.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QAction>
#include <QDir>
#include <QWidget>

#include <climits>

namespace rolvek {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The version text the gate read the last time in this run; a row without one keeps it.
QString& lastGateVersion()
{
    static QString v;
    return v;
}

bool oneOf(int number, std::initializer_list<int> numbers)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

bool isInUse(int number)
{
    return oneOf(number, {Err::DatabaseInUse, 3000, Err::TableLocked, 75});
}

bool isUnavailable(int number)
{
    return oneOf(number, {Err::CouldNotFindFile, Err::InvalidPath, 91});
}

// The check mark of the main window's "Network Database" item; nothing in the program sets it.
bool networkDatabaseChecked()
{
    const QWidget* main = mainForm();
    const auto* item = main ? main->findChild<QAction*>(QStringLiteral("mnuDatabaseOption_1")) : nullptr;
    return item && item->isChecked();
}

void closeDatabases()
{
    CloseAllDAO();
    CloseDataDatabase();
}

// The in-use and unavailable endings: the message, then the databases closed, then the end.
void endWithMessage(const QString& text)
{
    MsgText = text;
    MsgBox(MsgText, vbOKOnly | vbExclamation, MsgTitle);
    closeDatabases();
    EndProgram(0);
}

void showLogoff()
{
    if (data::services.showLogoff) {
        data::services.showLogoff();
        return;
    }
    closeDatabases();
}

enum class ReadOutcome { Read, NoTable, InUse, Unavailable };

void openINIFile(Recordset& rs, const Connection& connection, bool byProgram)
{
    if (byProgram)
        rs.Open(CleanSQL("SELECT * FROM INIFile WHERE ProgramName = ?"), connection, CursorType::Dynamic,
                LockType::Optimistic, {program().ExeName});
    else
        rs.Open(CleanSQL("SELECT * FROM INIFile"), connection, CursorType::Dynamic, LockType::Optimistic);
}

// A column that is missing (3265) or Null (94), or a recordset already closed (3704): that step is skipped.
template <typename Step> void skippable(Step step)
{
    Ignoring({Err::ItemNotFound, Err::InvalidUseOfNull, Err::ObjectClosed}, step);
}

void readRow(const Connection& connection, bool byProgram)
{
    Recordset rs;
    skippable([&] { openINIFile(rs, connection, byProgram); });
    settings().DbVersion = lastGateVersion();
    skippable([&] {
        settings().DbVersion = rs.fieldText("Version");
        lastGateVersion() = settings().DbVersion;
    });
    settings().UpdateFolder.clear();
    skippable([&] { settings().UpdateFolder = rs.fieldText("UpdateAppDir"); });
    QString folder;
    CheckUpdateFolder(folder);
    skippable([&] { rs.Close(); });
}

ReadOutcome readINIFile(const Connection& connection, short sqlType)
{
    bool byProgram = sqlType != SqlDialects::Jet;
    for (;;) {
        try {
            readRow(connection, byProgram);
            return ReadOutcome::Read;
        } catch (const RtError& e) {
            if (e.description.contains("INIFile", Qt::CaseInsensitive))
                return ReadOutcome::NoTable;
            if (byProgram && e.description.contains("ProgramName", Qt::CaseInsensitive)) {
                byProgram = false;
                continue;
            }
            if (isInUse(e.number))
                return ReadOutcome::InUse;
            if (isUnavailable(e.number))
                return ReadOutcome::Unavailable;
            throw;
        }
    }
}

void announceNewVersion(bool forceSetup)
{
    MsgText = newVersionMessage(settings().DbVersion);
    showLogoff();
    if (data::services.networkUpdate)
        data::services.networkUpdate(forceSetup);
    EndProgram(0);
}

void judgeDatabase()
{
    switch (judgeVersion(parseVersion(settings().DbVersion), parseVersion(program().VersionText))) {
    case VersionVerdict::DatabaseOlder:
        MsgText = maintenanceMessage(networkDatabaseChecked());
        showLogoff();
        EndProgram(0);
        return;
    case VersionVerdict::FileUpdate:
        announceNewVersion(false);
        return;
    case VersionVerdict::FullInstall:
        announceNewVersion(true);
        return;
    case VersionVerdict::Current:
        if (ValidateMDACVersion())
            return;
        showLogoff();
        EndProgram(0);
        return;
    }
}

} // namespace

ProgramVersion parseVersion(const QString& text)
{
    const QStringList parts = text.split('.');
    ProgramVersion v;
    v.majorNumber = leadingDigits(parts.value(0));
    v.minorNumber = leadingDigits(parts.value(1));
    v.revision = leadingDigits(parts.value(2));
    return v;
}

QString formatVersion(const ProgramVersion& v)
{
    return QStringLiteral("%1.%2.%3")
        .arg(v.majorNumber)
        .arg(v.minorNumber, 2, 10, QLatin1Char('0'))
        .arg(v.revision, 4, 10, QLatin1Char('0'));
}

bool isNewerVersion(const QString& candidate, const QString& current)
{
    return parseVersion(candidate) > parseVersion(current);
}

VersionVerdict judgeVersion(const ProgramVersion& db, const ProgramVersion& program)
{
    if (db.majorNumber != program.majorNumber)
        return db.majorNumber < program.majorNumber ? VersionVerdict::DatabaseOlder : VersionVerdict::FullInstall;
    if (db.minorNumber != program.minorNumber)
        return db.minorNumber < program.minorNumber ? VersionVerdict::DatabaseOlder : VersionVerdict::FullInstall;
    // The revision alone never makes the database older.
    return db.revision > program.revision ? VersionVerdict::FileUpdate : VersionVerdict::Current;
}

QString maintenanceMessage(bool networkDatabase)
{
    return QStringLiteral("Maintenance is currently being performed on the") +
           (networkDatabase ? QStringLiteral(" Network Database.") : QStringLiteral(" Database.")) + CrLf + CrLf +
           "Please try again later.  If you continue to experience " +
           "problems, please contact Information Services." + CrLf + CrLf;
}

QString newVersionMessage(const QString& databaseVersion)
{
    return "A new version (V" + databaseVersion + ") " + " of the " + program().ProgramTitle + " has been released." +
           CrLf + CrLf + "This program version is V" + program().VersionText + "." + CrLf + CrLf;
}

QString databaseInUseMessage()
{
    return QStringLiteral("Database currently in use by someone else.  ") + "Please try again later.";
}

QString databaseUnavailableMessage()
{
    return QStringLiteral("Database not currently available.  ") + CrLf + "Your " + program().ExeName +
           " Registry settings may be incorrect.  Please verify " +
           "that the proper directory is specified for the Back End database.";
}

QString dataAccessMismatchMessage(const QString& required, const QString& installed)
{
    return QStringLiteral("An incorrect version of Microsoft MDAC is installed on this machine.") + CrLf + CrLf +
           "MDAC Version '" + required + "' is required for this application " + "but MDAC Version '" + installed +
           "' is installed." + CrLf + CrLf + "Please contact Technical Support to have the correct version of " +
           "MDAC installed, or install a version of this application that is " +
           "compatible with the installed version of MDAC.";
}

void testDatabaseStatusOn(const Connection& connection, short sqlType)
{
    WriteLog("Testing Database Status...");
    switch (readINIFile(connection, sqlType)) {
    case ReadOutcome::NoTable: {
        settings().UpdateFolder.clear();
        QString folder;
        CheckUpdateFolder(folder);
        return;
    }
    case ReadOutcome::InUse:
        endWithMessage(databaseInUseMessage());
        return;
    case ReadOutcome::Unavailable:
        endWithMessage(databaseUnavailableMessage());
        return;
    case ReadOutcome::Read:
        break;
    }
    // A database that records no version is let through, as one without INIFile is.
    if (settings().DbVersion.trimmed().isEmpty()) {
        WriteLog("Database version not recorded: version check skipped");
        return;
    }
    judgeDatabase();
}

void DatabaseStatusGate()
{
    Trap("TestDatabaseStatus", [] { testDatabaseStatusOn(DataConn, settings().SqlType); });
}

bool ValidateMDACVersion()
{
    bool valid = false;
    Trap("ValidateMDACVersion", [&] {
        // This system has no data-access components of its own; a version is found only where an
        // administrator recorded one in the machine settings.
        QString installed;
        if (!MachineRegistry::read("SOFTWARE\\Microsoft\\DataAccess", "FullInstallVer", &installed) ||
            installed.isEmpty()) {
            WriteLog("User not logged on as administrator: Unable to verify MDAC Version");
            valid = true;
            return;
        }
        if (settings().IsServerProduct && !installed.startsWith(settings().MDACVersion)) {
            MsgText = dataAccessMismatchMessage(settings().MDACVersion, installed);
            MsgBox(MsgText, vbOKOnly | vbCritical, MsgTitle);
            WriteLog(MsgText);
            return;
        }
        valid = true;
    });
    return valid;
}

void CheckUpdateFolder(QString& folder)
{
    if (!folder.isEmpty())
        return;
    folder = program().AppFolder + "Updates/";
    if (QDir(folder).exists())
        return;
    WriteLog("Creating Update Folder: " + folder);
    QDir().mkpath(folder);
}

} // namespace rolvek
