#include "shell/Module1.h"

#include "common/CommonRoutines.h"
#include "common/InstallSettings.h"
#include "common/Trap.h"
#include "data/frmDatabase.h"
#include "data/modDbStatus.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/FormFrame.h"
#include "framework/modFormControls.h"
#include "platform/EndProgram.h"
#include "platform/Pause.h"
#include "postage/LoadDialerSetup.h"
#include "postage/PostalRates.h"
#include "shell/InitAppInfo.h"
#include "shell/MainMenu.h"
#include "shell/SplashScreen.h"
#include "shell/UpdateApplication.h"
#include "shell/frmAbout.h"
#include "shell/frmLogoff.h"
#include "shell/modSendEMail.h"

#include <QApplication>
#include <QColor>

namespace rolvek {

namespace {

// Start-up steps 9 and 10: the control database (a result other than 0 is fatal with the place
// "MAIN") and the contacts database, whose labels on the main window load it, hidden.
void openDatabases()
{
    setDatabaseStatusGate(DatabaseStatusGate);
    frmDatabase::setServices({[](QWidget* window) { SetupFormFrame(window, 0); },
                              [](QWidget* caller) { frmAbout::showFor(caller); }, [] { return SendSupportEMail(); }});
    // The gate closes a run through the logoff window and, for a released version, the network update.
    setLogoffHandler(&frmLogoff::showModal);
    setNetworkUpdateHandler(&UpdateApplication);
    const int result = OpenControlDatabase();
    if (result != 0) {
        // The control database reports its own failures; what it did not report is fatal here.
        if (!programEnded())
            ReportUnexpectedError("MAIN", RtError(result));
        return;
    }
    RetVal = rtnOpenNetworkDatabase();
}

void setFieldColours()
{
    ColorLocked = QColor(0xC1, 0xD8, 0xE6);
    ColorEditable = QColor(0xFF, 0xFF, 0xFF);
    ColorHighlight = QColor(0xFF, 0xFF, 0xC0);
}

} // namespace

void registerShellServices()
{
    setDatabaseLabelWriter([](int index, const QString& text) { MainMenu::instance()->setDatabaseLabel(index, text); });
    // The fatal reporter unloads every window, the main window too, and then ends the program
    // itself with the status of a failure.
    setUnloadAllFormsHandler([] {
        MainMenu::setClosingForExit(true);
        UnloadAllForms();
    });
    installHelpKey();
    QApplication::setWindowIcon(MainMenu::programIcon());
}

void Main()
{
    QPointer<SplashScreen> splash;
    Trap("Module1:Main", [&] {
        MsgTitle = "Program initialization";
        InitAppInfo();
        if (programEnded())
            return; // an earlier copy runs and has come forward
        registerShellServices();
        UseDefaultDb = true;
        SetWaitCursor();
        splash = LoadForm<SplashScreen>();
        splash->show();
        DoEvents();
        setFieldColours();
        DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
        openDatabases();
        if (!programEnded()) {
            LoadPostalRates(Ounces(), false);
            LoadDialerSetup();
        }
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->show();
        DoEvents();
        SetDefaultCursor();
        if (splash)
            splash->close();
    });
}

} // namespace rolvek
