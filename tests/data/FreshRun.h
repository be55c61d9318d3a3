#pragma once

// A run of the program started afresh within one test process.

#include "data/ConnectSecrets.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/db/Connection.h"

namespace rolvek::test {

// Both databases closed and a refusal of the keychain forgotten, as before the start of a run.
inline void closeDatabases()
{
    forgetKeychainRefusal();
    closeControlDatabase();
    DataConn = Connection();
}

// A fresh run within this process: both databases closed, and the settings as start-up hands them
// to OpenControlDatabase (the default database's use and password kept).
inline void startAgain()
{
    closeDatabases();
    Settings fresh;
    fresh.UseDefaultDb = settings().UseDefaultDb;
    fresh.DefaultDbPassword = settings().DefaultDbPassword;
    settings() = fresh;
}

} // namespace rolvek::test
