#pragma once

#include "data/ConnectString.h"
#include "data/SqlDialect.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

#include <array>

namespace rolvek {

// Web links and the support address, from the settings record.
inline QString Web1URL;
inline QString Web1Name;
inline QString Web2URL;
inline QString Web2Name;
inline QString SupportEMail;

// The settings record, one global per field (see SettingsRecord.cpp for positions and groups).
inline QString Version;
inline short ProviderIndex = 0;
inline QString dbConnect; // passwords restored; the stored form keeps them in the keychain
inline bool Opt0 = false;
inline bool Opt1 = false; // the report window offers PDF output
inline bool Opt2 = false; // the report window offers text-file output
inline bool Opt3 = false; // automatic update checks are on
inline QString Website;
inline QString WebName;
inline QString TechSupportEmail;
inline QString MDACVersion;
inline short Interval = 0; // days between automatic update checks
inline QDate LastDate;     // the last automatic update check
inline bool IsServerProduct = false;
inline bool UOpt0 = false; // rebuild the phone directory after a contact's phone numbers change
inline bool UOpt1 = false;
inline bool UOpt2 = false;
inline bool UOpt3 = false;
inline QString UField0;
inline QString UField1;
inline QString UField2;
inline QString UField3;
inline QString WebSite2;
inline QString WebName2;

// Where the contacts database is and what it is.
inline QString DbVersion;
inline QString DataConnString; // holds secrets: never log or show it
inline int ProviderID = -1;    // DataProviders.ID of the current connection, -1 while none is known
inline QString DbLocation;     // a local file, or the data source as entered; empty: none chosen
inline QString NetworkDir;     // the server, or the folder of a database file on a network share

// The control database: open from the first OpenControlDatabase to the end of the run.
inline QString ControlDbPath;
inline Connection ControlDb;
inline Connection ControlConn;
inline bool UseINIFile = false; // the named layout INIFile is in use, not the positional INI
inline std::array<QString, 35> SettingsFieldNames;

// The settings groups of rtnSaveINIData.
namespace SettingsGroup {
constexpr short DataConnection = 1;
constexpr short Options = 2;
constexpr short UpdateCheck = 4;
constexpr short WebLinks = 34;
constexpr short UserOptions = 64;
constexpr short UserFields = 128;
} // namespace SettingsGroup

// Starts the slow password checks of the control database and of the default contacts database
// (with the given password) on worker threads, so that opening them later finds the work done.
void checkDatabasePasswordsAhead(const QString& defaultDbPassword);
// Opens the control database, reads the settings record and derives the globals. 0 when it
// comes back; anything it cannot work with ends the program through the fatal report (a test
// that replaces the ending sees the error's number).
int OpenControlDatabase();
// Closes both connections to the control database; closing them when closed is no error.
void closeControlDatabase();
// Writes the fields of one group (and, for groups 2, 64 and 128, one item) into the settings row.
short rtnSaveINIData(short group, short item);
void LoadINIFileArrays();
short BoolValue(short value);
// Every global this layer fills, as it stands before the control database is first opened, both
// databases closed: a fresh run within one process. What start-up hands it (the default
// database's use and password) stays.
void resetDataGlobals();

// The default local contacts database, set at start-up: whether to fall back to it when the
// settings hold no connection, and its password (an installation setting).
inline bool UseDefaultDb = false;
inline QString DefaultDbPassword;

} // namespace rolvek
