#include "postage/frmStamps.h"

#include "ui_frmStamps.h"

#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "framework/FieldStates.h"
#include "framework/FieldValidation.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/RecordDialogs.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Pause.h"
#include "platform/windows/ProgramClose.h"
#include "platform/RtError.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/windows/WindowInUse.h"
#include "platform/db/DbError.h"
#include "postage/PostageMath.h"
#include "platform/windows/MainForm.h"
#include "postage/StampValues.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <cmath>

namespace rolvek {

namespace {

constexpr int HelpContextStamps = 1700;
constexpr QSize WindowTwips(6045, 3585);
constexpr ToolbarItemMask StampsToolbar = ToolbarItem::New | ToolbarItem::Modify | ToolbarItem::Save |
                                          ToolbarItem::Cancel | ToolbarItem::Delete | ToolbarItem::Return;
constexpr int GridWidthTwips = 2895;

constexpr std::initializer_list<TwipsPlace> Places = {
    {"fraInventory", 60, 60, 3135, 2040},   {"grdStamps", 120, 240, 2895, 1680},
    {"fraStampsNew", 3255, 60, 2700, 2040}, {"StampValueLabel", 120, 360, 1440, 255},
    {"txtStampValue", 1620, 330, 915, 285}, {"Label3", 120, 840, 1440, 255},
    {"txtStampCount", 1620, 810, 915, 285},
};

// "$1.00" for a dollar or more, else the cents with two digits and the cent sign, right-aligned in
// five characters: "  37¢", "  05¢".
QString valueText(double value)
{
    const Currency amount = Currency::fromVariant(value);
    if (amount.units() >= 10000)
        return "$" + amount.format00();
    return QString("%1").arg(QString("%1").arg(amount.cents(), 2, 10, QChar('0')) + QChar(0x00A2), 5);
}

// A count of none shows as 0: an empty cell reads as a count never entered.
QString quantityText(int quantity)
{
    return quantity == 0 ? QString("0") : countText(quantity);
}

// The grid ends at the foot of its last whole row, so no row shows cut at the bottom.
void showWholeRows(QTableWidget* grid)
{
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    const int chrome = 2 * grid->frameWidth() + grid->horizontalHeader()->sizeHint().height();
    const int rows = qMax(1, (grid->height() - chrome) / rowHeight);
    grid->resize(grid->width(), chrome + rows * rowHeight);
}

QString messageOnce(const QStringList& lines)
{
    return lines.join("\r\n");
}

} // namespace

frmStamps::frmStamps() : DataWindow(nullptr), m_ui(std::make_unique<Ui::frmStamps>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame);
    setProperty("HelpContextID", HelpContextStamps);
    placeControls();
    connectHandlers();
    onInUseAgain(this, [this] { Form_Activate(); });
    Form_Load();
}

frmStamps::~frmStamps() = default;

void frmStamps::showFromActive()
{
    QWidget* opener = QApplication::activeWindow();
    const bool overModal = opener && opener->windowModality() != Qt::NonModal;
    frmStamps* window = LoadForm<frmStamps>();
    if (overModal)
        ShowModal(window);
    else
        ShowForm(window);
}

void frmStamps::placeControls()
{
    setCentralWidget(m_ui->fraBody);
    rolvek::placeControls(this, Places);
    m_ui->mnuD1->setSeparator(true);
    m_ui->Toolbar1->setMovable(false);
    QTableWidget* grid = m_ui->grdStamps;
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({"Stamp Value", "Quantity"});
    grid->verticalHeader()->hide();
    SetGridRowHeight(grid);
    showWholeRows(grid);
    for (QGroupBox* frame : {m_ui->fraInventory, m_ui->fraStampsNew})
        keepClearOfCaption(frame);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control; the arrows move inside it.
    grid->setTabKeyNavigation(false);
}

void frmStamps::connectHandlers()
{
    for (QLineEdit* field : {m_ui->txtStampValue, m_ui->txtStampCount}) {
        installEnterToTab(field);
        field->installEventFilter(this);
    }
    m_ui->grdStamps->installEventFilter(this);
    connect(m_ui->grdStamps, &QTableWidget::cellDoubleClicked, this, &frmStamps::grdStamps_DblClick);
    connect(m_ui->grdStamps, &QTableWidget::cellClicked, this, [this] { readStamps(); });
}

void frmStamps::Form_Load()
{
    SetWaitCursor();
    // The frame keeps the window's own size and centres it by that size.
    setWindowSize(this, twipsToPixels(WindowTwips));
    LoadDataWindow("Stamp Inventory", iconStore(), StampsToolbar, 0);
    LoadStampGrid();
    // The list is where the window opens: its hint shows and Tab goes on from there.
    m_ui->grdStamps->setFocus();
    // The opener is still the active window while this one loads.
    ReturnForm = QApplication::activeWindow();
    if (ReturnForm == this)
        ReturnForm = nullptr;
    if (ReturnForm)
        ReturnForm->hide();
    SetDefaultCursor();
    SetStatusBar(this, QString());
}

void frmStamps::Form_Activate()
{
    StatusDefault = "Please press a command button or select an function from the menu bar";
    LoadFieldsDisabled(this);
    SetDefaultCursor();
}

void frmStamps::LoadStampGrid()
{
    m_stampsPending = !LoadStampValues();
    const StampInventory& inventory = stampInventory();
    // Unread, the list shows none of what an earlier load left.
    const int shown = m_stampsPending ? 0 : inventory.StampCount;
    QTableWidget* grid = m_ui->grdStamps;
    const int width = int(std::nearbyint((GridWidthTwips - 320) / 2.0));
    grid->setColumnWidth(0, twipsToPixels(width));
    grid->setColumnWidth(1, twipsToPixels(width));
    grid->clearContents();
    // An empty inventory keeps one blank row under the heading.
    grid->setRowCount(std::max(shown, 1));
    for (int i = 1; i <= shown; ++i) {
        auto* value = new QTableWidgetItem(valueText(inventory.StampValue[std::size_t(i)]));
        auto* quantity = new QTableWidgetItem(quantityText(inventory.StampQty[std::size_t(i)]));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(i - 1, 0, value);
        grid->setItem(i - 1, 1, quantity);
    }
    // The current row is the heading: no stamp is chosen until the user clicks one.
    grid->setCurrentCell(-1, -1);
    grid->clearSelection();
    setMode(0, shown > 0 ? RecordMode::Browse : RecordMode::Empty);
    EnableDisableFormFields(this, false, 0, false);
}

bool frmStamps::readStamps()
{
    if (m_stampsPending)
        LoadStampGrid();
    return !m_stampsPending;
}

void frmStamps::DisplayFields(int tab, bool)
{
    ClearFormFields(this, tab);
    LoadStampGrid();
    // The list read again tells its size, in place of the reading's own status.
    showStampCount();
}

ToolbarTrap frmStamps::toolbarTrap() const
{
    // A stamp gone from under a command ends that command only.
    return {"frmStamps:Toolbar1", {Err::NoCurrentRecord}};
}

Recordset& frmStamps::records(int)
{
    return sharedRecordsets().StampsRecordset;
}

void frmStamps::showRecord(int)
{
    const Recordset& stamp = records(0);
    m_ui->txtStampValue->setText(Currency::fromVariant(stamp.field("Postage")).plainText());
    m_ui->txtStampCount->setText(stamp.fieldTextOr("Quantity", "0"));
}

QWidget* frmStamps::firstField(int tab)
{
    return mode(tab) == RecordMode::Add ? m_ui->txtStampValue : m_ui->txtStampCount;
}

bool frmStamps::findStampRow()
{
    const StampInventory& inventory = stampInventory();
    const int row = m_ui->grdStamps->currentRow();
    if (row < 0 || row >= inventory.StampCount)
        return false;
    const Currency wanted = Currency::fromVariant(inventory.StampValue[std::size_t(row + 1)]);
    StampCriteria = "Postage=" + wanted.plainText();
    Recordset& stamps = records(0);
    if (!stamps.isOpen())
        return false;
    for (stamps.MoveFirst(); !stamps.atEOF(); stamps.MoveNext()) {
        if (Currency::fromVariant(stamps.field("Postage")) == wanted)
            return true;
    }
    return false;
}

void frmStamps::mnuNew_Click()
{
    if (readStamps())
        DataWindow::mnuNew_Click();
}

void frmStamps::mnuModify_Click()
{
    // The stamps read at last: the user chooses the one to change from them.
    if (m_stampsPending) {
        readStamps();
        return;
    }
    Trap("frmStamps:mnuModify_Click", [this] {
        QTableWidgetItem* cell = m_ui->grdStamps->currentItem();
        if (!cell || cell->text().isEmpty() || m_ui->grdStamps->currentRow() >= stampInventory().StampCount) {
            QApplication::beep();
            return;
        }
        if (!AbandonChanges(this, 0))
            return;
        if (!findStampRow()) {
            QApplication::beep();
            return;
        }
        m_changing = Currency::fromVariant(records(0).field("Postage"));
        m_readCount = records(0).field("Quantity");
        m_ui->StampValueLabel->setText("Stamp Value:");
        {
            const BrowseModeHold browse(this, 0); // filling the fields is no change of the user's
            showRecord(0);
        }
        setMode(0, RecordMode::Modify);
        EnableDisableFormFields(this, true, 0, false);
        firstField(0)->setFocus();
    });
}

void frmStamps::mnuSave_Click()
{
    if (ValidFields(this, 0) && typedEntryFits() && findChangedStamp())
        UpdateFields();
}

bool frmStamps::findChangedStamp()
{
    if (mode(0) != RecordMode::Modify)
        return true;
    // The calculator reopens the shared set at its load, and leaves it past its last row.
    Recordset& stamps = records(0);
    if (!stamps.isOpen())
        LoadStampValues();
    if (!stamps.isOpen())
        return false;
    if (!stamps.atBOF() && !stamps.atEOF() && Currency::fromVariant(stamps.field("Postage")) == m_changing)
        return true;
    bool found = false;
    if (!(stamps.atBOF() && stamps.atEOF())) {
        for (stamps.MoveFirst(); !found && !stamps.atEOF();) {
            found = Currency::fromVariant(stamps.field("Postage")) == m_changing;
            if (!found)
                stamps.MoveNext();
        }
    }
    // Read anew, the row no longer shows another user's change as a conflict: it is told here.
    const bool changed = found && stamps.field("Quantity") != m_readCount;
    if (found && !changed)
        return true;
    const QStringList unsaved{"Stamp Count: " + m_ui->txtStampCount->text()};
    MsgBox(writeConflictMessage(DbError::standardText(Err::RowNotFound), !found, unsaved), vbOKOnly | vbExclamation);
    if (changed)
        DisplayFields(0); // as the other user stored it
    else
        m_ui->txtStampCount->setFocus(); // the count stays for the user to keep elsewhere
    return false;
}

bool frmStamps::typedEntryFits()
{
    const QString valueTyped = m_ui->txtStampValue->text();
    const Currency value = Currency::fromCents(Currency::fromVariant(valueTyped).cents());
    if (!isNumericText(valueTyped) || value.units() <= 0) {
        MsgBox(messageOnce({"Invalid Stamp Value", "Please enter the value in dollars (e.g., .44 or 1.00)"}),
               vbExclamation);
        m_ui->txtStampValue->setFocus();
        return false;
    }
    bool whole = false;
    const int count = m_ui->txtStampCount->text().trimmed().toInt(&whole);
    if (!whole || count < 0 || count > 32767) {
        MsgBox(messageOnce({"Invalid Stamp Count", "Please enter a whole number from 0 to 32,767"}), vbExclamation);
        m_ui->txtStampCount->setFocus();
        return false;
    }
    return true;
}

void frmStamps::writeRecord(int)
{
    const Currency value = Currency::fromCents(Currency::fromVariant(m_ui->txtStampValue->text()).cents());
    records(0).setField("Postage", value.text());
    records(0).setField("Quantity", m_ui->txtStampCount->text().trimmed().toInt());
}

bool frmStamps::explainUpdateError(const RtError& error)
{
    if (!isDuplicateKey(error))
        return DataWindow::explainUpdateError(error);
    MsgBox(messageOnce({"This record already exists in the database.", "Either use another Name for your entry -or-",
                        "Cancel this ADD And modify The original record"}),
           vbExclamation);
    return true;
}

void frmStamps::mnuCancel_Click()
{
    Trap("frmStamps:mnuCancel_Click", [this] {
        if (!AbandonChanges(this, 0))
            return;
        DisplayFields(0);
    });
}

void frmStamps::mnuDelete_Click()
{
    if (m_stampsPending) {
        readStamps();
        return;
    }
    Trap("frmStamps:mnuDelete_Click", [this] {
        if (!findStampRow())
            return; // no stamp chosen: nothing to delete
        rtnDeleteRecord(this, records(0), 0);
        LoadStampGrid();
        showStampCount();
    });
}

void frmStamps::showStampCount()
{
    const int count = stampInventory().StampCount;
    SetStatusBar(this, count == 1 ? QString("1 stamp value") : countText(count) + " stamp values");
}

void frmStamps::mnuReturn_Click()
{
    if (!AbandonChanges(this, 0))
        return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmReports")) {
            closeByProgram(w);
            DoEvents();
        }
    }
    SetDataChanged(this, false, 0);
    QWidget* back = ReturnForm ? ReturnForm.data() : mainForm();
    if (back)
        back->show();
    SetDefaultCursor();
    DataWindow::mnuReturn_Click();
}

void frmStamps::grdStamps_DblClick()
{
    // A double click in any mode goes through Modify, which asks before it drops an edit.
    Pause(100);
    mnuModify_Click();
}

bool frmStamps::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_ui->txtStampValue)
            SetStatusBar(this, "Value of Stamp in Inventory");
        else if (watched == m_ui->txtStampCount)
            SetStatusBar(this, "Number of Stamps in Inventory");
        else if (watched == m_ui->grdStamps)
            SetStatusBar(this, "To modify Stamp Count, double click on entry");
    }
    return DataWindow::eventFilter(watched, event);
}

} // namespace rolvek
