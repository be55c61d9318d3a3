#include "data/modOpenControlDB.h"

#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/TextRoutines.h"
#include "common/Trap.h"
#include "data/ConnectSecrets.h"
#include "data/DataConnection.h"
#include "data/SettingsRecord.h"
#include "data/modDbStatus.h"
#include "data/modOpenDatabases.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/windows/BoxTitleScope.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QFileInfo>

namespace rolvek {

namespace {

// A control database holds its settings in one of these; another program's file is left untouched.
const QStringList SettingsTables{QStringLiteral("INI"), QStringLiteral("INIFile")};

QString controlDbPassword()
{
    return InstallSetting("Database", "ControlDbPassword");
}

// ".CFG" beside the executable, else the ".mdb" of the same name. With neither there, the missing
// file is the ".CFG" the installation puts there.
QString controlDbPathFor()
{
    const QString cfg = program().AppFolder + program().ExeName + ".CFG";
    const QString mdb = program().AppFolder + program().ExeName + ".mdb";
    return QFileInfo::exists(cfg) || !QFileInfo::exists(mdb) ? cfg : mdb;
}

bool isMissingTable(const RtError& e, const QString& table)
{
    return e.number == Err::TableNotFound && e.description.contains("'" + table + "'", Qt::CaseInsensitive);
}

void openControlDatabaseFile()
{
    settings().ControlDbPath = controlDbPathFor();
    // Opened by its connection string, as every other database is; the recordsets share that one
    // connection, as a second open of the file would check its password again, the slowest step of
    // the start. The database open before stays until the new one is open.
    Connection control;
    control.setConnectionTimeout(30);
    control.Open(connectStringFor(Providers::Jet40, settings().ControlDbPath, controlDbPassword(), {}, {}, {}),
                 SettingsTables);
    ControlDb.Close();
    ControlDb = control;
}

// The positional layout INI when the file has it, else the named layout INIFile for the rest of the run.
Recordset openSettingsRow()
{
    if (!settings().UseINIFile) {
        try {
            return ControlDb.OpenRecordset("SELECT * FROM INI", CursorType::Keyset, LockType::Optimistic);
        } catch (const RtError& e) {
            if (!isMissingTable(e, "INI"))
                throw;
            settings().UseINIFile = true;
        }
    }
    return ControlDb.OpenRecordset("SELECT * FROM INIFile", CursorType::Keyset, LockType::Optimistic);
}

void readSettingsRecord()
{
    Recordset row = openSettingsRow();
    settings().ProviderID = -1;
    row.MoveFirst();
    if (settings().UseINIFile)
        readNamedSettings(row);
    else
        readPositionalSettings(row);
    row.Close();
}

void deriveFromSettingsRecord()
{
    settings().DbVersion = settings().Version;
    settings().Web1URL = settings().Website;
    settings().Web1Name = settings().WebName;
    settings().Web2URL = settings().WebSite2;
    settings().Web2Name = settings().WebName2;
    settings().SupportEMail = settings().TechSupportEmail;
    if (settings().Web2URL.isEmpty()) {
        settings().Web2URL = InstallSetting("Web", "DefaultWebSite2");
        settings().Web2Name = InstallSetting("Web", "DefaultWebName2");
    }
}

void chooseDataConnection()
{
    settings().DbLocation.clear();
    if (!settings().dbConnect.isEmpty()) {
        settings().DataConnString = settings().dbConnect;
        settings().ProviderID = settings().ProviderIndex;
    } else {
        settings().DataConnString.clear();
        if (!settings().IsServerProduct)
            settings().UseDefaultDb = true;
        if (settings().UseDefaultDb)
            GetDefaultDatabase();
    }
    const QString source = ParseDBConnect(settings().DataConnString, "Data Source=");
    if (!source.isEmpty())
        settings().DbLocation = source;
    const QString database = ParseDBConnect(settings().DataConnString, "database=");
    if (!database.isEmpty())
        settings().DbLocation = database;
}

// The endings that are no fault of the program: the user is told why, and the program ends
// (with a failure's status when the installation is damaged).
int endWithMessage(const QString& text, int number, int exitCode = 0)
{
    MsgBox(text, vbOKOnly | vbExclamation);
    CloseAllDAO();
    CloseDataDatabase();
    EndProgram(exitCode);
    return number;
}

bool isInUse(int number)
{
    return number == Err::DatabaseInUse || number == Err::TableLocked;
}

// An earlier copy of the program has been handed over to at start-up already, so a control
// database still held by another process past the retry time is in use; anything else that keeps
// it from opening is a fatal error.
int failOpeningControlDatabase(const RtError& e)
{
    if (isInUse(e.number))
        return endWithMessage(databaseInUseMessage(), e.number);
    ReportUnexpectedError("OpenControlDatabase", e);
    return e.number != 0 ? e.number : Err::ProviderError;
}

// A file of the installation that keeps the program from starting, and what is wrong with it.
int failWithDamagedInstallation(const QString& what, const QString& file, const QString& problem, int number)
{
    const QString text = what + " '" + file + "' " + problem + ", so " + program().ProgramTitle +
                         " cannot open its databases." + "\r\n" +
                         "Please reinstall the program or contact Technical Support.";
    WriteLog(text);
    return endWithMessage(text, number, 1);
}

// Without the installation's settings the control database's password is unknown; saying so
// beats "Not a valid password.". A file that reads but holds no password is damaged (a binary file
// reads as an empty one).
int failWithoutInstallSettings()
{
    const QString problem =
        installSettingsReadable() ? "is damaged: it holds no database settings" : "is missing or cannot be read";
    return failWithDamagedInstallation("The installation settings file", installSettingsFile(), problem,
                                       Err::FileNotFound);
}

// What a failure to open or read the control database says about the file; empty when it says
// nothing about the file and is a fault of the program.
QString controlDatabaseDamage(const RtError& e, const QString& file)
{
    constexpr int TypeMismatch = 13;
    switch (e.number) {
    case Err::CouldNotFindFile:
        return "is missing";
    case Err::UnrecognizedDatabaseFormat:
        // An emptied file is the installation's file damaged, not another program's.
        if (QFileInfo(file).size() == 0)
            return "is damaged: it is empty";
        return "is not a database of the program, or holds no settings table";
    case Err::DatabaseCorrupt:
        return "is damaged";
    case Err::NotValidPassword:
        return "does not open with the password of the installation settings";
    case Err::NoCurrentRecord:
        return "holds no settings record";
    case Err::ItemNotFound:
    case TypeMismatch:
        return "holds a damaged settings record";
    default:
        return {};
    }
}

} // namespace

Settings& settings()
{
    static Settings theSettings;
    return theSettings;
}

void closeControlDatabase()
{
    ControlDb.Close();
}

void checkDatabasePasswordsAhead(const QString& defaultDbPassword)
{
    Connection::checkLocalPasswordAhead(controlDbPathFor(), controlDbPassword());
    Connection::checkLocalPasswordAhead(defaultDatabaseFile(), defaultDbPassword);
}

int OpenControlDatabase()
{
    WriteLog("Opening Control Database");
    LoadINIFileArrays();
    const BoxTitleScope title(program().ProgramTitle + " - Initialization");
    if (!installSettingsReadable() || controlDbPassword().isEmpty())
        return failWithoutInstallSettings();
    try {
        openControlDatabaseFile();
        readSettingsRecord();
    } catch (const RtError& e) {
        const QString damage = controlDatabaseDamage(e, settings().ControlDbPath);
        if (damage.isEmpty())
            return failOpeningControlDatabase(e);
        return failWithDamagedInstallation("The control database", settings().ControlDbPath, damage, e.number);
    }
    try {
        deriveFromSettingsRecord();
        InitCommonTables();
        chooseDataConnection();
        SetSQLGlobals();
    } catch (const RtError& e) {
        return failOpeningControlDatabase(e);
    }
    WriteLog("Control Database Opened Successfully");
    return 0;
}

short rtnSaveINIData(short group, short item)
{
    short result = 0;
    Trap("modOpenControlDB:rtnSaveINIData", [&] {
        Recordset row = ControlDb.OpenRecordset(settings().UseINIFile ? "SELECT * FROM INIFile" : "SELECT * FROM INI",
                                                CursorType::Keyset, LockType::Optimistic);
        row.MoveFirst();
        row.Edit();
        writeSettingsGroup(row, group, item, settings().UseINIFile);
        try {
            row.Update();
        } catch (const RtError& e) {
            // A full disk stores nothing and ends nothing: the values stay in the settings for the
            // next save.
            if (!isDiskWriteFailure(e))
                throw;
            row.CancelUpdate();
            MsgBox(diskWriteFailedMessage(e, ControlDb), vbOKOnly | vbExclamation);
            result = short(e.number);
        }
        row.Close();
    });
    return result;
}

void LoadINIFileArrays()
{
    settings().SettingsFieldNames.fill(QString());
    for (const SettingsField& field : settingsFields())
        settings().SettingsFieldNames[field.position] = field.name;
}

short BoolValue(short value)
{
    return value != 0 ? -1 : 0;
}

} // namespace rolvek
