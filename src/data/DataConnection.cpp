#include "data/DataConnection.h"

#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "data/ConnectSecrets.h"
#include "data/ConnectString.h"
#include "data/DatabaseLocation.h"
#include "data/Services.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/SettingKeys.h"
#include "platform/RtError.h"
#include "platform/dialogs/SettingNotSaved.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QFileInfo>

#include <utility>

namespace rolvek {

namespace {

const QString DefaultDatabaseName = QStringLiteral("RolvekDB.mdb");

// Program ended (a test replaced the ending): the loop's callers see a result other than 0.
constexpr short Ended = 2;

void showDatabaseWindow()
{
    if (data::services.showDatabaseWindow)
        data::services.showDatabaseWindow();
}

// False when the user chose to end the program.
bool askAgainForLocation()
{
    const int answer = MsgBox("You have not selected a database location\r\n"
                              "Respond 'OK' to try again or 'CANCEL' to exit program",
                              vbQuestion | vbOKCancel);
    if (answer != vbCancel)
        return true;
    TerminateProgram(2);
    return false;
}

// Opens the contacts database, asking for a location until one opens. False when the program ended.
bool openOrAskForDatabase()
{
    // Without a keyring the password was not kept: told once, and asked for in the window, rather
    // than the server refusing the log-in first.
    bool askForPassword = storedPasswordWasNotKept(settings().DataConnString);
    if (askForPassword)
        MsgBox("The database password could not be kept, as no keyring answered.\r\n"
               "Please type it in the database window.",
               vbInformation | vbOKOnly);
    for (;;) {
        if (!settings().DbLocation.isEmpty() && !std::exchange(askForPassword, false)) {
            int result = OpenDataDatabase();
            // A server that cannot be reached yet: OK tries the stored connection again, as the box
            // says; the database window would only ask for what is stored already.
            while (result == Err::InvalidPath && isOdbcConnectString(settings().DataConnString) && !programEnded())
                result = OpenDataDatabase();
            if (result == 0)
                return true;
            if (programEnded())
                return false;
            if (!settings().DataConnString.isEmpty())
                MsgBox("Network Database is not available\r\n"
                       "Please supply the database connection information",
                       vbCritical | vbOKOnly);
        }
        showDatabaseWindow();
        if (programEnded())
            return false;
        if (settings().DbLocation.isEmpty() && !askAgainForLocation())
            return false;
    }
}

} // namespace

int BuildConnectString(int provider, QString& dataSource, const QString& password, const QString& server,
                       const QString& login)
{
    const QString driver = provider == Providers::OdbcDriver ? GetProviderName(provider) : QString();
    settings().DataConnString = connectStringFor(provider, dataSource, password, server, login, driver);
    // Tried before it is saved, so a failed attempt never replaces a stored connection that works.
    const int result = OpenDataDatabase();
    if (result == 0) {
        settings().ProviderIndex = short(provider);
        settings().dbConnect = settings().DataConnString;
        rtnSaveINIData(SettingsGroup::DataConnection, 0);
    }
    return result;
}

namespace {

// The same server, database and login, whatever the password.
bool sameLogin(const QString& a, const QString& b)
{
    const ConnectionTarget x = resolveConnectionString(a);
    const ConnectionTarget y = resolveConnectionString(b);
    return x.mysql && y.mysql && x.host == y.host && x.socket == y.socket && x.port == y.port &&
           x.database == y.database && x.user == y.user;
}

} // namespace

void AskForNewPassword()
{
    const Connection inUse = DataConn;
    const SharedRecordsets records = sharedRecordsets();
    const QString before = settings().DataConnString;
    showDatabaseWindow();
    // A try that did not open (the old password typed again) leaves a closed connection in its
    // place: the one in use is kept, so the next step asks the server again instead of meeting a
    // closed connection, and works once the password is right.
    if (!DataConn.isOpen()) {
        DataConn = inUse;
        sharedRecordsets() = records;
        return;
    }
    // Nothing made anew, or a location of another server or login: the window's result stands.
    if (DataConn == inUse || !sameLogin(before, settings().DataConnString))
        return;
    Connection(inUse).adoptLogin(DataConn);
    DataConn.Close();
    DataConn = inUse;
    sharedRecordsets() = records;
}

QString GetProviderName(int provider)
{
    QString name;
    Trap("GetProviderName", {Err::NoCurrentRecord}, [&] {
        Recordset rs = ControlDb.OpenRecordset("SELECT * FROM DataProviders WHERE ID = ?", CursorType::Static,
                                               LockType::ReadOnly, {provider});
        rs.MoveFirst();
        name = rs.fieldTextOr("ProviderName");
        rs.Close();
    });
    return name;
}

void GetDefaultDatabase()
{
    Trap("GetDefaultDatabase", {Err::NoCurrentRecord}, [&] {
        // The installation offers server providers beside the local file; the default is taken
        // when exactly one local-file provider is supported.
        Recordset rs = ControlDb.OpenRecordset("SELECT ID FROM DataProviders WHERE IsSupported=True AND (ID=1 OR ID=2)",
                                               CursorType::Static, LockType::ReadOnly);
        rs.MoveLast();
        if (rs.RecordCount() != 1)
            return;
        const int id = rs.fieldInt("ID");
        rs.Close();
        QString file = defaultDatabaseFile();
        // A link that leads nowhere is tried all the same, so the user learns where it leads.
        if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
            return;
        if (BuildConnectString(id, file, settings().DefaultDbPassword, {}, {}) != 0)
            return;
        settings().ProviderID = id;
    });
}

QString defaultDatabaseFile()
{
    return program().AppFolder + DefaultDatabaseName;
}

short rtnOpenNetworkDatabase()
{
    short result = Ended;
    Trap("modOpenControlDB:rtnOpenNetworkDatabase", [&] {
        WriteLog("Opening Network Database...");
        if (!openOrAskForDatabase())
            return;
        SaveINIValues();
        if (!isInProgramFolder(settings().DbLocation, program().AppFolder))
            TestDatabaseStatus();
        result = programEnded() ? Ended : 0;
    });
    return result;
}

void SaveINIValues()
{
    Trap("SaveINIValues", [&] {
        settings().dbConnect = settings().DataConnString;
        settings().ProviderIndex = short(settings().ProviderID);
        rtnSaveINIData(SettingsGroup::DataConnection, 0);
        SetSQLGlobals();
        const DatabaseClass where = classifyConnection(settings().DataConnString, settings().DbLocation);
        settings().DbLocation = where.dbLocation;
        if (!where.networkDir.isEmpty())
            settings().NetworkDir = where.networkDir;
        SetDatabaseLabel(0, where.kindText);
        SetDatabaseLabel(1, where.locationText);
        WriteRegistryKeys(program().ExeName);
    });
}

void WriteRegistryKeys(const QString& appName)
{
    // The changed folders in one save, so a save that fails is told once.
    QList<std::pair<SettingKey, QString>> changed;
    for (const auto& [key, value] : {std::pair{SettingKeys::DatabaseFolder, settings().DbLocation},
                                     {SettingKeys::ProgramFolder, program().AppFolder},
                                     {SettingKeys::NetworkFolder, settings().NetworkDir}})
        if (!value.isEmpty() && ReadSetting(appName, key) != value)
            changed.append({key, value});
    QString why;
    if (!WriteSettings(appName, changed, &why))
        TellSettingNotSaved(appName, why);
}

} // namespace rolvek
