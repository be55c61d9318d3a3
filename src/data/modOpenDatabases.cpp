#include "data/modOpenDatabases.h"

#include "common/FatalError.h"
#include "common/Trap.h"
#include "data/Services.h"
#include "data/modDbStatus.h"
#include "data/modOpenControlDB.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/DbError.h"

namespace rolvek {

namespace {

// A month the table cannot give leaves the default start of the year.

// A contacts database holds at least one of these; another program's file is refused untouched.
const QStringList ContactsTables{QStringLiteral("INIFile"), QStringLiteral("Contacts")};

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, '0');
}

} // namespace

SharedRecordsets& sharedRecordsets()
{
    static SharedRecordsets recordsets;
    return recordsets;
}

int OpenDataDatabase()
{
    try {
        SetSQLGlobals();
        DataConn = Connection();
        DataConn.setConnectionTimeout(30);
        openContactsDatabase(DataConn, settings().DataConnString, ContactsTables);
        LoadDatabaseInfo();
        sharedRecordsets() = SharedRecordsets();
        return 0;
    } catch (const RtError& e) {
        // A disk that refuses the file's log is told in the user's words, naming the file.
        const FailureKind kind = failureKind(e);
        const QString told = kind == FailureKind::DiskFull || kind == FailureKind::WriteFailed
                                 ? failureMessage(withSource(e, settings().DbLocation))
                                 : e.description;
        const int answer = MsgBox(told + "\r\n" + "Respond 'OK' to try again, or 'CANCEL' to exit program",
                                  vbExclamation | vbOKCancel);
        if (answer == vbCancel)
            TerminateProgram(2);
        return e.number != 0 ? e.number : Err::ProviderError;
    }
}

void CloseDataDatabase()
{
    try {
        DataConn.Close();
    } catch (const RtError&) {
    }
    DataConn = Connection();
}

void LoadDatabaseInfo()
{
    try {
        Recordset rs = DataConn.OpenRecordset("SELECT * FROM INIFile", CursorType::Static, LockType::ReadOnly);
        rs.MoveFirst();
        settings().DbVersion = rs.fieldText("Version");
        rs.Close();
    } catch (const RtError&) {
        // No INIFile, no row or no Version: the settings' version stays.
    }
    SetDatabaseLabel(0, "Server Database Location:");
    SetDatabaseLabel(1, settings().DbLocation);
}

QString GetFYStartDate(const QDate& date)
{
    QString start = "01/01/" + QString::number(date.year());
    // A closed set, a missing column or row, or a provider without the table keep the default.
    Trap("GetFYStartDate", {Err::ObjectClosed, Err::ColumnNotFound, Err::ItemNotFound, -2147217904}, [&] {
        Recordset rs = DataConn.OpenRecordset(CleanSQL("SELECT FYStartMonth FROM INIFile"), CursorType::Static,
                                              LockType::ReadOnly);
        rs.MoveFirst();
        const int month = rs.fieldInt("FYStartMonth");
        rs.Close();
        const int year = date.month() < month ? date.year() - 1 : date.year();
        start = twoDigits(month) + "/01/" + QString::number(year).rightJustified(4, '0');
    });
    return start;
}

void SetDatabaseLabel(int index, const QString& text)
{
    if (data::services.showDatabaseLabel)
        data::services.showDatabaseLabel(index, text);
}

void TestDatabaseStatus()
{
    if (data::services.databaseStatusGate)
        data::services.databaseStatusGate();
}

} // namespace rolvek
