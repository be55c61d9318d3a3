/*
 * Edits the newest set of postal rates and the dialer setup, and stores whichever of the two
 * frames is showing. A save runs through saveModem, then typedRatesFit, storeRates and
 * recordSaved, and ends by leaving the window. The steps for the rates share m_typed, which holds
 * the checked values, and m_rates, which typedRatesFit leaves open and empty for the new row;
 * storeRates therefore must not run without a successful check just before it. Changed settings
 * also go into the shared dialerSetup() and ratesInForce(), but only after the table has taken
 * them.
 */
#include "postage/frmSetup.h"

#include "ui_frmSetup.h"

#include "common/ProgramIdentity.h"
#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/RecordDialogs.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "postage/LoadDialerSetup.h"
#include "postage/PostageMath.h"
#include "postage/PostalRates.h"

#include <QGroupBox>
#include <QHash>

namespace rolvek {

namespace {

constexpr int HelpContextSetup = 1750;
constexpr QSize WindowTwips(5880, 3495);
// The save and return buttons.
constexpr ToolbarItemMask SetupToolbar = ToolbarItem::Save | ToolbarItem::Return;

constexpr std::initializer_list<TwipsPlace> Places = {
    {"Rates_Frame", 60, 60, 2820, 1860},      {"Label1_0", 120, 300, 1320, 255},
    {"txt1stOunce", 1440, 270, 1260, 285},    {"Label1_1", 120, 660, 1320, 255},
    {"txt2ndOunce", 1440, 630, 1260, 285},    {"Label1_2", 120, 1020, 1320, 255},
    {"txtOversize", 1440, 990, 1260, 285},    {"Label1_3", 120, 1380, 1320, 255},
    {"txtEffDate", 1440, 1350, 1260, 285},    {"Modem_Frame", 2940, 60, 2820, 1860},
    {"Label2_0", 120, 300, 1320, 255},        {"cboComPort", 1440, 270, 1260, 315},
    {"Label2_1", 120, 660, 1320, 255},        {"txtAreaCode", 1440, 630, 1260, 285},
    {"chkUseAreaCode", 120, 1020, 2580, 255},
};

// The dates a user types: month, day and year, the way the field shows them.
QDate typedDate(const QString& text)
{
    // The formats are tried in order and the month comes first, so "3/4/2001" is March 4. Leading
    // zeros are optional, but the year needs four digits. Text that fits none of them gives an
    // invalid date, which callers have to test for.
    for (const char* format : {"M/d/yyyy", "M-d-yyyy", "yyyy-M-d"}) {
        const QDate d = QDate::fromString(text.trimmed(), format);
        if (d.isValid())
            return d;
    }
    return {};
}

// From which day the rates shown are charged, and what is charged until then.
QString appliesFromText(const QDate& shown, const QDate& inForce)
{
    // The second part appears only when an older set is still being charged. With a set in force
    // from 01/01/2001 and one shown from 07/01/2001 both dates are named; when the two dates are
    // equal, only the first part is left.
    QString text = "These rates apply from " + shown.toString("MM/dd/yyyy");
    if (inForce.isValid() && inForce < shown)
        text += "; until then those of " + inForce.toString("MM/dd/yyyy");
    return text;
}

} // namespace

frmSetup::frmSetup() : DataWindow(nullptr), m_ui(std::make_unique<Ui::frmSetup>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame);
    setProperty("HelpContextID", HelpContextSetup);
    placeControls();
    connectHandlers();
    Form_Load();
}

frmSetup::~frmSetup() = default;

frmSetup* frmSetup::instance()
{
    return LoadForm<frmSetup>();
}

void frmSetup::showAsIs()
{
    ShowForm(instance());
}

// The window is a single instance that keeps its frames as last set, so each opener that wants one
// frame sets both of them before showing. A later showAsIs shows what the last of these calls
// left.
void frmSetup::showRatesOnly()
{
    instance()->setFramesVisible(true, false);
    ShowForm(instance());
}

void frmSetup::showModemOnly()
{
    instance()->setFramesVisible(false, true);
    ShowForm(instance());
}

void frmSetup::showRatesModal()
{
    instance()->setFramesVisible(true, false);
    ShowModal(instance());
}

// This decides more than the looks: mnuSave checks and stores a frame only if it is not hidden.
void frmSetup::setFramesVisible(bool rates, bool modem)
{
    m_ui->Rates_Frame->setVisible(rates);
    m_ui->Modem_Frame->setVisible(modem);
}

void frmSetup::placeControls()
{
    setCentralWidget(m_ui->fraBody);
    // Qualified because the member function of the same name would otherwise hide the one in the
    // namespace.
    rolvek::placeControls(this, Places);
    for (QGroupBox* frame : {m_ui->Rates_Frame, m_ui->Modem_Frame})
        keepClearOfCaption(frame);
    m_ui->Toolbar1->setMovable(false);
}

void frmSetup::connectHandlers()
{
    for (QWidget* w : {static_cast<QWidget*>(m_ui->txt1stOunce), static_cast<QWidget*>(m_ui->txt2ndOunce),
                       static_cast<QWidget*>(m_ui->cboComPort), static_cast<QWidget*>(m_ui->txtAreaCode)})
        installEnterToTab(w);
    // The filter gives these fields their status text. The date field also depends on it for its
    // focus-out, where the typed date is rewritten in the standard form.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->txt1stOunce), static_cast<QWidget*>(m_ui->txt2ndOunce),
                       static_cast<QWidget*>(m_ui->txtOversize), static_cast<QWidget*>(m_ui->txtEffDate),
                       static_cast<QWidget*>(m_ui->cboComPort), static_cast<QWidget*>(m_ui->txtAreaCode)})
        w->installEventFilter(this);
}

void frmSetup::Form_Load()
{
    // Filled before anything is loaded, since LoadFields selects by index. The position doubles as
    // the port number: NONE is 0 and COM3 is 3, so the order of the entries must not change.
    m_ui->cboComPort->addItems({"NONE", "COM1", "COM2", "COM3", "COM4"});
    LoadDataWindow("Setup Postage/Com", iconStore(), SetupToolbar, 1);
    setWindowSize(this, twipsToPixels(WindowTwips));
    DisplayFields(0);
    SetDefaultCursor();
}

bool frmSetup::isDefaultsForm(int) const
{
    return true;
}

Recordset& frmSetup::records(int)
{
    return m_rates;
}

void frmSetup::showRecord(int)
{
    LoadFields();
}

// Save is on from the start: the stored settings shown are saved, and checked, as they stand.
void frmSetup::DisplayFields(int tab, bool searchNote)
{
    DataWindow::DisplayFields(tab, searchNote);
    EnableDisableToolbars(this, true, ToolbarItem::Save, tab);
}

void frmSetup::LoadFields()
{
    Trap("frmSetup:LoadFields", [this] {
        LoadDialerSetup();
        const int port = DialPortNumber();
        m_ui->cboComPort->setCurrentIndex(port > 0 && port <= 4 ? port : -1);
        // An empty stored area code leaves the box as it is.
        if (!dialerSetup().DialLocalArea.isEmpty())
            m_ui->txtAreaCode->setText(dialerSetup().DialLocalArea);
        m_ui->chkUseAreaCode->setChecked(dialerSetup().DialUseAreaCode);
        // Has to come before the text about the dates is built below, because that compares the
        // newest set with the date of the rates in force.
        LoadPostalRates(Ounces(), false);
        // The newest set saved, also one still to come, so that a set just saved is seen again;
        // the calculator goes on charging the set in force.
        const RateSet newest = NewestRateSet().value_or(RateSet());
        // A rate of zero or less is shown as an empty box.
        const auto shown = [](const Currency& rate) { return rate.units() > 0 ? rate.plainText() : QString(); };
        m_ui->txt1stOunce->setText(shown(newest.rate1));
        m_ui->txt2ndOunce->setText(shown(newest.rate2));
        m_ui->txtOversize->setText(shown(newest.rate3));
        // An invalid date turns into an empty text here, and m_appliesFrom then stays empty too,
        // so no note about dates is shown.
        m_ui->txtEffDate->setText(newest.effective.toString("MM/dd/yyyy"));
        m_appliesFrom =
            newest.effective.isValid() ? appliesFromText(newest.effective, ratesInForce().PostRateDate) : QString();
        if (!m_appliesFrom.isEmpty())
            SetStatusBar(this, m_appliesFrom);
    });
}

// Returns false so that a check can tell the user and fail in one statement. The cursor is reset
// first because some of the checks run after the wait cursor was set, and the focus moves once the
// message has been closed.
bool frmSetup::refuse(const QString& message, QWidget* field, const QString& title)
{
    SetDefaultCursor();
    MsgBox(message, vbExclamation, title);
    field->setFocus();
    return false;
}

void frmSetup::mnuSave_Click()
{
    mnuSave();
}

void frmSetup::mnuSave()
{
    // isHidden() asks for the frame's own setting, the one setFramesVisible makes. isVisible()
    // would also be false whenever the window around it is not on the screen, and the save would
    // then skip both frames.
    Trap("SetupCom:mnuSave", [this] {
        // The modem part is stored first, whatever the rates' checks find afterwards.
        if (!m_ui->Modem_Frame->isHidden() && !saveModem())
            return;
        // The order of the two calls matters: the check fills m_typed and opens m_rates, and
        // storeRates relies on both. If either one fails, the window stays open with the typed
        // text.
        if (!m_ui->Rates_Frame->isHidden() && !(typedRatesFit() && storeRates()))
            return;
        SetDefaultCursor();
        // Everything shown is stored: nothing is left to ask about.
        SetDataChanged(this, false, 0);
        ReturnToMainMenu();
    });
}

bool frmSetup::saveModem()
{
    // An index of -1 means that nothing is selected; NONE has index 0 and is accepted.
    if (m_ui->cboComPort->currentIndex() < 0)
        return refuse("Invalid COM Port specified", m_ui->cboComPort);
    const QString area = m_ui->txtAreaCode->text();
    if (area.size() != 3 || !isNumericText(area))
        return refuse("Invalid or missing Area Code", m_ui->txtAreaCode);
    SetWaitCursor();
    // The index is stored as the port's number in text form, so COM3 is written as "3".
    const DialerSetup setup{QString::number(m_ui->cboComPort->currentIndex()), area, m_ui->chkUseAreaCode->isChecked()};
    Recordset rs;
    rs.Open("SELECT * FROM Dialer", DataConn, CursorType::Dynamic, LockType::Optimistic);
    // The first row of Dialer is overwritten; a row is added only while the table is empty.
    if (rs.atEOF())
        rs.AddNew();
    rs.setField("COMPort", setup.DialComPort);
    rs.setField("LocalArea", setup.DialLocalArea);
    rs.setField("UseAreaCode", setup.DialUseAreaCode ? 1 : 0);
    // An error that ShowWriteRefusal does not deal with is thrown on to the trap in mnuSave.
    // Otherwise the pending edit is dropped and false ends the save before the rates are touched.
    try {
        rs.Update();
    } catch (const RtError& e) {
        // A full or read-only disk and the like: told, the typed setup and rates stay for the
        // same Save once the cause is gone, and the dialer goes on with what is stored.
        if (!ShowWriteRefusal(e, DataConn))
            throw;
        rs.CancelUpdate();
        SetDefaultCursor();
        return false;
    }
    rs.Close();
    // The shared setup changes only after the row has been written, so it does not get ahead of
    // the table.
    dialerSetup() = setup;
    return true;
}

// Checks the fields in order and stops at the first one refused. On success m_typed holds the
// complete set and m_rates is open without a row, ready for storeRates.
bool frmSetup::typedRatesFit()
{
    const QString invalid = "Invalid or missing Postal Rate ";
    const QString first = m_ui->txt1stOunce->text();
    if (!isNumericText(first) || Currency::fromVariant(first).units() < 3200 || first.size() < 2)
        return refuse(invalid + "for first ounce", m_ui->txt1stOunce);
    const QString additional = m_ui->txt2ndOunce->text();
    // The length test refuses a single character such as "5", while ".23" passes it.
    if (additional.size() < 2 || !isNumericText(additional))
        return refuse(invalid + "for each additional ounce", m_ui->txt2ndOunce);
    const QString oversize = m_ui->txtOversize->text();
    if (oversize.size() < 2 || !isNumericText(oversize))
        return refuse(invalid + "for oversize charge", m_ui->txtOversize);
    SetWaitCursor();
    // Money is kept in whole cents.
    m_typed.rate1 = Currency::fromCents(Currency::fromVariant(first).cents());
    // Going through cents rounds to the nearest cent, so ".234" is kept as 0.23.
    m_typed.rate2 = Currency::fromCents(Currency::fromVariant(additional).cents());
    m_typed.rate3 = Currency::fromCents(Currency::fromVariant(oversize).cents());
    // An empty date means today. It is written into the field before it is parsed, so the user
    // sees which date was taken.
    if (m_ui->txtEffDate->text().trimmed().isEmpty())
        m_ui->txtEffDate->setText(QDate::currentDate().toString("MM/dd/yyyy"));
    m_typed.effective = typedDate(m_ui->txtEffDate->text());
    if (!m_typed.effective.isValid())
        return refuse(QString("Invalid Effective Date") + "\r\n" + "Please enter the date as MM/DD/YYYY",
                      m_ui->txtEffDate);
    // Any row from the typed date on refuses the set, so new sets can only follow the stored ones.
    // With sets of 01/01/2001 and 07/01/2001 stored, 03/01/2001 finds the July row and is refused,
    // while 08/01/2001 finds none.
    m_rates.Open("SELECT * FROM Rates WHERE EffectiveDate >= ?", DataConn, CursorType::Dynamic, LockType::Optimistic,
                 {m_typed.effective});
    if (!m_rates.atEOF()) {
        m_rates.Close();
        return refuse("A new Effective date must be entered", m_ui->txtEffDate, program().ProgramTitle);
    }
    return true;
}

// The typed set as a new row of Rates, under the save's own trap; a refusal the window explains
// ends the save with nothing stored.
bool frmSetup::storeRates()
{
    m_rates.AddNew();
    writeRecord(0);
    try {
        m_rates.Update();
    } catch (const RtError& e) {
        // Refusals that explainUpdateError can put into words end here, with the new row dropped.
        // Any other error goes on to the trap in mnuSave.
        if (!explainUpdateError(e))
            throw;
        m_rates.CancelUpdate();
        SetDefaultCursor();
        return false;
    }
    recordSaved(0, true);
    return true;
}

// Writes from m_typed and not from the boxes, so the row gets the checked values in whole cents.
void frmSetup::writeRecord(int)
{
    m_rates.setField("EffectiveDate", m_typed.effective);
    m_rates.setField("Rate1", m_typed.rate1.text());
    m_rates.setField("Rate2", m_typed.rate2.text());
    m_rates.setField("Rate3", m_typed.rate3.text());
}

// Adds the case of a date that is already stored and leaves the others to the base class.
// typedRatesFit looks for such rows earlier, so this catches one that was added between that check
// and the update. True means the user has been told.
bool frmSetup::explainUpdateError(const RtError& error)
{
    if (!isDuplicateKey(error))
        return DataWindow::explainUpdateError(error);
    refuse("You have already updated rates for this date", m_ui->txtEffDate);
    return true;
}

void frmSetup::recordSaved(int, bool)
{
    m_rates.Close();
    // The highest weight is carried over, as a typed set has none. mnuSave goes on to
    // ReturnToMainMenu, which loads the rates anew.
    ratesInForce() = {m_typed.rate1, m_typed.rate2, m_typed.rate3, m_typed.effective, ratesInForce().PostMaxOunces};
}

void frmSetup::mnuReturn_Click()
{
    ReturnToMainMenu();
}

// Leaves the window unless the user chooses to keep unsaved changes. After a save the changed flag
// is already cleared, so the same path serves both the save and the return button.
void frmSetup::ReturnToMainMenu()
{
    if (!AbandonChanges(this, 0))
        return;
    // The globals drop whatever was typed and not stored.
    LoadPostalRates(Ounces(), false);
    SetDataChanged(this, false, 0);
    // The main window may not exist, hence the test.
    if (QWidget* main = mainForm())
        main->show();
    SetDefaultCursor();
    // Calls the base version by name: this class's own mnuReturn_Click leads back here and would
    // recurse without end.
    DataWindow::mnuReturn_Click();
}

// Rewrites a readable date in full, "3/4/2001" as "03/04/2001". Text that cannot be read is left
// alone, and typedRatesFit refuses it at the save.
void frmSetup::txtEffDate_LostFocus()
{
    const QDate d = typedDate(m_ui->txtEffDate->text());
    if (d.isValid())
        m_ui->txtEffDate->setText(d.toString("MM/dd/yyyy"));
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        static const QHash<QString, QString> hints{
            {"txt1stOunce", "Enter the current Postal rate for the first ounce of postage (e.g., .32)"},
            {"txt2ndOunce", "Enter the current Postal rate for the second ounce of postage (e.g., .23)"},
            {"cboComPort", "Select a COM port from the list"},
            {"txtAreaCode", "Enter your local Area Code"},
        };
        if (watched == m_ui->txtOversize || watched == m_ui->txtEffDate)
            SelectFieldText();
        // The text for the date field changes with the loaded set, so it comes from m_appliesFrom
        // and not from the fixed table. The oversize field has no entry, and the status bar keeps
        // its text there.
        const QString hint = watched == m_ui->txtEffDate ? m_appliesFrom : hints.value(watched->objectName());
        if (!hint.isEmpty())
            SetStatusBar(this, hint);
    } else if (event->type() == QEvent::FocusOut && watched == m_ui->txtEffDate) {
        txtEffDate_LostFocus();
    }
    return DataWindow::eventFilter(watched, event);
}

} // namespace rolvek
