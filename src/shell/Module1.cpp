#include "shell/Module1.h"

#include "common/FatalError.h"
#include "common/FieldColours.h"
#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "common/Trap.h"
#include "common/Services.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "data/modDbStatus.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/FormFrame.h"
#include "framework/ServerWaitNotice.h"
#include "framework/Services.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/SettingNotSaved.h"
#include "platform/windows/DesignedLook.h"
#include "platform/system/DesktopBus.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Pause.h"
#include "platform/settings/Registry.h"
#include "platform/RtError.h"
#include "postage/LoadDialerSetup.h"
#include "postage/PostalRates.h"
#include "shell/InitAppInfo.h"
#include "shell/MainMenu.h"
#include "shell/SplashScreen.h"
#include "shell/UpdateApplication.h"
#include "shell/frmAbout.h"
#include "shell/frmDatabase.h"
#include "shell/frmLogoff.h"

#include <QApplication>
#include <QColor>

#include <optional>

namespace rolvek {

namespace {

// Start-up steps 9 and 10: the control database (a result other than 0 is fatal with the place
// "MAIN") and the contacts database, whose labels on the main window load it, hidden.
void openDatabases(QWidget* splash)
{
    const int result = OpenControlDatabase();
    if (result != 0) {
        // The control database reports its own failures; what it did not report is fatal here.
        if (!programEnded())
            ReportUnexpectedError("MAIN", RtError(result));
        return;
    }
    // Until the main window loads, the start's boxes (a contacts database not found, a server not
    // reached) bear the title of the initialization; the splash keeps its caption.
    if (splash)
        setStartWindowMsgTitle(splash, program().ProgramTitle + " - Initialization");
    rtnOpenNetworkDatabase();
}

void setFieldColours()
{
    fieldColours() = {.ColorLocked = QColor(0xC1, 0xD8, 0xE6),
                      .ColorEditable = QColor(0xFF, 0xFF, 0xFF),
                      .ColorHighlight = QColor(0xFF, 0xFF, 0xC0)};
}

bool showAbout(QWidget* caller)
{
    return frmAbout::showFor(caller);
}

void showDatabaseLabel(int index, const QString& text)
{
    MainMenu::instance()->setDatabaseLabel(index, text);
}

} // namespace

void registerShellServices()
{
    common::services = {
        .closeDatabases = closeControlDatabase,
        .closeDataDatabase = CloseDataDatabase,
        // The fatal reporter unloads every window, the main window too, and then ends the program
        // itself with the status of a failure.
        .unloadAllForms = UnloadAllForms,
        .showStatus = [](const QString& text) { SetStatusBar(QApplication::activeWindow(), text); },
        .showDatabaseWindow = AskForNewPassword,
    };
    data::services = {
        .showDatabaseLabel = showDatabaseLabel,
        // The gate closes a run through the logoff window and, for a released version, the network update.
        .databaseStatusGate = DatabaseStatusGate,
        .showLogoff = frmLogoff::showModal,
        .networkUpdate = UpdateApplication,
        .showDatabaseWindow = frmDatabase::showModal,
    };
    framework::services = {.showAbout = showAbout};
    registerServerWaitNotice();
    registerSettingsNotice();
    installHelpKey();
    QApplication::setWindowIcon(MainMenu::programIcon());
}

void Main()
{
    Trap("Module1:Main", [] {
        connectDesktopBusAhead();
        {
            // Until the splash window shows, the start's boxes belong to no window.
            const BoxTitleScope starting("Program initialization");
            SplashScreen::readBackgroundAhead();
            InitAppInfo();
        }
        if (programEnded())
            return; // an earlier copy runs and has come forward
        ClearSettingsLeftovers(program().ExeName);
        {
            const BoxTitleScope starting("Program initialization");
            KeepUnreadableSettingsAside(program().ExeName);
        }
        StartProgram();
    });
}

void StartProgram()
{
    QPointer<SplashScreen> splash;
    std::optional<BoxTitleScope> starting(std::in_place, "Program initialization");
    // The database password checks are the slowest steps of the start: they run beside the
    // splash window and are done by the time the databases open.
    settings().DefaultDbPassword = InstallSetting("Database", "DefaultDbPassword");
    checkDatabasePasswordsAhead(settings().DefaultDbPassword);
    registerShellServices();
    settings().UseDefaultDb = true;
    SetWaitCursor();
    awaitFontConfiguration();
    splash = LoadForm<SplashScreen>();
    // The splash stands for the start until the main window loads (which may be while the control
    // database opens), however late the window system activates it.
    setStartWindowMsgTitle(splash, MsgTitle(splash));
    splash->show();
    starting.reset();
    DoEvents();
    setFieldColours();
    openDatabases(splash);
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
}

} // namespace rolvek
