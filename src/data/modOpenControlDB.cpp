#include "data/modOpenControlDB.h"

#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/TextRoutines.h"
#include "common/Trap.h"
#include "data/ConnectSecrets.h"
#include "data/DataConnection.h"
#include "data/SettingsRecord.h"
#include "data/modDbStatus.h"
#include "data/modOpenDatabases.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "platform/RtError.h"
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

// ".CFG" beside the executable, else the ".mdb" of the same name, which must then exist.
QString controlDbPathFor()
{
    const QString cfg = AppFolder + ExeName + ".CFG";
    return QFileInfo::exists(cfg) ? cfg : AppFolder + ExeName + ".mdb";
}

bool isMissingTable(const RtError& e, const QString& table)
{
    return e.number == Err::TableNotFound && e.description.contains("'" + table + "'", Qt::CaseInsensitive);
}

void openControlDatabaseFile()
{
    ControlDbPath = controlDbPathFor();
    // The connection-string route is tried first, as every other database is opened that way.
    QString path = ControlDbPath;
    ControlConn = Connection();
    ControlConn.setConnectionTimeout(30);
    ControlConn.Open(connectStringFor(Providers::Jet40, path, controlDbPassword(), {}, {}, {}), SettingsTables);
    // The DAO name shares that connection: a second open of the file would check its password again,
    // the slowest step of the start.
    ControlDb.Close();
    ControlDb = ControlConn;
}

// The positional layout INI when the file has it, else the named layout INIFile for the rest of the run.
Recordset openSettingsRow()
{
    if (!UseINIFile) {
        try {
            return ControlDb.OpenRecordset("SELECT * FROM INI", CursorType::Keyset, LockType::Optimistic);
        } catch (const RtError& e) {
            if (!isMissingTable(e, "INI"))
                throw;
            UseINIFile = true;
        }
    }
    return ControlDb.OpenRecordset("SELECT * FROM INIFile", CursorType::Keyset, LockType::Optimistic);
}

void readSettingsRecord()
{
    Recordset row = openSettingsRow();
    ProviderID = -1;
    row.MoveFirst();
    if (UseINIFile)
        readNamedSettings(row);
    else
        readPositionalSettings(row);
    row.Close();
}

void deriveSettingsGlobals()
{
    DbVersion = Version;
    Web1URL = Website;
    Web1Name = WebName;
    Web2URL = WebSite2;
    Web2Name = WebName2;
    SupportEMail = TechSupportEmail;
    if (Web2URL.isEmpty()) {
        Web2URL = InstallSetting("Web", "DefaultWebSite2");
        Web2Name = InstallSetting("Web", "DefaultWebName2");
    }
}

void chooseDataConnection()
{
    DbLocation.clear();
    if (!dbConnect.isEmpty()) {
        DataConnString = dbConnect;
        ProviderID = ProviderIndex;
    } else {
        DataConnString.clear();
        if (!IsServerProduct)
            UseDefaultDb = true;
        if (UseDefaultDb)
            GetDefaultDatabase();
    }
    const QString source = ParseDBConnect(DataConnString, "Data Source=");
    if (!source.isEmpty())
        DbLocation = source;
    const QString database = ParseDBConnect(DataConnString, "database=");
    if (!database.isEmpty())
        DbLocation = database;
}

// The endings that are no fault of the program: the user is told why, and the program ends.
int endWithMessage(const QString& text, int number)
{
    MsgText = text;
    MsgBox(MsgText, vbOKOnly | vbExclamation, MsgTitle);
    CloseAllDAO();
    CloseDataDatabase();
    EndProgram(0);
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

// Without the installation's settings the control database's password is unknown; saying so
// beats "Not a valid password.".
int failWithoutInstallSettings()
{
    const QString text = "The installation settings file '" + installSettingsFile() +
                         "' is missing or cannot be read, so " + ProgramTitle + " cannot open its databases." + "\r\n" +
                         "Please reinstall the program or contact Technical Support.";
    WriteLog(text);
    return endWithMessage(text, Err::FileNotFound);
}

} // namespace

void closeControlDatabase()
{
    ControlDb.Close();
    ControlConn.Close();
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
    MsgTitle = ProgramTitle + " - Initialization";
    if (!installSettingsReadable())
        return failWithoutInstallSettings();
    try {
        openControlDatabaseFile();
        readSettingsRecord();
        deriveSettingsGlobals();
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
    Trap("modOpenControlDB:rtnSaveINIData", [&] {
        Recordset row = ControlDb.OpenRecordset(UseINIFile ? "SELECT * FROM INIFile" : "SELECT * FROM INI",
                                                CursorType::Keyset, LockType::Optimistic);
        row.MoveFirst();
        row.Edit();
        writeSettingsGroup(row, group, item, UseINIFile);
        row.Update();
        row.Close();
    });
    return 0;
}

void LoadINIFileArrays()
{
    SettingsFieldNames.fill(QString());
    for (const SettingsField& field : settingsFields())
        SettingsFieldNames[field.position] = field.name;
}

short BoolValue(short value)
{
    return value != 0 ? -1 : 0;
}

void resetDataGlobals()
{
    forgetKeychainRefusal();
    Version.clear();
    ProviderIndex = 0;
    dbConnect.clear();
    Opt0 = Opt1 = Opt2 = Opt3 = false;
    Website.clear();
    WebName.clear();
    TechSupportEmail.clear();
    MDACVersion.clear();
    Interval = 0;
    LastDate = QDate();
    IsServerProduct = false;
    UOpt0 = UOpt1 = UOpt2 = UOpt3 = false;
    UField0.clear();
    UField1.clear();
    UField2.clear();
    UField3.clear();
    WebSite2.clear();
    WebName2.clear();
    Web1URL.clear();
    Web1Name.clear();
    Web2URL.clear();
    Web2Name.clear();
    SupportEMail.clear();
    DbVersion.clear();
    DataConnString.clear();
    ProviderID = -1;
    DbLocation.clear();
    NetworkDir.clear();
    ControlDbPath.clear();
    closeControlDatabase();
    UseINIFile = false;
    DataConn = Connection();
    SqlType = 0;
    DateDelimStart.clear();
    DateDelimEnd.clear();
    WildcardAny.clear();
    UpdateFolder.clear();
}

} // namespace rolvek
