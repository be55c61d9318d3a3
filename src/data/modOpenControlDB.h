#pragma once

#include "data/ConnectString.h"
#include "data/SqlDialect.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

#include <array>

namespace rolvek {

// The control database: open from the first OpenControlDatabase to the end of the run.
inline Connection ControlDb;

// The settings of the run: the settings record, read once by OpenControlDatabase and written back
// a group at a time by rtnSaveINIData (see SettingsRecord.cpp for positions and groups), and what
// the start derives from it.
struct Settings
{
    // The settings record.
    QString Version;
    short ProviderIndex = 0;
    QString dbConnect; // passwords restored; the stored form keeps them in the keychain
    bool Opt0 = false;
    bool Opt1 = false;
    bool Opt2 = false;
    bool Opt3 = false;
    QString Website;
    QString WebName;
    QString TechSupportEmail;
    QString MDACVersion;
    short Interval = 0; // days between automatic update checks
    QDate LastDate;     // the last automatic update check
    bool IsServerProduct = false;
    bool UOpt0 = false;
    bool UOpt1 = false;
    bool UOpt2 = false;
    bool UOpt3 = false;
    QString UField0;
    QString UField1;
    QString UField2;
    QString UField3;
    QString WebSite2;
    QString WebName2;

    // Web links and the support address, from the settings record.
    QString Web1URL;
    QString Web1Name;
    QString Web2URL;
    QString Web2Name;
    QString SupportEMail;

    // Where the contacts database is and what it is.
    QString DbVersion;
    QString DataConnString; // holds secrets: never log or show it
    int ProviderID = -1;    // DataProviders.ID of the current connection, -1 while none is known
    QString DbLocation;     // a local file, or the data source as entered; empty: none chosen
    QString NetworkDir;     // the server, or the folder of a database file on a network share
    QString UpdateFolder;   // INIFile.UpdateAppDir: where the network update installs from by default

    // The dialect of the contacts database (SqlDialects), the texts written around a date given
    // as month, day and four-digit year, and the LIKE wildcard for any run of characters.
    short SqlType = 0;
    QString DateDelimStart;
    QString DateDelimEnd;
    QString WildcardAny;

    // The control database's file and layout.
    QString ControlDbPath;
    bool UseINIFile = false; // the named layout INIFile is in use, not the positional INI
    std::array<QString, 35> SettingsFieldNames;

    // The default local contacts database, set at start-up: whether to fall back to it when the
    // settings hold no connection, and its password (an installation setting).
    bool UseDefaultDb = false;
    QString DefaultDbPassword;

    // What the options mean where they are used.
    bool offersPdf() const { return Opt1; }               // the report window offers PDF output
    bool offersTextFile() const { return Opt2; }          // the report window offers text-file output
    bool checksForUpdates() const { return Opt3; }        // automatic update checks are on
    bool rebuildsPhoneDirectory() const { return UOpt0; } // after a contact's phone numbers change
};

// The one settings value of the run.
Settings& settings();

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
// Opens the control database, reads the settings record into settings() and derives the rest of
// them. 0 when it comes back; anything it cannot work with ends the program through the fatal
// report (a test that replaces the ending sees the error's number).
int OpenControlDatabase();
// Closes the control database; closing it when closed is no error.
void closeControlDatabase();
// Writes the fields of one group (and, for groups 2, 64 and 128, one item) into the settings row.
// 0 when stored; a disk that refused the write is told and its error number returned, the settings
// keeping the values for the next save.
short rtnSaveINIData(short group, short item);
void LoadINIFileArrays();
short BoolValue(short value);

} // namespace rolvek
