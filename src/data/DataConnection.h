#pragma once

// The data connection of the settings module: connection strings, the default database, the
// start-up loop that opens the contacts database, and how the open connection is recorded.

#include <QString>

namespace rolvek {

int BuildConnectString(int provider, QString& dataSource, const QString& password, const QString& server,
                       const QString& login);
QString GetProviderName(int provider);
// The database window, for a new password after the server refused the one in use. Given there for
// the same server, database and login, the connection in use takes it and the windows go on with
// their records and what was typed; another location given there is taken as the window takes it.
void AskForNewPassword();
void GetDefaultDatabase();
// The default local contacts database in the program folder.
QString defaultDatabaseFile();
// Returns 0 with the contacts database open; any other value only when the program was ended.
short rtnOpenNetworkDatabase();
void SaveINIValues();
// The folders of the contacts database, the program and the network copy, each stored where it changed.
void WriteRegistryKeys(const QString& appName);

} // namespace rolvek
