/*
 * Edits the stored envelope definitions one row at a time: loading opens the Envelopes rows into a
 * shared recordset, and Display_Envelopes shows the current row with the fields locked. The record
 * mode steers the rest: adding or modifying unlocks the fields and lets a change of size recompute
 * the print positions, while browsing leaves them as stored. Saving checks the typed text against
 * the printable area before the row is updated, and a fault leaves the user in the fields. Saving,
 * deleting and cancelling work on the same recordset and per-slot state, so count, position and
 * bookmark have to be kept in step with it.
 */
#include "envelopes/frmEnvelope.h"
#include "ui_frmEnvelope.h"

#include "common/Trap.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/EnvelopeTestSheet.h"
#include "envelopes/PrintRoutines.h"
#include "framework/FieldStates.h"
#include "framework/FieldValidation.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/RecordDialogs.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/windows/Twips.h"
#include "platform/VbConvert.h"
#include "platform/windows/WindowFrame.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QStyle>

#include <functional>

namespace rolvek {

namespace {

// The window edits a single recordset, so its mode, bookmark, count and position all sit at this
// one index of the per-slot state.
constexpr short Slot = 0;
constexpr ToolbarItemMask EnvelopeToolbar = ToolbarItem::New | ToolbarItem::Modify | ToolbarItem::Save |
                                            ToolbarItem::Cancel | ToolbarItem::Delete | ToolbarItem::Print |
                                            ToolbarItem::Navigation | ToolbarItem::Return;
constexpr int HelpContextEnvelopes = 1300;
const QString AreaTitle = QStringLiteral("Dialer Program");
// Taken as settled by explainUpdateError, which then shows no message.
constexpr int InvalidPropertyArrayIndex = 381;
// Ignored by mnuCancel_Click: when the row left by New can't be returned to, the recordset stays
// where it is.
constexpr int InvalidBookmark = 3159;

// The frames' tops in the design count the toolbar, which the window keeps above its body.
constexpr int ToolbarTwips = 630;

// The focus hint of each field.
const QHash<QString, QString>& fieldHints()
{
    // Each key must be the object name of a child widget, because installHints uses what it finds
    // under that name at once. eventFilter looks hints up by the same name.
    static const QHash<QString, QString> hints{
        {"txtNewEnvelopeName", "Select an Existing Envelope Description"},
        {"txtEnvHgt", "Enter the Height of the Envelope in inches"},
        {"txtEnvWid", "Enter the Width of the Envelope in inches"},
        {"chkAutoCalc", "Automatically calculate Column & Line Information if checked"},
        {"txtColRet", "Enter the Column Location for the Return Address (1-105)"},
        {"txtRowRet", "Enter the Line Number for the Return Address (1-80)"},
        {"txtColAdd", "Enter the Column Location for the To Address (1-105)"},
        {"txtRowAdd", "Enter the Line Number for the To Address (1-80)"},
        {"txtColBar", "Enter the Column Location for the PostNet Bar Code (1-105)"},
        {"txtRowBar", "Enter the Line Number for the PostNet Bar Code (1-80)"},
        {"txtColFIM", "Enter the Column Location for the Postal FIM Code (1-105)"},
        {"txtRowFIM", "Enter the Line Number for the Postal FIM Code (1-80)"},
    };
    return hints;
}

// The numeric columns in the order the editor reads and writes them, with their fields.
struct NumberColumn
{
    // The column's name in the Envelopes table, used for both reading and writing.
    const char* column;
    // A pointer to a member of the form, not to a widget, so the table can be a constant built
    // before any window exists.
    QLineEdit* Ui::frmEnvelope::*field;
};
// showRecord and writeRecord both walk this table, so a column added here is shown and stored
// without further code. Rows come before columns here, the reverse of the order in entry().
const NumberColumn NumberColumns[] = {
    {"Height", &Ui::frmEnvelope::txtEnvHgt},     {"Width", &Ui::frmEnvelope::txtEnvWid},
    {"RAddrRow", &Ui::frmEnvelope::txtRowRet},   {"RAddrCol", &Ui::frmEnvelope::txtColRet},
    {"AddrRow", &Ui::frmEnvelope::txtRowAdd},    {"AddrCol", &Ui::frmEnvelope::txtColAdd},
    {"BarCodeRow", &Ui::frmEnvelope::txtRowBar}, {"BarCodeCol", &Ui::frmEnvelope::txtColBar},
    {"FIMCodeRow", &Ui::frmEnvelope::txtRowFIM}, {"FIMCodeCol", &Ui::frmEnvelope::txtColFIM},
};

// A stored number as the field shows it: its plain decimal text.
QString storedText(const QVariant& value)
{
    // Null gives an empty text rather than "0", which keeps a position never stored apart from a
    // stored zero.
    if (value.isNull())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The shortest precision gives the fewest digits that read back as the same number, so 21.875
    // isn't rounded and 9.5 gains no trailing zeros. A value that doesn't convert to a number is
    // shown as its own text.
    return ok ? plainNumber(number, QLocale::FloatingPointShortest) : value.toString();
}

void setColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    // Works on a copy, since palette() returns a read-only reference; the other roles keep their
    // colours.
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

// The order matters: setupUi creates the widgets that the later steps use, and Form_Load comes
// last because it fills the fields and needs the handlers and hints in place. Overridden methods
// reached while loading are this class's own, as its constructor body is already running.
frmEnvelope::frmEnvelope(QWidget* iconSource) : m_ui(std::make_unique<Ui::frmEnvelope>()), m_iconSource(iconSource)
{
    m_ui->setupUi(this);
    setObjectName("frmEnvelope");
    setWindowFrame(this, FixedFrame);
    setProperty("HelpContextID", HelpContextEnvelopes);
    m_ui->mnuD30->setSeparator(true);
    placeControls();
    connectHandlers();
    installHints();
    Form_Load();
}

frmEnvelope::~frmEnvelope()
{
    // Deleting a shown window hides it in QWidget's destructor, after this one: a size field losing
    // the focus then must not call back into the part already gone.
    for (QLineEdit* field : {m_ui->txtEnvHgt, m_ui->txtEnvWid})
        disconnect(field, nullptr, this, nullptr);
}

// Null when no window is loaded.
frmEnvelope* frmEnvelope::loaded()
{
    return formSlot<frmEnvelope>();
}

frmEnvelope* frmEnvelope::showModeless(QWidget* iconSource)
{
    // The slot is a QPointer, which becomes null by itself when the window is deleted on closing,
    // so the next call builds a new window instead of using a dead one.
    QPointer<frmEnvelope>& slot = formSlot<frmEnvelope>();
    // A window already loaded is shown again as it is; the icon source passed in is then not used.
    if (!slot) {
        slot = new frmEnvelope(iconSource);
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    ShowForm(slot);
    return slot;
}

void frmEnvelope::showModal(QWidget* iconSource)
{
    // A window already open is reused. A new one goes into the slot before it is shown, so
    // loaded() can find it while it is up.
    frmEnvelope* form = loaded();
    if (!form) {
        form = new frmEnvelope(iconSource);
        form->setAttribute(Qt::WA_DeleteOnClose);
        formSlot<frmEnvelope>() = form;
    }
    // Its Return unloads it: no longer loaded once the call returns, as its callers expect.
    if (ShowModal(form))
        formSlot<frmEnvelope>() = nullptr;
}

// Controls inside a frame are placed relative to that frame, so only the two frames take off the
// toolbar's height: fraEnvelope goes to 840 - 630 = 210 and fraLocations to 2400 - 630 = 1770. The
// qualified name calls the free function, which this method would otherwise hide.
void frmEnvelope::placeControls()
{
    // Places in twips inside their frame: left, top, width, height.
    rolvek::placeControls(this, {
                                    {"fraEnvelope", 120, 840 - ToolbarTwips, 5295, 1575},
                                    {"txtNewEnvelopeName", 240, 360, 2895, 285},
                                    {"chkAutoCalc", 240, 840, 4815, 255},
                                    {"lblHeight", 360, 1215, 1140, 255},
                                    {"txtEnvHgt", 1560, 1200, 720, 288},
                                    {"lblHeightUnit", 2340, 1215, 375, 255},
                                    {"lblWidth", 2760, 1215, 1140, 255},
                                    {"txtEnvWid", 3960, 1200, 720, 288},
                                    {"lblWidthUnit", 4740, 1215, 375, 255},
                                    {"fraLocations", 120, 2400 - ToolbarTwips, 5295, 2895},
                                    {"lblColumn", 2310, 360, 900, 255},
                                    {"lblLine", 3630, 360, 900, 255},
                                    {"lblRowRet", 360, 615, 1935, 255},
                                    {"txtColRet", 2400, 600, 720, 288},
                                    {"txtRowRet", 3720, 600, 720, 288},
                                    {"Image1", 4560, 564, 360, 360},
                                    {"lblRowAdd", 360, 975, 1935, 255},
                                    {"txtColAdd", 2400, 960, 720, 288},
                                    {"txtRowAdd", 3720, 960, 720, 288},
                                    {"Image2", 4560, 924, 360, 360},
                                    {"lblRowBar", 360, 1335, 1935, 255},
                                    {"txtColBar", 2400, 1320, 720, 288},
                                    {"txtRowBar", 3720, 1320, 720, 288},
                                    {"Image3", 4560, 1284, 360, 360},
                                    {"lblRowFIM", 360, 1695, 1935, 255},
                                    {"txtColFIM", 2400, 1680, 720, 288},
                                    {"txtRowFIM", 3720, 1680, 720, 288},
                                    {"Image4", 4560, 1644, 360, 360},
                                    {"lblNote", 120, 2160, 4935, 615},
                                });
    // Bold captions; the row and size labels plain, and the boxes too, so a position such as 21.875
    // shows whole.
    QFont plain = font();
    // Bold is set on the window and inherited by its children, so only the exceptions get a font
    // of their own. Setting the weight explicitly, even to not bold, is what stops them from
    // inheriting it.
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    setFont(bold);
    for (QWidget* w : findChildren<QLineEdit*>())
        w->setFont(plain);
    for (QLabel* label : {m_ui->lblHeight, m_ui->lblHeightUnit, m_ui->lblWidth, m_ui->lblWidthUnit, m_ui->lblRowRet,
                          m_ui->lblRowAdd, m_ui->lblRowBar, m_ui->lblRowFIM})
        label->setFont(plain);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->fraEnvelope), static_cast<QWidget*>(m_ui->fraLocations),
                       static_cast<QWidget*>(m_ui->chkAutoCalc)})
        setColour(w, QPalette::WindowText, Qt::blue);
    setColour(m_ui->lblColumn, QPalette::WindowText, Qt::red);
    setColour(m_ui->lblLine, QPalette::WindowText, Qt::red);
    setColour(m_ui->lblNote, QPalette::WindowText, Qt::magenta);
    // Paired with the images below by index, so both arrays need the four entries the loop runs
    // over. An image is 360 twips square, a quarter of an inch, or 24 pixels at 96 dots per inch.
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_DirHomeIcon, QStyle::SP_FileDialogContentsView,
                                               QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogApplyButton};
    QLabel* images[] = {m_ui->Image1, m_ui->Image2, m_ui->Image3, m_ui->Image4};
    for (int i = 0; i < 4; ++i)
        images[i]->setPixmap(style()->standardIcon(pictures[i]).pixmap(twipsToPixels(QSize(360, 360))));
}

void frmEnvelope::connectHandlers()
{
    // textChanged also fires when code sets the text, so showing a record reaches these handlers
    // too. They stay idle then because Display_Envelopes has put the mode to Browse first.
    connect(m_ui->txtEnvHgt, &QLineEdit::textChanged, this, &frmEnvelope::txtEnvHgt_Change);
    connect(m_ui->txtEnvWid, &QLineEdit::textChanged, this, &frmEnvelope::txtEnvWid_Change);
    // Leaving the field (or Enter) runs the layout as a change does.
    connect(m_ui->txtEnvHgt, &QLineEdit::editingFinished, this, &frmEnvelope::txtEnvHgt_Change);
    connect(m_ui->txtEnvWid, &QLineEdit::editingFinished, this, &frmEnvelope::txtEnvWid_Change);
    connect(m_ui->mnuContents, &QAction::triggered, this, [] { rtnHelpContents(QString()); });
    // The target is read from the settings at the click, not when the window opens.
    connect(m_ui->mnuWeb1, &QAction::triggered, this, [this] { ShellOpenFile(settings().Web1URL, this); });
    connect(m_ui->mnuWeb2, &QAction::triggered, this, [this] { ShellOpenFile(settings().Web2URL, this); });
}

void frmEnvelope::installHints()
{
    // One filter, this window, serves all the hinted fields; eventFilter tells them apart by
    // object name.
    for (auto it = fieldHints().begin(); it != fieldHints().end(); ++it) {
        QWidget* field = findChild<QWidget*>(it.key());
        field->installEventFilter(this);
        // Enter moves on like Tab in the text boxes only; the check box has hints too but isn't a
        // QLineEdit, so it is added after the loop.
        if (qobject_cast<QLineEdit*>(field))
            installEnterToTab(field);
    }
    installEnterToTab(m_ui->chkAutoCalc);
}

bool frmEnvelope::eventFilter(QObject* watched, QEvent* event)
{
    // The window coming up, or back from a box, keeps the status text it shows (the record's
    // position); a field the user moves to shows its hint.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        SetStatusBar(this, fieldHints().value(watched->objectName()));
    // The event is passed on, not consumed, so the field still takes the focus after its hint is
    // shown.
    return QMainWindow::eventFilter(watched, event);
}

void frmEnvelope::Form_Load()
{
    SetWaitCursor();
    try {
        // Has to run before the two disconnects, which remove only connections that exist at that
        // moment. With no slot named they drop every link from the signal to this window;
        // connectHandlers makes none on these two signals.
        LoadDataWindow("Envelope Maintenance", m_iconSource, EnvelopeToolbar, 1);
        // Typing a name alone leaves the row unchanged, and the layout switch is never stored.
        disconnect(m_ui->txtNewEnvelopeName, &QLineEdit::textChanged, this, nullptr);
        disconnect(m_ui->chkAutoCalc, &QCheckBox::stateChanged, this, nullptr);
        LoadFields(Slot);
    } catch (const RtError&) {
        // The steps report their own failures; the window still comes up in its mode.
    }
    SetDefaultCursor();
    // Runs even when loading failed, so the window starts with no changes pending.
    SetDataChanged(this, false, Slot);
}

void frmEnvelope::LoadFields(short slot)
{
    Trap("frmEnvelope:LoadFields", [&] {
        Recordset& envelopes = sharedRecordsets().EnvelopesRecordset;
        // The shared recordset is replaced by a fresh one before opening, so nothing of an earlier
        // opening carries over. The reference still names the shared object, so other users of it
        // see the rows opened here.
        envelopes = Recordset();
        envelopes.Open("SELECT * FROM Envelopes ORDER BY Name", DataConn, CursorType::Keyset, LockType::Optimistic);
        SetStatusBar(this, DataControl(this, RecordAction::Open, envelopes, slot));
        Display_Envelopes(slot);
    });
}

// False in the Browse and Empty modes, which keeps the automatic layout from overwriting stored
// positions while records are merely shown.
bool frmEnvelope::editing() const
{
    return mode(Slot) == RecordMode::Add || mode(Slot) == RecordMode::Modify;
}

void frmEnvelope::Display_Envelopes(short slot)
{
    // A Null column shows as a blank field: the readers of showRecord take Null.
    Trap("Display_Envelopes", [&] {
        // Set before any field is touched: clearing and filling the size boxes fires their change
        // handlers, which would recompute the positions if the mode were still Add or Modify.
        setMode(slot, RecordMode::Browse);
        ClearFormFields(this, slot);
        if (hasCurrentRow(slot))
            showRecord(slot);
        else
            setMode(slot, RecordMode::Empty);
        // Comes after the fields are filled, because filling them changes their text and must not
        // count as an edit by the user.
        SetDataChanged(this, false, slot);
        EnableDisableFormFields(this, false, slot, false);
        // The focus moves only in the active window, so a redisplay in the background doesn't
        // disturb it.
        if (isActiveWindow())
            focusNextChild();
    });
}

Recordset& frmEnvelope::records(int)
{
    return sharedRecordsets().EnvelopesRecordset;
}

// Needs a current row; Display_Envelopes tests for one before calling.
void frmEnvelope::showRecord(int tab)
{
    const Recordset& rs = records(tab);
    state().RecBookmark[tab] = rs.Bookmark();
    m_ui->txtNewEnvelopeName->setText(rs.fieldTextOr("Name"));
    for (const NumberColumn& c : NumberColumns)
        (m_ui.get()->*c.field)->setText(storedText(rs.field(c.column)));
}

// Only fills the columns of the current row; adding the row and committing it are left to the
// caller. Val reads the leading number of the text, so a box left blank is stored as 0, not as
// Null.
void frmEnvelope::writeRecord(int tab)
{
    Recordset& rs = records(tab);
    // A stored envelope keeps its name.
    if (mode(tab) == RecordMode::Add)
        rs.setField("Name", m_ui->txtNewEnvelopeName->text());
    // Numbers go in as the numbers the checks read, never as the text typed.
    for (const NumberColumn& c : NumberColumns)
        rs.setField(c.column, Val((m_ui.get()->*c.field)->text()));
}

// Depends on the mode, so the mode must be set before this is asked. Outside Add the height comes
// first, because writeRecord doesn't store a changed name.
QWidget* frmEnvelope::firstField(int tab)
{
    return mode(tab) == RecordMode::Add ? static_cast<QWidget*>(m_ui->txtNewEnvelopeName) : m_ui->txtEnvHgt;
}

ToolbarCommands frmEnvelope::toolbarCommands()
{
    // Starts from the data window's commands and replaces or adds four; the others keep the
    // handlers they have there.
    ToolbarCommands commands = DataWindow::toolbarCommands();
    commands["new"] = [this] { NewRecord(); };
    commands["save"] = [this] { SaveRecord(); };
    commands["delete"] = [this] { cmdDelete_Click(); };
    commands["print"] = [this] { PrintTestSheet(); };
    return commands;
}

// The fields are not cleared, so a new envelope starts as a copy of the one shown. The current
// row's bookmark is kept for Cancel to return to; with no current row an invalid value is kept,
// which tells Cancel there is nowhere to go back to.
void frmEnvelope::NewRecord()
{
    if (!AbandonChanges(this, Slot))
        return;
    SetStatusBar(this, "Indicate whether you want to View, Modifiy or Add Records");
    // The values shown are the starting values of the new envelope.
    state().RecBookmark[Slot] = hasCurrentRow(Slot) ? records(Slot).Bookmark() : QVariant();
    // Precedes the request for the first field, which is the name only in Add mode. From here on,
    // typing a size runs the layout when the check box is ticked.
    setMode(Slot, RecordMode::Add);
    EnableDisableFormFields(this, true, Slot, false);
    firstField(Slot)->setFocus();
}

void frmEnvelope::mnuModify_Click()
{
    Trap("frmEnvelope:mnuModify_Click", [this] { DataWindow::mnuModify_Click(); });
}

EnvelopeEntry frmEnvelope::entry() const
{
    // The values are matched by position, so this order must follow the members of EnvelopeEntry:
    // each pair is column first, then row.
    return {m_ui->txtNewEnvelopeName->text(), m_ui->txtEnvHgt->text(), m_ui->txtEnvWid->text(), m_ui->txtColRet->text(),
            m_ui->txtRowRet->text(),          m_ui->txtColAdd->text(), m_ui->txtRowAdd->text(), m_ui->txtColBar->text(),
            m_ui->txtRowBar->text(),          m_ui->txtColFIM->text(), m_ui->txtRowFIM->text()};
}

void frmEnvelope::SaveRecord()
{
    // Kept as a changeable copy, because the bar code and FIM positions are read back from it
    // after the check.
    EnvelopeEntry typed = entry();
    const EnvelopeCheck check =
        checkEnvelope(typed, mode(Slot) == RecordMode::Add, m_area, LandscapePage.PageWidth, LandscapePage.PageHeight);
    // A pair without a position shows it as "0" and "0", whatever the outcome.
    m_ui->txtColBar->setText(typed.colBar);
    m_ui->txtRowBar->setText(typed.rowBar);
    m_ui->txtColFIM->setText(typed.colFim);
    m_ui->txtRowFIM->setText(typed.rowFim);
    if (check.fault != EnvelopeFault::None) {
        showSaveFault(check);
        return;
    }
    // Reached only once the size and positions have passed; the general field check must agree too
    // before the row is updated.
    if (ValidFields(this, Slot))
        UpdateFields();
}

// As the data window's own: the record, then where it stands (a move writes the status bar only here).
void frmEnvelope::DisplayFields(int tab, bool)
{
    Display_Envelopes(short(tab));
    ShowRecordPosition(this, short(tab));
}

void frmEnvelope::recordSaved(int, bool)
{
    recount();
}

// The position text follows the rows that Save and Delete add and take away.
void frmEnvelope::recount()
{
    // Count and position are taken again from the recordset. After the only row is deleted both
    // become 0, as a position is asked for only when there is a current row.
    state().RecCount[Slot] = records(Slot).RecordCount();
    state().RecPos[Slot] = hasCurrentRow(Slot) ? records(Slot).AbsolutePosition() : 0;
}

// Only the name fault moves the focus to its field; the others show their message and leave the
// focus alone. An area fault is worded from the three parts the check supplies.
void frmEnvelope::showSaveFault(const EnvelopeCheck& check)
{
    switch (check.fault) {
    case EnvelopeFault::Name:
        MsgBox(envelopeNameMessage(), vbExclamation | vbOKOnly);
        m_ui->txtNewEnvelopeName->setFocus();
        break;
    case EnvelopeFault::Height:
        MsgBox(envelopeHeightMessage(), vbExclamation | vbOKOnly, AreaTitle);
        break;
    case EnvelopeFault::Width:
        MsgBox(envelopeWidthMessage(), vbExclamation | vbOKOnly, AreaTitle);
        break;
    case EnvelopeFault::Area:
        ShowAreaError(check.what, check.element, check.dimension);
        break;
    case EnvelopeFault::None:
        break;
    }
}

void frmEnvelope::ShowAreaError(const QString& what, const QString& element, const QString& dimension)
{
    MsgBox(areaErrorText(what, element, dimension), vbExclamation | vbOKOnly, AreaTitle);
}

// Returns true for the two errors settled here and hands the rest to the data window.
bool frmEnvelope::explainUpdateError(const RtError& error)
{
    if (isDuplicateKey(error)) {
        MsgBox("This record already exists in the database.\r\nEither use another Name for your entry "
               "-or-\r\nCancel this ADD And modify The original record",
               vbExclamation | vbOKOnly);
        return true;
    }
    // A column the provider does not offer: the row stays as it was, without a message.
    if (error.number == InvalidPropertyArrayIndex)
        return true;
    return DataWindow::explainUpdateError(error);
}

void frmEnvelope::cmdDelete_Click()
{
    Trap("frmEnvelope:cmdDelete_Click", [this] {
        // A false result ends the command with the row, the count and the display untouched.
        if (!rtnDeleteRecord(this, records(Slot), Slot, "Are you sure you want to delete this Envelope Definition?"))
            return;
        // Comes before the position is shown, so the status text reflects the remaining rows.
        // Display_Envelopes then switches to the Empty mode if none is left.
        recount();
        Display_Envelopes(Slot);
        ShowRecordPosition(this, Slot);
    });
}

void frmEnvelope::mnuCancel_Click()
{
    Trap("frmEnvelope:mnuCancel_Click", [this] {
        if (!AbandonChanges(this, Slot))
            return;
        // Only an add has a row to go back to, and only if there was one when it began. The mode
        // has to be read here, before Display_Envelopes resets it.
        if (mode(Slot) == RecordMode::Add && state().RecBookmark[Slot].isValid()) {
            Ignoring({InvalidBookmark, Err::ArgumentOutOfRange},
                     [this] { records(Slot).setBookmark(state().RecBookmark[Slot]); });
        }
        if (!hasCurrentRow(Slot))
            setMode(Slot, RecordMode::Empty);
        Display_Envelopes(Slot);
        ShowRecordPosition(this, Slot);
    });
}

void frmEnvelope::PrintTestSheet()
{
    // Only a stored row is printed, as the toolbar offers it in browse mode alone.
    if (mode(Slot) != RecordMode::Browse || !hasCurrentRow(Slot))
        return;
    // The qualified name is needed: inside the class the plain name means this method, which takes
    // no recordset.
    Trap("frmEnvelope:PrintTestSheet", [this] { rolvek::PrintTestSheet(records(Slot)); });
}

bool frmEnvelope::confirmLeaving()
{
    // Nothing is asked when no change is flagged; typing a name alone doesn't raise the flag, as
    // Form_Load cut that link.
    if (!state().DataChanged)
        return true;
    const int answer =
        MsgBox("Fields have been modified.\r\nExit without updating?\r\n", vbOKCancel | vbExclamation, AreaTitle);
    return answer != vbCancel;
}

void frmEnvelope::mnuReturn_Click()
{
    if (!confirmLeaving())
        return;
    // Cleared after the user has agreed to leave, so the data window's own return starts with no
    // changes pending.
    SetDataChanged(this, false, Slot);
    DataWindow::mnuReturn_Click();
}

// The height decides the line numbers only; the columns follow the width. With the check box
// clear, positions typed by hand stay; with it ticked, the next change of height replaces the
// lines.
void frmEnvelope::txtEnvHgt_Change()
{
    if (editing() && m_ui->chkAutoCalc->isChecked())
        CalcLines();
}

void frmEnvelope::txtEnvWid_Change()
{
    if (editing() && m_ui->chkAutoCalc->isChecked())
        CalcColumns();
}

// Both sizes are read again whichever one changed, because m_area describes the envelope as a
// whole. SaveRecord passes the same area to its check.
void frmEnvelope::CalcPrintArea()
{
    layoutArea(m_area, Val(m_ui->txtEnvHgt->text()), Val(m_ui->txtEnvWid->text()), LandscapePage.PageWidth,
               LandscapePage.PageHeight);
}

// Writes only the column boxes, which have no layout handler, so setting them can't start another
// calculation. The area is renewed first, since the columns are derived from it and the page
// width.
void frmEnvelope::CalcColumns()
{
    CalcPrintArea();
    const AutoColumns columns = autoColumns(m_area, LandscapePage.PageWidth);
    m_ui->txtColRet->setText(plainNumber(columns.ret));
    m_ui->txtColAdd->setText(plainNumber(columns.add));
    m_ui->txtColBar->setText(plainNumber(columns.bar));
    m_ui->txtColFIM->setText(plainNumber(columns.fim));
}

// The counterpart for the line numbers, which are derived from the renewed area alone and don't
// need the page width.
void frmEnvelope::CalcLines()
{
    CalcPrintArea();
    const AutoLines lines = autoLines(m_area);
    m_ui->txtRowRet->setText(plainNumber(lines.ret));
    m_ui->txtRowAdd->setText(plainNumber(lines.add));
    m_ui->txtRowBar->setText(plainNumber(lines.bar));
    m_ui->txtRowFIM->setText(plainNumber(lines.fim));
}

} // namespace rolvek
