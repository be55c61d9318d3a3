#include "shell/MainMenu.h"
#include "ui_MainMenu.h"

#include "common/FatalError.h"
#include "common/InstallSettings.h"
#include "common/ProgramIdentity.h"
#include "common/Trap.h"
#include "data/modOpenControlDB.h"
#include "envelopes/PrintRoutines.h"
#include "envelopes/frmAddress.h"
#include "envelopes/frmEnvelope.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "labels/frmLabels.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "platform/system/EndProgram.h"
#include "platform/windows/ProgramClose.h"
#include "platform/windows/MainForm.h"
#include "platform/system/Pause.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowInUse.h"
#include "platform/windows/WindowFrame.h"
#include "postage/frmPostage.h"
#include "postage/frmSetup.h"
#include "postage/frmStamps.h"
#include "reports/frmReports.h"
#include "shell/ShellPictures.h"
#include "shell/frmAbout.h"
#include "shell/modSendEMail.h"
#include "shell/modUpdates.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QWindow>

#include <memory>

namespace rolvek {

namespace {

constexpr int HelpContextMainMenu = 1000;
const QSize ButtonTwips(1095, 975);
const QSize LabelTwips(3015, 735);

// Each button and the description label beside it.
struct ButtonRow
{
    const char* button;
    int label;
};
constexpr ButtonRow Buttons[] = {{"cmdAddress", 0}, {"cmdPostage", 1},   {"cmdPhonebook", 2}, {"cmdDialer", 3},
                                 {"cmdStamps", 4},  {"cmdEnvelopes", 5}, {"cmdSetup", 6},     {"cmdReport", 7},
                                 {"cmdLabels", 9},  {"cmdExit", 8}};

QToolButton* button(QWidget* form, const char* name)
{
    return form->findChild<QToolButton*>(name);
}

} // namespace

MainMenu::MainMenu() : QMainWindow(nullptr), m_ui(std::make_unique<Ui::MainMenu>())
{
    initShellPictures();
    m_ui->setupUi(this);
    setIconStore(this);
    setMainForm(this);
    onInUseAgain(this, [this] { Form_Activate(); });
    setUpControls();
    loadIconStore();
    connectHandlers();
    Form_Load();
}

MainMenu::~MainMenu() = default;

MainMenu* MainMenu::instance()
{
    return LoadForm<MainMenu>();
}

MainMenu* MainMenu::loaded()
{
    return formSlot<MainMenu>();
}

QString MainMenu::imgPictureFile(int index)
{
    return QString(":/pictures/imgPicture_%1.png").arg(index);
}

QPixmap MainMenu::imgPicture(int index)
{
    initShellPictures();
    return QPixmap(imgPictureFile(index));
}

QIcon MainMenu::programIcon()
{
    initShellPictures();
    return QIcon(":/pictures/rolvek.png");
}

QString MainMenu::labelCaption(int index)
{
    static const QStringList captions{"Address an envelope",
                                      "Calculate first class postage",
                                      "Edit Phone/Address book",
                                      "Dial a phone number",
                                      "Edit Stamp Inventory",
                                      "Edit/Add an envelope description",
                                      "Setup postal rates/modem",
                                      "Print a report list",
                                      QString(),
                                      "Print Labels"};
    return index == 8 ? "Exit " + program().ProgramTitle : captions.value(index);
}

void MainMenu::setDatabaseLabel(int index, const QString& text)
{
    if (index == 0)
        m_ui->lblDatabase_0->setText(text);
    else if (index == 1)
        m_ui->lblDatabase_1->setText(text);
}

void MainMenu::ShowLoadingStatus(const QString& title)
{
    SetWaitCursor();
    SetStatusBar(this, "Loading " + title + " Screen");
}

void MainMenu::setUpControls()
{
    // Its buttons stand at their designed places: the window keeps its designed size.
    setWindowFrame(this, {BorderStyle::FixedSingle, true, true, false});
    setWindowIcon(programIcon());
    setProperty("HelpContextID", HelpContextMainMenu);
    static const QRegularExpression separatorName("^mnuD\\d+(_\\d+)?$");
    for (QAction* item : findChildren<QAction*>()) {
        if (separatorName.match(item->objectName()).hasMatch())
            item->setSeparator(true);
    }
    m_ui->mnuDatabase->menuAction()->setVisible(false);
    for (const ButtonRow& row : Buttons) {
        QToolButton* b = button(this, row.button);
        b->setFixedSize(twipsToPixels(ButtonTwips));
        QFont captionFont = b->font();
        captionFont.setPointSize(8);
        b->setFont(captionFont);
        b->setIcon(QIcon(QString(":/pictures/%1.png").arg(row.button)));
        findChild<QLabel*>(QString("Label1_%1").arg(row.label))->setFixedSize(twipsToPixels(LabelTwips));
    }
}

void MainMenu::loadIconStore()
{
    for (int i = 0; i < PictureCount; ++i) {
        auto* picture = new QLabel(m_ui->fraICONs);
        picture->setObjectName(QString("imgPicture_%1").arg(i));
        // Only the windows with a toolbar need the pictures: they are read when the first one loads.
        picture->setProperty("picture", imgPictureFile(i));
        picture->setVisible(false);
    }
}

void MainMenu::connectHandlers()
{
    // Every button and menu item runs as one command of the window (runCommand).
    const auto onClick = [this](QToolButton* b, std::function<void()> handler) {
        connect(b, &QToolButton::clicked, this, [this, b, handler = std::move(handler)] { runCommand(b, handler); });
    };
    const auto onChoice = [this](QAction* item, std::function<void()> handler) {
        connect(item, &QAction::triggered, this,
                [this, handler = std::move(handler)] { runCommand(nullptr, handler); });
    };
    onClick(m_ui->cmdExit, [this] { mnuExit_Click(); });
    onChoice(m_ui->mnuExit, [this] { mnuExit_Click(); });
    onClick(m_ui->cmdPostage, [] { mnuPostage_Click(); });
    onChoice(m_ui->mnuPostage, [] { mnuPostage_Click(); });
    onClick(m_ui->cmdStamps, [] { mnuStamps_Click(); });
    onChoice(m_ui->mnuStamps, [] { mnuStamps_Click(); });
    onClick(m_ui->cmdSetup, [] { frmSetup::showAsIs(); });
    onChoice(m_ui->mnuModem, [] { frmSetup::showModemOnly(); });
    onChoice(m_ui->mnuRates, [] { frmSetup::showRatesOnly(); });
    onChoice(m_ui->mnuSetupPrinter, [this] { mnuSetupPrinter_Click(); });
    onClick(m_ui->cmdEnvelopes, [this] { mnuEnvelopes_Click(); });
    onChoice(m_ui->mnuEnvelopes, [this] { mnuEnvelopes_Click(); });
    onClick(m_ui->cmdDialer, [this] { mnuDialer_Click(); });
    onChoice(m_ui->mnuDialer, [this] { mnuDialer_Click(); });
    onChoice(m_ui->mnuContents, [this] { mnuContents_Click(); });
    onChoice(m_ui->mnuWeb1, [this] { mnuWeb1_Click(); });
    onChoice(m_ui->mnuWeb2, [this] { mnuWeb2_Click(); });
    onChoice(m_ui->mnuUpdateCheck, [] { mnuUpdateCheck_Click(false); });
    onChoice(m_ui->mnuAutoUpdate, [this] { rtnToggleAutoUpdates(this, m_ui->mnuAutoUpdate); });
    onChoice(m_ui->mnuSupport, [] { SendSupportEMail(); });
    onChoice(m_ui->mnuAbout, [this] { frmAbout::showFor(this); });
    onChoice(m_ui->mnuAddress, [this] { mnuAddress_Click(); });
    onClick(m_ui->cmdAddress, [this] { mnuAddress_Click(); });
    onChoice(m_ui->mnuOneEnvelope, [this] { mnuOneEnvelope_Click(); });
    onChoice(m_ui->mnuPhonebook, [this] { mnuPhonebook_Click(); });
    onClick(m_ui->cmdPhonebook, [this] { mnuPhonebook_Click(); });
    // The report window, modal; its errors and its result are the report window's own.
    onClick(m_ui->cmdReport, [] { ShowReportMenu("MainMenu"); });
    onClick(m_ui->cmdLabels, [this] { cmdLabels_Click(); });
}

void MainMenu::setDescriptions()
{
    for (const ButtonRow& row : Buttons) {
        const QString caption = labelCaption(row.label);
        findChild<QLabel*>(QString("Label1_%1").arg(row.label))->setText(caption);
        button(this, row.button)->setToolTip(caption);
    }
}

void MainMenu::Form_Load()
{
    Trap("MainMenu:Form_Load", [this] {
        SetWaitCursor();
        for (int i = 1; i <= 5; ++i)
            program().CompanyLines[std::size_t(i)] = InstallSetting("Company", QString("Line%1").arg(i));
        SetupFormFrame(this, "Main Menu", 1);
        SetStatusBar(this, "Initializing Program...");
        setDescriptions();
        rtnSetAutoUpdates(m_ui->mnuAutoUpdate);
        SetStatusBar(this, "Please select an item from the menu bar");
        SetDefaultCursor();
    });
}

// Runs as the main window comes into use: at start-up, when a feature window shows it again, and when
// the user comes to it from another window of the program.
void MainMenu::Form_Activate()
{
    Trap("MainMenu:Form_Activate", [this] {
        ShowLoadingStatus(titleComingFrom(this));
        SetStatusBar(this, "Please select an item from the menu bar");
        SetDefaultCursor();
    });
}

void MainMenu::closeEvent(QCloseEvent* event)
{
    // The user's close ends the program at once; the program's own unloading (logoff, fatal
    // report, update) ends it itself once every window is closed.
    if (!closingByProgram(this))
        mnuExit_Click();
    event->accept();
}

// The window's one command running, from its click until the window it opened (if any) is on the
// screen: a window shown beside this one is mapped by the window system after its handler returns,
// and the clicks the user makes meanwhile belong to the command still loading.
class MainMenu::CommandHold
{
public:
    CommandHold(MainMenu* window, QToolButton* button) : m_window(window), m_button(button)
    {
        m_window->m_commandRunning = true;
        if (m_button)
            m_button->setEnabled(false);
    }
    ~CommandHold()
    {
        if (m_button)
            m_button->setEnabled(true);
        if (m_window)
            m_window->m_commandRunning = false;
    }
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

private:
    QPointer<MainMenu> m_window;
    QPointer<QToolButton> m_button;
};

namespace {

QList<QPointer<QWidget>> shownWindows()
{
    QList<QPointer<QWidget>> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

// Keeps the hold until the window is first painted on the screen (or hidden, or gone), and lets it
// go once that paint is through, so a click handled beside it is still dropped. A paint before the
// window system has mapped the window (its load repainting a status text) puts nothing on the screen.
class HoldUntilPainted : public QObject
{
public:
    HoldUntilPainted(QWidget* window, std::shared_ptr<void> hold) : QObject(window), m_hold(std::move(hold))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QWindow* handle = static_cast<QWidget*>(watched)->windowHandle();
        const bool onScreen = event->type() == QEvent::Paint && handle && handle->isExposed();
        if (onScreen || event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::shared_ptr<void> m_hold;
};

} // namespace

void MainMenu::runCommand(QToolButton* b, const std::function<void()>& handler)
{
    if (m_commandRunning)
        return; // it came in while another command ran, in its pauses or the load of its window
    const QPointer<MainMenu> self(this);
    const QList<QPointer<QWidget>> before = shownWindows();
    auto hold = std::make_shared<CommandHold>(this, b);
    handler();
    // The clicks and keys the command's pauses held back come in now, and are dropped with the rest.
    if (self)
        DoEvents(InputEvents::Process);
    if (!self)
        return;
    for (const QPointer<QWidget>& w : shownWindows()) {
        const QWindow* handle = w ? w->windowHandle() : nullptr;
        if (handle && !before.contains(w) && !handle->isExposed())
            new HoldUntilPainted(w, hold);
    }
}

void MainMenu::mnuExit_Click()
{
    CloseAllDAO();
    EndProgram(0);
}

void MainMenu::mnuEnvelopes_Click()
{
    Trap("MainMenu:mnuEnvelopes_Click", [this] {
        ShowLoadingStatus("Edit Envelope Formats");
        frmEnvelope::showModeless(this);
        SetDefaultCursor();
    });
}

void MainMenu::mnuDialer_Click()
{
    Trap("MainMenu:mnuDialer_Click", [this] {
        ShowLoadingStatus("Personal Phone List");
        ShowForm(LoadForm<frmDial>());
        SetDefaultCursor();
    });
}

void MainMenu::mnuPhonebook_Click()
{
    Trap("MainMenu:mnuPhonebook_Click", [this] {
        ShowLoadingStatus("Maintain Database");
        frmPersonal::open(this);
        SetDefaultCursor();
    });
}

void MainMenu::mnuPostage_Click()
{
    frmPostage::showBeside();
}

void MainMenu::cmdLabels_Click()
{
    Trap("MainMenu:cmdLabels_Click", [] { frmLabels::showModeless(); });
}

void MainMenu::mnuStamps_Click()
{
    frmStamps::showFromActive();
}

void MainMenu::mnuSetupPrinter_Click()
{
    Trap("MainMenu:mnuSetupPrinter_Click", [this] {
        SetupPrinter();
        m_ui->Current_Printer->setText(ActivePrinterCaption());
    });
}

void MainMenu::mnuContents_Click()
{
    rtnHelpContents(QString());
}

void MainMenu::mnuWeb1_Click()
{
    ShellOpenFile(settings().Web1URL, this);
}

void MainMenu::mnuWeb2_Click()
{
    ShellOpenFile(settings().Web2URL, this);
}

// The addressing window, modal; the main window shows again when it has closed.
void MainMenu::showAddressingWindow(const QString& activity, bool optionsFrame)
{
    Trap("MainMenu:mnuAddress_Click", [this, activity, optionsFrame] {
        ShowLoadingStatus(activity);
        frmAddress* window = frmAddress::load();
        if (!optionsFrame)
            window->setAddressChoiceOffered(false);
        SetDefaultCursor();
        frmAddress::showModal(window);
        show();
    });
}

void MainMenu::mnuAddress_Click()
{
    showAddressingWindow("Personal Address List", true);
}

void MainMenu::mnuOneEnvelope_Click()
{
    showAddressingWindow("Print One Envelope", false);
}

} // namespace rolvek
