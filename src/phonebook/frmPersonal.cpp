#include "phonebook/frmPersonal.h"

#include "ui_frmPersonal.h"

#include "common/TextRoutines.h"
#include "common/Trap.h"
#include "common/modShellUtl.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "framework/ControlArray.h"
#include "framework/FieldStates.h"
#include "framework/FieldValidation.h"
#include "framework/ModalWindow.h"
#include "framework/RecordDialogs.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "phonebook/ContactActions.h"
#include "phonebook/PhoneDirectory.h"
#include "phonebook/SearchScreen.h"
#include "phonebook/ZipPlus4.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Pause.h"
#include "platform/RtError.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/windows/WindowInUse.h"
#include "platform/db/DbError.h"
#include "reports/frmReports.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace rolvek {

namespace {

constexpr ToolbarItemMask EditorToolbar = ToolbarItem::New | ToolbarItem::Modify | ToolbarItem::Save |
                                          ToolbarItem::Cancel | ToolbarItem::Delete | ToolbarItem::Print |
                                          ToolbarItem::Navigation | ToolbarItem::Search | ToolbarItem::Return;
// The data engine rejects a criterion as malformed.
constexpr int MalformedCriterion = 3077;

// How a Contacts column travels between the table and its control.
enum class Kind {
    Text,  // text as stored, the empty text for an empty field
    Phone, // as Text; a change flags the phone directory for a rebuild
    Stamp, // the date of the last save, shown as stored and written as today
    Date,  // "MM/DD/YYYY", Null when the field holds no date
    Check, // Yes/No
    Combo, // the item data of the chosen category, Null for none
};

struct Field
{
    const char* control;
    const char* column;
    Kind kind;
    const char* hint; // the status text its focus writes
};

// In the order a contact is shown; the office frame takes the name after LastName.
constexpr Field Fields[] = {
    {"txtSalutation", "Salutation", Kind::Text, "Please enter the Salutation (eg,Mr., Mrs., Ms.)"},
    {"txtDateOfLastUpdate", "DateOfLastUpdate", Kind::Stamp, "Date Records last updated"},
    {"chkInactive", "IsInactive", Kind::Check, "Entry is Inactive"},
    {"txtFirstName", "FirstName", Kind::Text, "Please enter the First Name"},
    {"txtMiddleName", "MiddleName", Kind::Text, "Please enter the Middle Name"},
    {"txtLastName", "LastName", Kind::Text, "Please enter the Last Name"},
    {"txtHomeAreaCode", "HomeAreaCode", Kind::Text, "Please enter the Home Phone Area Code"},
    {"txtHomePhone", "HomePhone", Kind::Phone, "Please enter the Home Phone Number"},
    {"txtPagerAreaCode", "PagerAreaCode", Kind::Text, "Please enter the Pager Area Code"},
    {"txtPagerNumber", "PagerPhone", Kind::Phone, "Please enter the Pager Number"},
    {"txtCarAreaCode", "CarPhoneAreaCode", Kind::Text, "Please enter the Mobile Phone Area Code"},
    {"txtCarPhone", "CarPhone", Kind::Phone, "Please enter the Moble Phone Number"},
    {"txtVoiceAreaCode", "VoiceMailAreaCode", Kind::Text, "Please enter the Voice Mail Area Code"},
    {"txtVoiceNumber", "VoiceMail", Kind::Phone, "Please enter the Voice Mail Number"},
    {"txtWorkAreaCode", "WorkAreaCode", Kind::Text, "Please enter the Work Phone Area Code"},
    {"txtWorkPhone", "WorkPhone", Kind::Phone, "Please enter the Work Phone Number"},
    {"txtWorkExtension", "WorkExtension", Kind::Text, "Please enter the Work Phone Extension"},
    {"txtStreet", "Street", Kind::Text, "Please enter the Street Address"},
    {"txtCity", "City", Kind::Text, "Please enter the City"},
    {"txtState", "State", Kind::Text, "Please enter the State"},
    {"txtZip", "Zip", Kind::Text, "Please enter the ZIP +4"},
    {"txtHomeEmail", "EMailAddress", Kind::Text, "Please enter the Home Email Address"},
    {"txtSpouse", "Spouse", Kind::Text, "Please enter the Spouse's Name"},
    {"txtFamily", "Family", Kind::Text, "Please enter the Family Members (or 'Family')"},
    {"txtBirthDate", "BirthDate", Kind::Date, "Please enter the Birth date"},
    {"cboCodes", "Codes", Kind::Combo, "Please select a Special Code"},
    {"txtCompanyName", "CompanyName", Kind::Text, "Please enter the Company Name"},
    {"txtCompanyAddr1", "CompanyAddr1", Kind::Text, "Please enter the Company Address Line 1"},
    {"txtCompanyAddr2", "CompanyAddr2", Kind::Text, "Please enter the Company Address Line 2"},
    {"txtCompanyCity", "CompanyCity", Kind::Text, "Please enter the Company City"},
    {"txtCompanyState", "CompanyState", Kind::Text, "Please enter the Company State"},
    {"txtCompanyZip", "CompanyZip", Kind::Text, "Please enter the Company ZIP +4"},
    {"txtCompanyTitle", "Title", Kind::Text, "Please enter the Position at Company"},
    {"txtFAXAreaCode", "FAXAreaCode", Kind::Text, "Please enter the FAX Number Area Code"},
    {"txtFAXNumber", "FAXNumber", Kind::Phone, "Please enter the FAX Number"},
    {"txtFAXExtension", "FAXExtension", Kind::Text, "Please enter the FAX Number Extension"},
    {"txtWorkEmail", "EMailWork", Kind::Text, "Please enter the Work Email Address"},
};

const QString CodesSql = QStringLiteral("SELECT Code, Description FROM Codes ORDER BY Description");

bool isEditing(short mode)
{
    return mode == RecordMode::Modify || mode == RecordMode::Add;
}

} // namespace

frmPersonal::frmPersonal(QWidget* mainWindow) : m_ui(std::make_unique<Ui::frmPersonal>()), m_mainWindow(mainWindow)
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame);
    m_ui->mnuD1->setSeparator(true);
    m_ui->mnuD2->setSeparator(true);
    m_ui->mnuD30->setSeparator(true);
    m_ui->mnuD31->setSeparator(true);
    placeControls();
    connectFieldHandlers();
    ConnectContactActions(
        this, [this] { return contactFields(); }, mainWindow);
    connect(m_ui->SSTab1, &QTabWidget::currentChanged, this, &frmPersonal::SSTab1_Click);
    // At the opening, and again as the user comes back from another window of the program (the
    // search dialog, the addressing window, the report window); a box is no leaving.
    onInUseAgain(this, [this] { Form_Activate(); });
    connect(m_ui->mnuContents, &QAction::triggered, this, [] { rtnHelpContents(QString()); });
    connect(m_ui->mnuWeb1, &QAction::triggered, this, [this] { ShellOpenFile(settings().Web1URL, this); });
    connect(m_ui->mnuWeb2, &QAction::triggered, this, [this] { ShellOpenFile(settings().Web2URL, this); });
}

// The list of every contact goes with the window: the next opening reads it anew.
frmPersonal::~frmPersonal()
{
    sharedRecordsets().ContactsRecordset = Recordset();
}

frmPersonal* frmPersonal::open(QWidget* mainWindow)
{
    QPointer<frmPersonal>& slot = formSlot<frmPersonal>();
    if (!slot) {
        const WindowLoadScope loading;
        slot = new frmPersonal(mainWindow);
        slot->setAttribute(Qt::WA_DeleteOnClose);
        slot->Form_Load();
    }
    if (!slot)
        return slot;
    ShowForm(slot);
    if (PhoneDirectoryRebuildPending())
        UpdatePhoneDirectory();
    // The first contact shows at once; the rest of the list is read beside the window once it is
    // up, so keys typed meanwhile wait for nothing. A failure there comes back on the move that needs it.
    QTimer::singleShot(0, slot, [] { sharedRecordsets().ContactsRecordset.readRestAside(); });
    return slot;
}

// Places in twips: left, top, width, height (on the window's body, a tab page or a frame).
void frmPersonal::placeControls()
{
    rolvek::placeControls(this, {
                                    {"SSTab1", 0, 810, 9495, 4575},
                                    {"fraHome", 120, 120, 7455, 3975},
                                    {"lblHome_0", 120, 240, 1935, 255},
                                    {"txtSalutation", 2160, 240, 1455, 285},
                                    {"lblHome_1", 3675, 240, 1020, 255},
                                    {"txtDateOfLastUpdate", 4800, 240, 975, 285},
                                    {"lblHome_2", 5835, 240, 1140, 255},
                                    {"chkInactive", 7080, 240, 255, 255},
                                    {"lblHome_3", 120, 600, 1935, 255},
                                    {"txtFirstName", 2160, 600, 1695, 285},
                                    {"txtMiddleName", 3960, 600, 1215, 285},
                                    {"txtLastName", 5280, 600, 2055, 285},
                                    {"lblHome_4", 120, 960, 1935, 255},
                                    {"txtStreet", 2160, 960, 5175, 285},
                                    {"lblHome_5", 120, 1320, 1935, 255},
                                    {"txtCity", 2160, 1320, 3615, 285},
                                    {"txtState", 5880, 1320, 375, 285},
                                    {"txtZip", 6360, 1320, 975, 285},
                                    {"lblHome_6", 120, 1680, 1935, 255},
                                    {"txtHomeEmail", 2160, 1680, 5175, 285},
                                    {"lblHome_7", 120, 2040, 1935, 255},
                                    {"cboCodes", 2160, 2040, 5175, 315},
                                    {"lblHome_8", 120, 2400, 1935, 255},
                                    {"txtHomeAreaCode", 2160, 2400, 375, 285},
                                    {"txtHomePhone", 2640, 2400, 855, 285},
                                    {"lblHome_9", 3555, 2400, 1620, 255},
                                    {"txtSpouse", 5280, 2400, 2055, 285},
                                    {"lblHome_10", 120, 2760, 1935, 255},
                                    {"txtPagerAreaCode", 2160, 2760, 375, 285},
                                    {"txtPagerNumber", 2640, 2760, 855, 285},
                                    {"lblHome_11", 3555, 2760, 1620, 255},
                                    {"txtFamily", 5280, 2760, 2055, 285},
                                    {"lblHome_12", 120, 3120, 1935, 255},
                                    {"txtCarAreaCode", 2160, 3120, 375, 285},
                                    {"txtCarPhone", 2640, 3120, 855, 285},
                                    {"lblHome_13", 3555, 3120, 1620, 255},
                                    {"txtBirthDate", 5280, 3120, 1095, 285},
                                    {"lblHome_14", 120, 3480, 1935, 255},
                                    {"txtVoiceAreaCode", 2160, 3480, 375, 285},
                                    {"txtVoiceNumber", 2640, 3480, 855, 285},
                                    {"cmdAddress_0", 7800, 120, 1335, 975},
                                    {"cmdCopy_0", 7800, 1080, 1335, 975},
                                    {"cmdDial_0", 7800, 2040, 1335, 975},
                                    {"cmdDial_2", 7800, 3000, 1335, 975},
                                    {"fraWork", 120, 120, 7455, 3975},
                                    {"lblWork_0", 120, 480, 1935, 255},
                                    {"txtCompanyTitle", 2160, 480, 4215, 285},
                                    {"lblWork_1", 120, 840, 1935, 255},
                                    {"txtCompanyName", 2160, 840, 4215, 285},
                                    {"lblWork_2", 120, 1200, 1935, 255},
                                    {"txtCompanyAddr1", 2160, 1200, 4215, 285},
                                    {"txtCompanyAddr2", 2160, 1560, 4215, 285},
                                    {"lblWork_3", 120, 1920, 1935, 255},
                                    {"txtCompanyCity", 2160, 1920, 2655, 285},
                                    {"txtCompanyState", 4920, 1920, 375, 285},
                                    {"txtCompanyZip", 5400, 1920, 975, 285},
                                    {"lblWork_4", 120, 2280, 1935, 255},
                                    {"txtWorkAreaCode", 2160, 2280, 375, 285},
                                    {"txtWorkPhone", 2640, 2280, 855, 285},
                                    {"lblWork_5", 3555, 2280, 660, 255},
                                    {"txtWorkExtension", 4320, 2280, 855, 285},
                                    {"lblWork_6", 120, 2640, 1935, 255},
                                    {"txtFAXAreaCode", 2160, 2640, 375, 285},
                                    {"txtFAXNumber", 2640, 2640, 855, 285},
                                    {"lblWork_7", 3555, 2640, 660, 255},
                                    {"txtFAXExtension", 4320, 2640, 855, 285},
                                    {"lblWork_8", 120, 3000, 1935, 255},
                                    {"txtWorkEmail", 2160, 3000, 4215, 285},
                                    {"cmdAddress_1", 7800, 120, 1335, 975},
                                    {"cmdCopy_1", 7800, 1080, 1335, 975},
                                    {"cmdDial_1", 7800, 2040, 1335, 975},
                                });
    QPalette blue = m_ui->fraHome->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    m_ui->fraHome->setPalette(blue);
    m_ui->fraWork->setPalette(blue);
    for (QGroupBox* frame : {m_ui->fraHome, m_ui->fraWork})
        keepClearOfCaption(frame);
}

// ---- Opening and activation ----

void frmPersonal::Form_Load()
{
    Trap(objectName() + ":Form_Load", [this] {
        SetWaitCursor();
        LoadDataWindow("Kestrove Maintenance", m_mainWindow, EditorToolbar, 1);
        FindCriteria = runState().LastFindCriteria;
        LoadComboBox(m_ui->cboCodes, CodesSql, "Code", "Description", "<none>");
        // The Office slot is counted when its tab is first shown; nothing of an earlier opening stays.
        setMode(1, RecordMode::Browse);
        state().RecPos[1] = state().RecCount[1] = 0;
        LoadFields();
        SetStatusBar(m_mainWindow, QString());
        SetStatusBar(this, "Select 'New', 'Modify' or 'Reports' from Toolbar");
        SetDefaultCursor();
        if (m_mainWindow)
            m_mainWindow->hide();
        SetStatusBar(this, QString());
    });
}

void frmPersonal::LoadFields()
{
    Trap(objectName() + ":LoadFields", [this] {
        Recordset& contacts = sharedRecordsets().ContactsRecordset;
        contacts = Recordset();
        contacts.Open(CleanSQL("SELECT * FROM Contacts" + nameOrder()), DataConn, CursorType::Keyset,
                      LockType::Optimistic);
        if (Ignoring({Err::NoCurrentRecord}, [&] { contacts.MoveFirst(); }) != 0)
            setMode(CurrentTab, RecordMode::Empty); // an empty table
        DataControl(this, RecordAction::Open, contacts, CurrentTab);
        DisplayFields(CurrentTab);
    });
}

void frmPersonal::Form_Activate()
{
    if (mode(CurrentTab) == RecordMode::Browse)
        m_ui->txtSalutation->setFocus();
    m_ui->SSTab1->setCurrentIndex(0);
}

// ---- Tabs ----

void frmPersonal::SSTab1_Click(int index)
{
    const int previousTab = m_previousTab;
    m_previousTab = index;
    if (state().DataChanged || m_ui->mnuCancel->isEnabled()) {
        for (int tab : {0, 1}) {
            if (!isEditing(mode(tab)))
                continue;
            if (tab == index)
                return;
            QApplication::beep();
            m_ui->SSTab1->setCurrentIndex(previousTab);
            return;
        }
    }
    CurrentTab = index;
    // Each tab keeps counters of its own, counted when it is shown, so either tab can navigate.
    recount(CurrentTab);
    DisplayFields(CurrentTab);
    if (QAction* newRecord = ToolbarButton(this, "new")) {
        if (QWidget* button = m_ui->Toolbar1->widgetForAction(newRecord))
            button->setEnabled(CurrentTab == 0 && newRecord->isEnabled());
    }
}

// ---- Commands ----

ToolbarCommands frmPersonal::toolbarCommands()
{
    ToolbarCommands commands = DataWindow::toolbarCommands();
    commands.insert("print", [] { ShowReportMenu("frmPersonal"); });
    return commands;
}

Recordset& frmPersonal::records(int)
{
    return sharedRecordsets().ContactsRecordset; // both tabs show the one browse set
}

QWidget* frmPersonal::firstField(int)
{
    return m_ui->txtSalutation; // on either tab
}

void frmPersonal::recount(int slot)
{
    try {
        const Recordset& contacts = records(slot);
        state().RecCount[slot] = contacts.isOpen() ? contacts.RecordCount() : 0;
        state().RecPos[slot] = hasCurrentRow(slot) ? contacts.AbsolutePosition() : 0;
    } catch (const RtError&) {
        // a set without counts keeps the counted ones
    }
}

void frmPersonal::mnuNew_Click()
{
    try {
        DataWindow::mnuNew_Click();
    } catch (const RtError&) {
        // the command ends quietly at the failing step
    }
}

void frmPersonal::mnuModify_Click()
{
    Trap(objectName() + ":mnuModify", [this] { DataWindow::mnuModify_Click(); });
}

void frmPersonal::mnuDelete_Click()
{
    Trap(objectName() + ":cmdDelete_click", [this] { DataWindow::mnuDelete_Click(); });
}

void frmPersonal::mnuSave_Click()
{
    if (ValidFields(this, CurrentTab) && birthDateReads())
        UpdateFields();
}

// Text that reads as no date is refused rather than stored as an empty birth date; it is edited on
// the Home tab only, so another tab's save stores it as the Home tab shows it.
bool frmPersonal::birthDateReads()
{
    const QString typed = m_ui->txtBirthDate->text();
    if (CurrentTab != 0 || typed.trimmed().isEmpty() || !FormatDateMDY(typed).isNull())
        return true;
    MsgBox("Invalid Birth Date\nPlease enter the date as MM/DD/YYYY", vbOKOnly | vbExclamation);
    m_ui->txtBirthDate->setFocus();
    return false;
}

// Save on the Home tab has refused a text that is no date; from the Office tab, where the field is
// locked, such a text is the one stored and is written back as it is rather than emptied.
QVariant frmPersonal::birthDateToStore() const
{
    const QString typed = m_ui->txtBirthDate->text();
    const QVariant date = FormatDateMDY(typed);
    if (!date.isNull() || typed.trimmed().isEmpty())
        return date;
    return typed;
}

void frmPersonal::recordDeleted(int)
{
    recount(0);
    recount(1);
}

void frmPersonal::RecordData(short action)
{
    SetDefaultCursor();
    Trap(objectName() + ": RecordData", [this, action] { DataWindow::RecordData(action); });
}

// ---- Search ----

void frmPersonal::FindRecords()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    Trap(objectName() + ":FindRecords", [this] {
        const SearchRequest request =
            SearchScreen::ask({"Search for Last Name", "Search for Company Name", "Search for Phone Number"});
        SetWaitCursor();
        SetStatusBar(this, "Searching...");
        DoEvents();
        const auto search = [this, &request] {
            if (!request.argument.isEmpty())
                searchContacts(request.argument, request.option);
        };
        if (Ignoring({MalformedCriterion}, search) != 0) {
            SetDefaultCursor();
            return; // a criterion the engine rejects ends the search quietly
        }
        DisplayFields(CurrentTab);
        SetDefaultCursor();
        SetStatusBar(this, QString());
    });
}

void frmPersonal::searchContacts(const QString& text, short option)
{
    const Criterion before = FindCriteria;
    // Where the search began, to come back to when it finds nothing.
    if (hasCurrentRow(CurrentTab))
        state().RecBookmark[CurrentTab] = records(CurrentTab).Bookmark();
    const bool criterion =
        option == 2 ? criterionForPhone(text) : criterionForName(option == 0 ? "LastName" : "CompanyName", text);
    if (!criterion)
        return;
    const bool anyMatch = !(FindCriteria.op == CompareOp::In && FindCriteria.value.toList().isEmpty());
    // A name search is Find Next's criterion from now on, found or not; a number that no contact
    // has names no contact for Find Next to go on to, so the search before it stays.
    if (!anyMatch && option == 2)
        FindCriteria = before;
    runState().LastFindCriteria = FindCriteria;
    if (anyMatch)
        findFromTop();
    if (!anyMatch || !hasCurrentRow(CurrentTab))
        tellNothingFound(text);
}

void frmPersonal::FindNext()
{
    // The matches may be gone since the search (deleted, renamed): the contact shown then stays.
    Recordset& contacts = records(CurrentTab);
    const QVariant shown = hasCurrentRow(CurrentTab) ? contacts.Bookmark() : QVariant();
    FindDataRecord(contacts, FindCriteria, true);
    if (!hasCurrentRow(CurrentTab) && shown.isValid())
        Ignoring({Err::ArgumentOutOfRange}, [&] { contacts.setBookmark(shown); });
    DisplayFields(CurrentTab, true);
}

// The contacts whose column holds the text anywhere, the user's "*" standing for any text and
// every other character, "%" and "_" among them, for itself; names compare without regard to case
// or accents. Find and Find Next match it on the contacts as they are then, so a contact renamed
// into or out of the match since the search is found or left out.
bool frmPersonal::criterionForName(const QString& column, const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == '*') {
            escaped += settings().WildcardAny.isEmpty() ? QString("%") : settings().WildcardAny;
            continue;
        }
        if (c == '%' || c == '_' || c == '!')
            escaped += '!';
        escaped += c;
    }
    FindCriteria = Criterion{column, CompareOp::NameLike, "%" + escaped + "%"};
    return true;
}

bool frmPersonal::criterionForPhone(const QString& text)
{
    QString digits = text;
    digits.remove(' ').remove('(').remove(')');
    QString area;
    if (digits.size() == 11)
        area = digits.left(3);
    else if (digits.size() != 8) {
        MsgBox("Invalid Phone Number entered.  Must be in the form 'AAA NNN-NNNN' where 'AAA' is the Area Code "
               "(if used) and 'NNN-NNNN' is the 7-digit phone number.",
               vbOKOnly | vbExclamation | NoBeep);
        return false;
    }
    const QString number = digits.right(8);
    const QList<std::pair<const char*, const char*>> kinds = {
        {"HomeAreaCode", "HomePhone"},   {"WorkAreaCode", "WorkPhone"},    {"FAXAreaCode", "FAXNumber"},
        {"PagerAreaCode", "PagerPhone"}, {"CarPhoneAreaCode", "CarPhone"}, {"VoiceMailAreaCode", "VoiceMail"}};
    QStringList conditions;
    QVariantList params;
    for (const auto& [areaColumn, numberColumn] : kinds) {
        if (area.isEmpty()) {
            conditions << QString("%1 = ?").arg(numberColumn);
            params << number;
        } else {
            conditions << QString("(%1 = ? AND %2 = ?)").arg(areaColumn, numberColumn);
            params << area << number;
        }
    }
    Recordset ids = DataConn.OpenRecordset(CleanSQL("SELECT ID FROM Contacts WHERE " + conditions.join(" OR ")),
                                           CursorType::ForwardOnly, LockType::ReadOnly, params);
    QVariantList first;
    if (!ids.atEOF())
        first << ids.field("ID");
    // Several contacts with the number: the first the query returns is the one found.
    FindCriteria = Criterion{"ID", CompareOp::In, first};
    return true;
}

void frmPersonal::findFromTop()
{
    // An empty set has no match.
    Ignoring({Err::NoCurrentRecord},
             [this] { records(CurrentTab).Find(FindCriteria, 0, SearchDirection::Forward, FindStart::First); });
}

void frmPersonal::tellNothingFound(const QString& text)
{
    // The text as the user's wildcard reads.
    QString shown = text;
    shown.replace('*', settings().WildcardAny.isEmpty() ? QString("%") : settings().WildcardAny);
    SetDefaultCursor();
    MsgBox("No information found for '" + shown + "'\nBe sure the correct key and search function were specified",
           vbOKOnly | vbExclamation);
    try {
        if (state().RecBookmark[CurrentTab].isValid())
            records(CurrentTab).setBookmark(state().RecBookmark[CurrentTab]);
    } catch (const RtError&) {
        // the contact shown before is gone: the set stays where the search left it
    }
}

void frmPersonal::mnuReturn_Click()
{
    // The editor holds no file open, and the run log stays open so the run's entries are kept.
    DataWindow::mnuReturn_Click();
    if (returned() && m_mainWindow)
        m_mainWindow->show();
}

// ---- Display and save ----

void frmPersonal::blankFields(int)
{
    ClearFormFields(this, 0);
    ClearFormFields(this, 1);
    // Every data control, so that no contact's text is carried into the next one.
    for (const Field& f : Fields) {
        if (auto* line = findChild<QLineEdit*>(f.control))
            line->clear();
        else if (auto* check = findChild<QCheckBox*>(f.control))
            check->setChecked(false);
        else if (auto* combo = findChild<QComboBox*>(f.control))
            combo->setCurrentIndex(-1);
    }
}

void frmPersonal::showRecord(int tab)
{
    blankFields(tab);
    showChangedFields(tab);
}

// Each field, and the office frame's caption, is set only where it shows something else than the
// contact holds.
void frmPersonal::showChangedFields(int tab)
{
    const Recordset& rs = records(tab);
    for (const Field& f : Fields) {
        const QString column = f.column;
        switch (f.kind) {
        case Kind::Check: {
            const bool ticked = !rs.isNull(column) && rs.fieldBool(column);
            if (m_ui->chkInactive->isChecked() != ticked)
                m_ui->chkInactive->setChecked(ticked);
            break;
        }
        case Kind::Combo: {
            const QVariant code = rs.field(column);
            const QVariant shown = GetComboValue(m_ui->cboCodes);
            if (code.isNull() != shown.isNull() || code.toString() != shown.toString())
                SetComboElement(m_ui->cboCodes, code, 0);
            break;
        }
        default: {
            // A text longer than its box shows from its start.
            auto* line = findChild<QLineEdit*>(f.control);
            const QString text = rs.fieldTextOr(column);
            if (line->text() != text) {
                line->setText(text);
                line->setCursorPosition(0);
            }
            break;
        }
        }
        if (column == "LastName") {
            const QString caption = m_ui->txtFirstName->text() + " " + m_ui->txtLastName->text();
            if (m_ui->fraWork->title() != caption)
                m_ui->fraWork->setTitle(caption);
        }
    }
}

// A saved contact shows what was typed: only what the save changed is refreshed.
void frmPersonal::showSavedRecord(int tab)
{
    refreshSavedRecord(tab);
}

void frmPersonal::writeRecord(int tab)
{
    Recordset& rs = records(tab);
    for (const Field& f : Fields) {
        const QString column = f.column;
        switch (f.kind) {
        case Kind::Stamp:
            rs.setField(column, QDate::currentDate().toString("MM/dd/yyyy"));
            break;
        case Kind::Check:
            rs.setField(column, IsChecked(m_ui->chkInactive) ? -1 : 0);
            break;
        case Kind::Date:
            rs.setField(column, birthDateToStore());
            break;
        case Kind::Combo:
            rs.setField(column, GetComboValue(m_ui->cboCodes));
            break;
        default:
            rs.setField(column, findChild<QLineEdit*>(f.control)->text());
            break;
        }
    }
}

bool frmPersonal::explainUpdateError(const RtError& error)
{
    if (!isDuplicateKey(error))
        return DataWindow::explainUpdateError(error);
    showDuplicateName();
    return true;
}

void frmPersonal::showDuplicateName()
{
    MsgBox("A record for '" + m_ui->txtFirstName->text() + " " + m_ui->txtLastName->text() +
               "' already exists in the database.\nPlease change the user name, or edit the existing record.\n"
               "Add Contact Process terminated.",
           vbOKOnly | vbExclamation | NoBeep);
}

void frmPersonal::recordSaved(int tab, bool added)
{
    if ((runState().PhoneChanged && settings().rebuildsPhoneDirectory()) || PhoneDirectoryRebuildPending())
        UpdatePhoneDirectory();
    if (added) {
        state().RecBookmark[tab] = records(tab).Bookmark();
        recount(0);
        recount(1);
    }
}

// ---- Fields ----

void frmPersonal::connectFieldHandlers()
{
    for (const Field& f : Fields) {
        QWidget* w = findChild<QWidget*>(f.control);
        w->installEventFilter(this);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (f.kind == Kind::Stamp)
                continue; // shown only: no change or key handler
            installEnterToTab(line);
            // The framework marks every field's change; a phone number's also flags the directory.
            if (f.kind == Kind::Phone)
                connect(line, &QLineEdit::textChanged, this, &frmPersonal::markPhoneChanged);
        }
    }
    installComboKeyPress(m_ui->cboCodes);
}

void frmPersonal::markPhoneChanged()
{
    if (isVisible() && isEditing(mode(CurrentTab)))
        runState().PhoneChanged = true;
}

ContactFields frmPersonal::contactFields() const
{
    const Ui::frmPersonal& ui = *m_ui;
    return {
        .salutation = ui.txtSalutation->text(),
        .firstName = ui.txtFirstName->text(),
        .lastName = ui.txtLastName->text(),
        .street = ui.txtStreet->text(),
        .city = ui.txtCity->text(),
        .state = ui.txtState->text(),
        .zip = ui.txtZip->text(),
        .homeAreaCode = ui.txtHomeAreaCode->text(),
        .homePhone = ui.txtHomePhone->text(),
        .carAreaCode = ui.txtCarAreaCode->text(),
        .carPhone = ui.txtCarPhone->text(),
        .companyName = ui.txtCompanyName->text(),
        .companyAddr1 = ui.txtCompanyAddr1->text(),
        .companyAddr2 = ui.txtCompanyAddr2->text(),
        .companyCity = ui.txtCompanyCity->text(),
        .companyState = ui.txtCompanyState->text(),
        .companyZip = ui.txtCompanyZip->text(),
        .workAreaCode = ui.txtWorkAreaCode->text(),
        .workPhone = ui.txtWorkPhone->text(),
    };
}

frmPersonal::RunState& frmPersonal::runState()
{
    static RunState state;
    return state;
}

bool frmPersonal::eventFilter(QObject* watched, QEvent* event)
{
    const QString name = watched->objectName();
    switch (event->type()) {
    case QEvent::FocusIn:
        for (const Field& f : Fields) {
            if (name == f.control)
                SetStatusBar(this, f.hint);
        }
        break;
    case QEvent::FocusOut:
        // Leaving the field is moving to another control; a message box or another window taking
        // the activation is not, and the text stays as typed for the user to correct.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
            break;
        if (watched == m_ui->txtState || watched == m_ui->txtCompanyState)
            upperCaseState(static_cast<QLineEdit*>(watched));
        else if (watched == m_ui->txtBirthDate)
            formatBirthDate();
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == m_ui->txtZip) {
            txtZip_DblClick();
            return true;
        }
        if (watched == m_ui->txtCompanyZip) {
            txtCompanyZip_DblClick();
            return true;
        }
        break;
    default:
        break;
    }
    return DataWindow::eventFilter(watched, event);
}

void frmPersonal::upperCaseState(QLineEdit* state)
{
    state->setText(state->text().toUpper());
}

// Text that reads as no date stays as typed, for Save to refuse it with the invalid-date message;
// emptying it here would store an empty birth date over the one kept.
void frmPersonal::formatBirthDate()
{
    const QVariant date = FormatDateMDY(m_ui->txtBirthDate->text());
    if (!date.isNull())
        m_ui->txtBirthDate->setText(date.toString());
}

void frmPersonal::txtZip_DblClick()
{
    lookUpZip(m_ui->txtZip, m_ui->txtStreet->text(), m_ui->txtCity->text(), m_ui->txtState->text());
}

void frmPersonal::txtCompanyZip_DblClick()
{
    // A first office line that begins with a house number is the street; otherwise it names the
    // building and the second line is the street.
    const QString first = m_ui->txtCompanyAddr1->text();
    const QString second = m_ui->txtCompanyAddr2->text();
    const bool numbered = !first.isEmpty() && first[0] >= '1' && first[0] <= '9';
    lookUpZip(m_ui->txtCompanyZip, numbered ? first + " " + second : second, m_ui->txtCompanyCity->text(),
              m_ui->txtCompanyState->text());
}

void frmPersonal::lookUpZip(QLineEdit* zip, const QString& street, const QString& city, const QString& state)
{
    if (zip->text().size() > 5) {
        QApplication::beep();
        return;
    }
    const QString code = GetZipPlus4(street, city, state);
    if (code.isEmpty() || !isEditing(mode(CurrentTab)))
        return;
    const int answer = MsgBox("Do you want to update the zipcode to '" + code + "'", vbYesNo | vbQuestion);
    if (answer == vbYes)
        zip->setText(code);
}

} // namespace rolvek
