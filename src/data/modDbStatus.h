#pragma once

#include <QString>

#include <compare>

namespace rolvek {

class Connection;
struct RtError;

// A program or database version as three numbers; "4.3.9" and "4.03.0009" are the same version.
struct ProgramVersion
{
    short majorNumber = 0;
    short minorNumber = 0;
    short revision = 0;
    auto operator<=>(const ProgramVersion&) const = default;
};

// Reads "major.minor.revision": each part by its leading digits (empty or not a number: 0),
// missing parts 0, anything after a third dot ignored.
ProgramVersion parseVersion(const QString& text);
// "#0.00.0000", the form of VersionText.
QString formatVersion(const ProgramVersion& version);
// True when `candidate` is a later version than `current`, comparing the numbers.
bool isNewerVersion(const QString& candidate, const QString& current);

// What the database's version means for this copy of the program.
enum class VersionVerdict {
    DatabaseOlder, // the database is being maintained
    Current,
    FileUpdate,  // a newer revision: the updater copies the new files
    FullInstall, // a newer major or minor version: the setup program must run
};
VersionVerdict judgeVersion(const ProgramVersion& database, const ProgramVersion& program);

// The gate's texts.
QString maintenanceMessage(bool networkDatabase);
QString newVersionMessage(const QString& databaseVersion);
QString databaseInUseMessage();
// Where the connection's database lies, as the messages name it: its file, or the server as set.
QString databasePlace(const Connection& connection);
// A save the disk refused (full, or failing to write): where the database lies, and that saving
// again after making room works.
QString diskWriteFailedMessage(const RtError& error, const Connection& connection);
QString databaseUnavailableMessage();
// A database whose INIFile has no status row for this program, or one whose version is no version.
QString databaseNotSetUpMessage();
QString dataAccessMismatchMessage(const QString& required, const QString& installed);

// The status and version gate: decides whether this program may work with the contacts database
// on DataConn; returns only when it may, every other outcome ends the program. It reaches the
// logoff window and the network update through the data services; TestDatabaseStatus runs it
// once the shell has handed it over there.
void DatabaseStatusGate();
// The same on a given connection with the dialect given (the gate's body).
void testDatabaseStatusOn(const Connection& connection, short sqlType);
// True when work may go on: versions agree, not a server installation, or no installed version found.
bool ValidateMDACVersion();
// An empty `folder` becomes the program folder's Updates/ folder, made when it is missing.
void CheckUpdateFolder(QString& folder);

// Why the database cannot be the contacts database: it has no table Contacts, or one that lacks
// columns the program reads and writes, or no table Rates or Dialer. Empty when it can.
QString contactsTableFault(const Connection& connection);
// Opens the contacts database of the connection string (a local file must hold one of
// `expectedTables`), refusing one whose Contacts table is missing or incomplete with 3343 and the
// fault as its text. A local file is looked at read-only first, so a file refused stays as it was.
void openContactsDatabase(Connection& connection, const QString& connectString, const QStringList& expectedTables);

} // namespace rolvek
