#pragma once

// A program folder of the test's own with the installed databases, opened as start-up opens them on
// the embedded default database, and every platform seam in test mode.

#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"

#include "ScopedValue.h"
#include "TestSupport.h"

#include <QtTest>

namespace rolvek::test {

class StartedProgram
{
public:
    explicit StartedProgram(const ProgramIdentity& identity = {})
    {
        setProgramIdentity(m_folder.path(), identity);
        settings().UseDefaultDb = true;
        settings().DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
    }
    ~StartedProgram()
    {
        CloseAllDAO();
        CloseDataDatabase();
        ControlDb.Close();
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // The databases open as start-up leaves them (a window's load may have closed them).
    void openDatabases()
    {
        QCOMPARE(OpenControlDatabase(), 0);
        const ScopedValue gate(data::services.databaseStatusGate, [] {});
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
    }

private:
    TempProgramFolder m_folder;
    Seams m_seams;
};

} // namespace rolvek::test
