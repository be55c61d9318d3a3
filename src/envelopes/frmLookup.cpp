#include "envelopes/frmLookup.h"

#include "ui_frmLookup.h"

#include "common/Trap.h"
#include "data/SqlDialect.h"
#include "data/modOpenDatabases.h"
#include "envelopes/AddressListModel.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/RecordDialogs.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/db/NameCollation.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace rolvek {

namespace {

// The lookup's statement: the active contacts with a home street or an office address.
QString lookupSql()
{
    return "SELECT * FROM Contacts WHERE (Street IS NOT NULL OR CompanyAddr1 IS NOT NULL) AND " +
           ActiveContactsCondition + nameOrder();
}

const QColor Teal(0x00, 0x80, 0x80);
constexpr int HelpContextLookup = 1450;

} // namespace

frmLookup::frmLookup() : QMainWindow(nullptr), m_ui(std::make_unique<Ui::frmLookup>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    setProperty("HelpContextID", HelpContextLookup);
    QPalette p = palette();
    p.setColor(QPalette::Window, Teal);
    setPalette(p);
    // The status bar and its panels look as in every other window, not teal.
    QPalette standard = QApplication::palette(m_ui->StatusBar1);
    standard.setBrush(QPalette::Window, standard.window());
    m_ui->StatusBar1->setPalette(standard);
    m_ui->SearchLabel->setStyleSheet("background-color: #008080; color: #FFFF00;");
    m_ui->SearchText->setStyleSheet("background-color: #00FFFF;");
    m_ui->Status->setStyleSheet("background-color: #C0C0C0; color: #FF00FF;");
    placeControls();
    m_list = new AddressListModel(this);
    m_ui->Grid1->setModel(m_list);
    setUpGrid();
    connect(m_ui->Grid1, &QTableView::clicked, this, &frmLookup::Grid1_Click);
    connect(m_ui->Grid1, &QTableView::doubleClicked, this, [this] { SelectAddress(); });
    connect(m_ui->SearchText, &QLineEdit::textChanged, this, &frmLookup::SearchText_Change);
    // A row made current with the keys (the arrows) is chosen as a click chooses it; its name, as a
    // click on the name does, stands for its home address.
    connect(m_ui->Grid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid() || !m_ui->Grid1->hasFocus())
                    return;
                if (current.column() == 0 && current.row() >= 1)
                    Grid1_Click();
                else
                    m_chosen = true;
            });
    // Tab leaves the grid for the next control; the arrows move inside it.
    m_ui->Grid1->setTabKeyNavigation(false);
    m_ui->Grid1->installEventFilter(this);
    m_ui->SearchText->installEventFilter(this);
    installEnterToTab(m_ui->SearchText);
}

frmLookup::~frmLookup() = default;

void frmLookup::placeControls()
{
    // The design's tops count from the window's top edge, above the toolbar's 630 twips.
    rolvek::placeControls(this, {
                                    {"SearchLabel", 240, 840 - 630, 2055, 255},
                                    {"SearchText", 2280, 840 - 630, 3735, 285},
                                    {"Grid1", 120, 1200 - 630, 9255, 3615},
                                    {"fraStatus", 120, 4800 - 630, 4695, 1455},
                                    {"Status", 120, 120, 4455, 1215},
                                });
}

void frmLookup::setUpGrid()
{
    QTableView* g = m_ui->Grid1;
    g->horizontalHeader()->setVisible(false);
    g->verticalHeader()->setVisible(false);
    // Every row the same height, so the view never measures the rows it does not show.
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setWordWrap(false);
    const int widths[] = {2035, 3440, 3440};
    for (int c = 0; c < 3; ++c)
        g->setColumnWidth(c, twipsToPixels(widths[c]));
}

std::optional<AddressChoice> frmLookup::showModal(QWidget* caller)
{
    const bool first = !formLoaded<frmLookup>();
    QPointer<frmLookup> w = LoadForm<frmLookup>();
    w->m_caller = caller;
    if (first) {
        SetupFormFrame(w, "Lookup Address", 1);
        SetToolbars(iconStore(), w, ToolbarItem::Cancel | ToolbarItem::Return, 32);
        ConnectToolbar(w, [w](const QString& key) { w->Toolbar1_ButtonClick(key); });
    }
    w->Form_Load();
    if (w)
        ShowModal(w);
    // Unloaded by Cancel, the window is deleted only after its loop.
    return w ? w->m_choice : std::nullopt;
}

void frmLookup::Form_Load()
{
    m_unloading = false;
    m_choice.reset();
    m_ui->SearchText->blockSignals(true);
    m_ui->SearchText->clear();
    m_ui->SearchText->blockSignals(false);
    m_ui->Status->clear();
    SetStatusBar(this, "Loading Address Directory");
    LoadAddressFile();
    SetDefaultCursor();
    SetStatusBar(this, "Please Enter Last Name of Individual to address envelope or use mouse to select address");
}

void frmLookup::LoadAddressFile()
{
    m_addressesPending = !Trap("LoadAddressFile", [this] {
        m_chosen = false;
        Recordset rs;
        rs.Open(lookupSql(), DataConn, CursorType::Static, LockType::ReadOnly);
        m_list->setRecords(rs);
        AddressCount = m_list->entryCount();
        const bool searchable = AddressCount >= 19;
        m_ui->SearchLabel->setVisible(searchable);
        m_ui->SearchText->setVisible(searchable);
        // No cell stands chosen until the user picks one.
        m_ui->Grid1->selectionModel()->clear();
        m_ui->Grid1->scrollToTop();
    });
}

void frmLookup::chooseCell(int row, int column)
{
    m_chosen = true;
    m_ui->Grid1->setCurrentIndex(m_list->index(row, column));
}

void frmLookup::Grid1_Click()
{
    if (m_addressesPending) {
        LoadAddressFile();
        return;
    }
    const QModelIndex current = m_ui->Grid1->currentIndex();
    const int row = std::max(current.row(), 1);
    int column = std::max(current.column(), 1);
    if (column == 1 && m_list->text(row, 1).isEmpty())
        column = 2;
    if (column == 2 && m_list->text(row, 2).isEmpty())
        column = 1;
    chooseCell(row, column);
    ShowSelectedAddress();
}

void frmLookup::ShowSelectedAddress()
{
    const QModelIndex current = m_ui->Grid1->currentIndex();
    const int row = current.row();
    const int column = current.column();
    m_kind = column == 2 ? "Work" : "Home";
    const QString indent(5, ' ');
    QString address = m_list->text(row, column);
    address.replace("; ", "\n" + indent);
    m_ui->Status->setPlainText(m_kind + " address selected: \n" + indent + m_list->text(row, 0) + "\n" + indent +
                               address);
}

void frmLookup::SearchText_Change(const QString& text)
{
    if (m_addressesPending)
        LoadAddressFile();
    if (text.isEmpty())
        return;
    for (int n = 1; n <= AddressCount; ++n) {
        if (!nameStartsWith(m_list->lastName(n), text))
            continue;
        chooseCell(n, 1);
        ShowSelectedAddress();
        m_ui->Grid1->scrollTo(m_list->index(n, 0), QAbstractItemView::PositionAtTop);
        return;
    }
}

void frmLookup::SelectAddress()
{
    if (m_addressesPending) {
        LoadAddressFile();
        return;
    }
    const QModelIndex current = m_ui->Grid1->currentIndex();
    const int row = current.row();
    if (!m_chosen || row < 1 || row > AddressCount) {
        const QString text = "No Address Selected!";
        MsgBox(text, vbExclamation, "ERROR");
        SetStatusBar(this, text);
        return;
    }
    SetStatusBar(this, QString());
    m_choice = AddressChoice{m_list->entry(row), current.column() == 1};
    hide();
}

bool frmLookup::leaveWithoutChoice()
{
    // The changes pending are the caller's: the label window's lines typed and not queued.
    QWidget* pending = m_caller ? m_caller.data() : this;
    if (!AbandonChanges(pending, 0))
        return false;
    SetDataChanged(pending, false, 0);
    SetDefaultCursor();
    return true;
}

void frmLookup::ReturnToMainMenu()
{
    if (!leaveWithoutChoice())
        return;
    m_unloading = true;
    close();
}

void frmLookup::Toolbar1_ButtonClick(const QString& key)
{
    if (key == "return")
        SelectAddress();
    else if (key == "cancel")
        ReturnToMainMenu();
}

void frmLookup::closeEvent(QCloseEvent* event)
{
    // The close box, or a close from outside, leaves as Cancel does; the answer is given here, since
    // a close asked for while this one runs would not close the window.
    if (!m_unloading && !leaveWithoutChoice()) {
        event->ignore();
        return;
    }
    m_unloading = true;
    event->accept();
}

bool frmLookup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_ui->Grid1)
            SetStatusBar(this, "Double Click on Address to print envelope");
        else if (watched == m_ui->SearchText)
            SetStatusBar(this, "Enter the individual's LAST Name");
    } else if (event->type() == QEvent::KeyPress && watched == m_ui->Grid1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SelectAddress();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace rolvek
