/*
 * Reads the dialer's settings from the database into the shared dialerSetup(), and turns the port
 * held there into a number. With no row, the user is asked to enter the settings and the shared
 * ones stay unchanged.
 */
#include "postage/LoadDialerSetup.h"

#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "framework/modFormControls.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/VbConvert.h"
#include "platform/db/Recordset.h"

#include <cmath>

namespace rolvek {

int DialPortNumber()
{
    // A number no port can have reads as none.
    const double n = Val(dialerSetup().DialComPort);
    // The range is checked on the double, so 40000 gives 0 without reaching CIntOf.
    return std::fabs(n) < 32767 ? CIntOf(n) : 0;
}

void LoadDialerSetup()
{
    Trap("LoadDialerSetup", [] {
        SetWaitCursor();
        SetStatusBar(mainForm(), "Loading Stamp Dialer");
        Recordset rs;
        rs.Open("SELECT * FROM Dialer", DataConn, CursorType::Static, LockType::ReadOnly);
        if (rs.atEOF()) {
            MsgBox("Please select 'setup' from the main menu to enter Modem Setup information", vbInformation);
        } else {
            // A null UseAreaCode counts as false and never reaches fieldBool.
            dialerSetup() = {rs.fieldTextOr("COMPort"), rs.fieldTextOr("LocalArea"),
                             !rs.isNull("UseAreaCode") && rs.fieldBool("UseAreaCode")};
        }
        rs.Close();
        SetDefaultCursor();
    });
}

} // namespace rolvek
