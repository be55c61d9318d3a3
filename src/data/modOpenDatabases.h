#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDate>
#include <QString>

namespace rolvek {

// The one shared connection to the contacts database; every statement of the windows runs on it.
inline Connection DataConn;

// The recordsets the windows share on DataConn: made anew, closed, by every OpenDataDatabase; their
// users open them.
struct SharedRecordsets
{
    Recordset ReturnAddrRecordset;
    Recordset EnvelopesRecordset;
    Recordset PreferencesRecordset;
    Recordset ContactsRecordset;
    Recordset StampsRecordset;
    Recordset RatesRecordset;
};

// The one set of shared recordsets of the run.
SharedRecordsets& sharedRecordsets();

// The condition every list of active contacts selects them by: a contact is inactive only when its
// flag says so, so one stored without the flag (Null) is listed.
inline const QString ActiveContactsCondition = QStringLiteral("(IsInactive = 0 OR IsInactive IS NULL)");

// Opens DataConnString as DataConn. 0 when it is open, else the number of the error that stopped
// it, after the user chose OK in its message; Cancel there ends the program.
int OpenDataDatabase();
// Closes DataConn; closing one that is closed or was never made is no error.
void CloseDataDatabase();
// The database's own version into DbVersion, and the kind and location into the main window.
void LoadDatabaseInfo();

// The first day of the fiscal year that holds the date, as "MM/01/YYYY".
QString GetFYStartDate(const QDate& date);

// The main window's lblDatabase(0) (the kind) and lblDatabase(1) (the location), through the data
// services: the main window lives above this layer.
void SetDatabaseLabel(int index, const QString& text);

// The status and version gate, run at start-up when the database lies outside the program
// folder; the data services hold it.
void TestDatabaseStatus();

} // namespace rolvek
