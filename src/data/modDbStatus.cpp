/*
 * Decides at start-up whether the program may work with the contacts database, and checks that
 * database's tables when it is opened. The gate reads the INIFile row into the settings, then ends
 * the program with a message or passes the version found there to the comparison with the
 * program's own. Its steps share state through settings() and MsgText, so the connection must be
 * open and the dialect set before it runs. The opening routine is separate from the gate: it
 * compares tables and columns with what the program reads and throws when they fall short.
 */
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
#include "platform/system/EndProgram.h"
#include "platform/windows/MainFormItem.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Registry.h"
#include "platform/files/PrivateFolder.h"
#include "platform/RtError.h"
#include "platform/VbConvert.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/Recordset.h"

#include <QDir>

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
    return mainFormItemChecked("mnuDatabaseOption_1");
}

void closeDatabases()
{
    CloseAllDAO();
    CloseDataDatabase();
}

// The in-use and unavailable endings: the message, then the databases closed, then the end.
void endWithMessage(const QString& text)
{
    MsgBox(text, vbOKOnly | vbExclamation);
    closeDatabases();
    EndProgram(0);
}

// When no logoff window has been handed over in the data services, the databases are closed here
// directly; with one, this function closes nothing itself.
void showLogoff()
{
    if (data::services.showLogoff) {
        data::services.showLogoff();
        return;
    }
    closeDatabases();
}

// Read means only that the row was reached: its version may still be blank, which
// testDatabaseStatusOn sorts out afterwards.
enum class ReadOutcome { Read, NoTable, InUse, Unavailable, NotSetUp };

// The columns of Contacts that the contact editor, the search, the dialer, the lookup, the lists
// and the phone directory read; a table without one of them would end the program where it is read.
const QStringList ContactsColumns =
    QStringLiteral("ID Salutation DateOfLastUpdate IsInactive LastName MiddleName FirstName HomeCountryCode "
                   "HomeAreaCode HomePhone PagerCountryCode PagerAreaCode PagerPhone CarPhoneCountryCode "
                   "CarPhoneAreaCode CarPhone VoiceMailCountryCode VoiceMailAreaCode VoiceMail "
                   "WorkCountryCode WorkAreaCode WorkPhone WorkExtension Street City State Zip EMailAddress "
                   "Spouse Family BirthDate Codes CompanyName CompanyAddr1 CompanyAddr2 CompanyCity "
                   "CompanyState CompanyZip Title FAXCountryCode FAXAreaCode FAXNumber FAXExtension EMailWork")
        .split(' ');

QString whichDatabase(const Connection& connection)
{
    return connection.isLocal() ? "The database file '" + connection.databaseFile() + "'"
                                : QStringLiteral("The database");
}

// Closes before throwing, so the caller is not left with an open connection to a database it must
// not use.
[[noreturn]] void refuseContactsDatabase(Connection& connection, const QString& fault)
{
    connection.Close();
    throw DbError(Err::UnrecognizedDatabaseFormat, fault);
}

// CleanSQL rewrites for the dialect in the settings; the flag chooses only whether the row is
// looked up by program name. The name travels as a parameter, so it needs no quoting.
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

// A version that does not begin with its major number is no version a program wrote (a token
// left unfilled, a text typed by hand).
bool isMalformedVersion(const QString& version)
{
    // "4.3.9" passes and "n/a" is malformed. A blank text is not malformed: it means no version
    // was recorded, and the gate lets that through.
    const QString text = version.trimmed();
    return !text.isEmpty() && !text.front().isDigit();
}

// Reads the status row into the settings. Errors outside the skippable ones leave this function
// and are sorted by readINIFile.
ReadOutcome readRow(const Connection& connection, bool byProgram)
{
    Recordset rs;
    skippable([&] { openINIFile(rs, connection, byProgram); });
    // No status row for this program: the database was never set up for it.
    if (rs.isOpen() && rs.atEOF())
        return ReadOutcome::NotSetUp;
    // OpenControlDatabase has put the control record's version into DbVersion. Replacing it first
    // means that a missing or Null Version column leaves the gate's last reading, blank on the
    // first run, and not a version from the other database.
    settings().DbVersion = lastGateVersion();
    skippable([&] {
        settings().DbVersion = rs.fieldText("Version");
        // Reached only when the field could be read, so a skipped step does not overwrite the
        // remembered version.
        lastGateVersion() = settings().DbVersion;
    });
    if (isMalformedVersion(settings().DbVersion))
        return ReadOutcome::NotSetUp;
    // Cleared first, so that a missing or Null UpdateAppDir leaves the folder empty and not at an
    // earlier value.
    settings().UpdateFolder.clear();
    skippable([&] { settings().UpdateFolder = rs.fieldText("UpdateAppDir"); });
    QString folder;
    // The local text is empty, so the call makes sure the program's own Updates folder exists;
    // UpdateFolder keeps what the row said.
    CheckUpdateFolder(folder);
    skippable([&] { rs.Close(); });
    return ReadOutcome::Read;
}

ReadOutcome readINIFile(const Connection& connection, short sqlType)
{
    // A Jet database is read without a program filter from the start; the other dialects first
    // look for this program's row.
    bool byProgram = sqlType != SqlDialects::Jet;
    for (;;) {
        try {
            return readRow(connection, byProgram);
        } catch (const RtError& e) {
            if (e.description.contains("INIFile", Qt::CaseInsensitive))
                return ReadOutcome::NoTable;
            // A table without a ProgramName column is read again unfiltered. The flag is cleared
            // before the retry and tested here, so the loop runs twice at most.
            if (byProgram && e.description.contains("ProgramName", Qt::CaseInsensitive)) {
                byProgram = false;
                continue;
            }
            if (isInUse(e.number))
                return ReadOutcome::InUse;
            if (isUnavailable(e.number))
                return ReadOutcome::Unavailable;
            // Anything unrecognized is no state of the database the gate has a message for; it
            // goes on to the Trap in DatabaseStatusGate.
            throw;
        }
    }
}

// The update is started after the logoff step and before the end of the program. Without a network
// update in the data services, the program just ends.
void announceNewVersion(bool forceSetup)
{
    MsgText = newVersionMessage(settings().DbVersion);
    showLogoff();
    if (data::services.networkUpdate)
        data::services.networkUpdate(forceSetup);
    EndProgram(0);
}

// Returns normally only for a current version whose data-access check passes; the other verdicts
// lead to EndProgram.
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
        // ValidateMDACVersion has already shown its own message when it fails, so this case sets
        // no MsgText.
        if (ValidateMDACVersion())
            return;
        showLogoff();
        EndProgram(0);
        return;
    }
}

} // namespace

// value() gives an empty text for a part that is not there, so "4.3" needs no length check and
// becomes 4, 3, 0.
ProgramVersion parseVersion(const QString& text)
{
    const QStringList parts = text.split('.');
    ProgramVersion v;
    v.majorNumber = leadingDigits(parts.value(0));
    v.minorNumber = leadingDigits(parts.value(1));
    v.revision = leadingDigits(parts.value(2));
    return v;
}

// Pads the minor number to two digits and the revision to four: 4, 3, 9 becomes "4.03.0009".
// Longer numbers are not cut.
QString formatVersion(const ProgramVersion& v)
{
    return QStringLiteral("%1.%2.%3")
        .arg(v.majorNumber)
        .arg(v.minorNumber, 2, 10, QLatin1Char('0'))
        .arg(v.revision, 4, 10, QLatin1Char('0'));
}

// Compares numbers and not texts: "4.10.0" is newer than "4.9.12", although it sorts before it as
// text.
bool isNewerVersion(const QString& candidate, const QString& current)
{
    return parseVersion(candidate) > parseVersion(current);
}

// The first differing part decides. For program 4.3.9, a database at 4.2.20 is older, 5.0.0 or
// 4.4.0 needs the full install, and 4.3.10 only a file update.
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
    return failureMessage(FailureKind::InUse, {});
}

// For a server the place comes from the settings, where chooseDataConnection took it from the data
// connection string, and not from the connection passed in.
QString databasePlace(const Connection& connection)
{
    return connection.isLocal() ? connection.databaseFile() : settings().DbLocation;
}

QString diskWriteFailedMessage(const RtError& error, const Connection& connection)
{
    return failureMessage(withSource(error, databasePlace(connection), !connection.isLocal()));
}

QString databaseUnavailableMessage()
{
    return QStringLiteral("Database not currently available.  ") + CrLf + "Your " + program().ExeName +
           " Registry settings may be incorrect.  Please verify " +
           "that the proper directory is specified for the Back End database.";
}

QString databaseNotSetUpMessage()
{
    return "Database not set up for " + program().ProgramTitle + ".  " + CrLf + "Its table INIFile holds no row for " +
           program().ExeName +
           " with a version.  Please set the database up with the database script of this program version, " +
           "then start the program again.";
}

QString dataAccessMismatchMessage(const QString& required, const QString& installed)
{
    return QStringLiteral("An incorrect version of Microsoft MDAC is installed on this machine.") + CrLf + CrLf +
           "MDAC Version '" + required + "' is required for this application " + "but MDAC Version '" + installed +
           "' is installed." + CrLf + CrLf + "Please contact Technical Support to have the correct version of " +
           "MDAC installed, or install a version of this application that is " +
           "compatible with the installed version of MDAC.";
}

// Returns when INIFile is missing, when the version is blank, or when judgeDatabase accepts it.
// The remaining outcomes show a message and end the program.
void testDatabaseStatusOn(const Connection& connection, short sqlType)
{
    WriteLog("Testing Database Status...");
    switch (readINIFile(connection, sqlType)) {
    case ReadOutcome::NoTable: {
        // There is no row to read an update folder from, so an earlier value is dropped, as
        // readRow does.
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
    case ReadOutcome::NotSetUp:
        endWithMessage(databaseNotSetUpMessage());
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

// Uses the SqlType that SetSQLGlobals sets during OpenControlDatabase, so it belongs after that
// call and after DataConn is open.
void DatabaseStatusGate()
{
    Trap("TestDatabaseStatus", [] { testDatabaseStatusOn(DataConn, settings().SqlType); });
}

bool ValidateMDACVersion()
{
    // Starts false and turns true only on the two paths that pass.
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
        // The required version is a prefix: "2.8" accepts an installed "2.80.1" but not "2.7.5".
        // Only server installations are held to it.
        if (settings().IsServerProduct && !installed.startsWith(settings().MDACVersion)) {
            MsgText = dataAccessMismatchMessage(settings().MDACVersion, installed);
            MsgBox(MsgText, vbOKOnly | vbCritical);
            WriteLog(MsgText);
            return;
        }
        valid = true;
    });
    return valid;
}

// Reports the first kind of fault found: no Contacts, then no Rates or Dialer, then missing
// columns. The columns come last because their query needs the Contacts table.
QString contactsTableFault(const Connection& connection)
{
    if (!connection.tableExists("Contacts"))
        return whichDatabase(connection) + " holds no Contacts table.";
    // Read by the start before the main window shows: without them it could not go on.
    for (const QString& table : {QStringLiteral("Rates"), QStringLiteral("Dialer")})
        if (!connection.tableExists(table))
            return whichDatabase(connection) + " is damaged: it holds no " + table + " table.";
    // The columns as a statement sees them, which every provider reports alike.
    const QStringList present =
        Connection(connection)
            .OpenRecordset("SELECT * FROM Contacts WHERE 1 = 0", CursorType::ForwardOnly, LockType::ReadOnly)
            .fieldNames();
    QStringList missing;
    // Names are compared without regard to case, since servers differ in how they report them. All
    // missing columns are collected, so one message names them together, such as "lacks the
    // columns Zip, Title."
    for (const QString& column : ContactsColumns)
        if (!present.contains(column, Qt::CaseInsensitive))
            missing << column;
    if (missing.isEmpty())
        return {};
    return whichDatabase(connection) + " is damaged: its Contacts table lacks the column" +
           (missing.size() == 1 ? " " : "s ") + missing.join(", ") + ".";
}

// On a refusal the connection is closed again before the error reaches the caller.
void openContactsDatabase(Connection& connection, const QString& connectString, const QStringList& expectedTables)
{
    const ConnectionTarget target = resolveConnectionString(connectString);
    if (target.kind == ProviderKind::Jet) {
        // Opening for writing switches the file's journal: a file to be refused is read only.
        Connection look;
        bool opened = false;
        try {
            look.OpenLocal(target.file, target.password, true, expectedTables);
            opened = true;
        } catch (const RtError&) {
            // the open below meets the same fault and reports it
        }
        // The check stands outside the try above, so its errors reach the caller and are not taken
        // for a failed open.
        if (opened) {
            const QString fault = contactsTableFault(look);
            if (!fault.isEmpty())
                refuseContactsDatabase(look, fault);
            // The look ends before the same file is opened for writing below.
            look.Close();
        }
    }
    connection.Open(connectString, expectedTables);
    // For a server this is the only check; for a local file it repeats the look on the connection
    // the caller will use.
    const QString fault = contactsTableFault(connection);
    if (!fault.isEmpty())
        refuseContactsDatabase(connection, fault);
}

// A folder already named is left as it is, without a test that it exists. An empty one is filled
// in even when the Updates folder is already there.
void CheckUpdateFolder(QString& folder)
{
    if (!folder.isEmpty())
        return;
    folder = program().AppFolder + "Updates/";
    if (QDir(folder).exists())
        return;
    WriteLog("Creating Update Folder: " + folder);
    makeFolder(folder);
}

} // namespace rolvek
