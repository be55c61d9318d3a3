#include "envelopes/frmLookup.h"

#include "ui_frmLookup.h"

#include "common/Messages.h"
#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "envelopes/AddressComposer.h"
#include "envelopes/AddressTable.h"
#include "framework/ControlArray.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/RecordDialogs.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/WindowFrame.h"
#include "platform/db/Recordset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

namespace rolvek {

namespace {

// The lookup's statement: the active contacts with a home street or an office address.
const QString LookupSql = "SELECT * FROM Contacts WHERE (Street IS NOT NULL OR CompanyAddr1 IS NOT NULL) AND " +
                          ActiveContactsCondition + " ORDER BY LastName, FirstName";

const QColor Teal(0x00, 0x80, 0x80);
constexpr int HelpContextLookup = 1450;

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setChecked(QWidget* form, const char* name, bool on)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control(form, QString::fromLatin1(name))))
        b->setChecked(on);
}

void enableControl(QWidget* form, const char* name, bool on)
{
    if (QWidget* w = control(form, QString::fromLatin1(name)))
        w->setEnabled(on);
}

} // namespace

frmLookup::frmLookup() : QMainWindow(nullptr), m_ui(std::make_unique<Ui::frmLookup>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    setProperty("HelpContextID", HelpContextLookup);
    QPalette p = palette();
    p.setColor(QPalette::Window, Teal);
    setPalette(p);
    m_ui->SearchLabel->setStyleSheet("background-color: #008080; color: #FFFF00;");
    m_ui->SearchText->setStyleSheet("background-color: #00FFFF;");
    m_ui->Status->setStyleSheet("background-color: #C0C0C0; color: #FF00FF;");
    placeControls();
    setUpGrid();
    connect(m_ui->Grid1, &QTableWidget::cellClicked, this, &frmLookup::Grid1_Click);
    connect(m_ui->Grid1, &QTableWidget::cellDoubleClicked, this, [this] { SelectAddress(); });
    connect(m_ui->SearchText, &QLineEdit::textChanged, this, &frmLookup::SearchText_Change);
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
    QTableWidget* g = m_ui->Grid1;
    g->horizontalHeader()->setVisible(false);
    g->verticalHeader()->setVisible(false);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setWordWrap(false);
}

void frmLookup::showModalFrom(QWidget* caller, HandBack handBack)
{
    const bool first = !formLoaded<frmLookup>();
    QPointer<frmLookup> w = LoadForm<frmLookup>();
    w->m_handBack = std::move(handBack);
    if (first) {
        MsgTitle = "Lookup Address";
        SetupFormFrame(w, 1);
        SetToolbars(iconStore(), w, ToolbarItem::Cancel | ToolbarItem::Return, 32);
        ConnectToolbar(w, [w](const QString& key) { w->Toolbar1_ButtonClick(key); });
    }
    w->Form_Load(caller);
    if (w)
        ShowModal(w);
}

void frmLookup::Form_Load(QWidget* caller)
{
    MsgTitle = "Lookup Address";
    CallingForm = caller;
    CalledFromLabels = caller && formName(caller) == "frmLabels";
    m_unloading = false;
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
    Trap("LoadAddressFile", [this] {
        QTableWidget* g = m_ui->Grid1;
        g->clear();
        g->setColumnCount(3);
        g->setRowCount(2);
        const char* headings[] = {"Name", "Home Address", "Work Address"};
        const int widths[] = {2035, 3440, 3440};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* head = readOnlyItem(QString::fromLatin1(headings[c]));
            head->setFlags(Qt::ItemIsEnabled);
            QFont bold = head->font();
            bold.setBold(true);
            head->setFont(bold);
            g->setItem(0, c, head);
            g->setColumnWidth(c, twipsToPixels(widths[c]));
        }
        AddressCount = 0;
        Recordset rs;
        rs.Open(LookupSql, DataConn, CursorType::Static, LockType::ReadOnly);
        for (; !rs.atEOF(); rs.MoveNext()) {
            ++AddressCount;
            const AddressEntry entry = lookupEntry(rs);
            addressTableRow(AddressCount) = entry;
            const int row = g->rowCount();
            g->insertRow(row);
            g->setItem(row, 0, readOnlyItem(lookupDisplayName(rs)));
            g->setItem(row, 1, readOnlyItem(entry[2]));
            g->setItem(row, 2, readOnlyItem(entry[3]));
        }
        const bool searchable = g->rowCount() > 20;
        m_ui->SearchLabel->setVisible(searchable);
        m_ui->SearchText->setVisible(searchable);
        if (g->rowCount() > 2)
            g->removeRow(1);
        rs.Close();
        g->setCurrentCell(1, 0);
    });
}

void frmLookup::Grid1_Click()
{
    QTableWidget* g = m_ui->Grid1;
    int row = std::max(g->currentRow(), 1);
    int column = std::max(g->currentColumn(), 1);
    if (column == 1 && cellText(g, row, 1).isEmpty())
        column = 2;
    if (column == 2 && cellText(g, row, 2).isEmpty())
        column = 1;
    g->setCurrentCell(row, column);
    ShowSelectedAddress(g);
}

void frmLookup::ShowSelectedAddress(QTableWidget* grid)
{
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    m_kind = column == 2 ? "Work" : "Home";
    const QString indent(5, ' ');
    QString address = cellText(grid, row, column);
    address.replace("; ", "\n" + indent);
    m_ui->Status->setPlainText(m_kind + " address selected: \n" + indent + cellText(grid, row, 0) + "\n" + indent +
                               address);
}

void frmLookup::SearchText_Change(const QString& text)
{
    if (text.isEmpty())
        return;
    for (int n = 1; n <= AddressCount; ++n) {
        if (!addressTableCell(n, 1).startsWith(text, Qt::CaseInsensitive))
            continue;
        QTableWidget* g = m_ui->Grid1;
        g->setCurrentCell(n, 1);
        ShowSelectedAddress(g);
        if (QTableWidgetItem* item = g->item(n, 0))
            g->scrollToItem(item, QAbstractItemView::PositionAtTop);
        return;
    }
}

void frmLookup::SelectAddress()
{
    QTableWidget* g = m_ui->Grid1;
    const int row = g->currentRow();
    if (row < 1 || row > AddressCount) {
        MsgText = "No Address Selected!";
        MsgBox(MsgText, vbExclamation, "ERROR");
        SetStatusBar(this, MsgText);
        return;
    }
    SetStatusBar(this, QString());
    SelectedAddressIndex = row;
    const bool home = g->currentColumn() == 1;
    QPointer<QWidget> caller = CallingForm;
    if (home)
        LoadHomeAddress(SelectedAddressIndex);
    else
        LoadOfficeAddress(SelectedAddressIndex);
    if (CalledFromLabels) {
        if (m_handBack)
            m_handBack(home);
    } else if (caller) {
        setChecked(caller, home ? "Option1" : "Option2", true);
        handToAddressingWindow(row);
    }
    hide();
}

// The addressing window's choices follow the row picked: an address kind the row lacks cannot be chosen.
void frmLookup::handToAddressingWindow(int row)
{
    QWidget* caller = CallingForm;
    QTableWidget* g = m_ui->Grid1;
    const int column = g->currentColumn();
    enableControl(caller, "Option2", !cellText(g, row, 2).isEmpty());
    enableControl(caller, "Option1", !cellText(g, row, 1).isEmpty());
    g->setCurrentCell(row, column);
    enableControl(caller, "FrameOptions", true);
    setChecked(caller, "Check2", false);
    setChecked(caller, "Check3", false);
}

void frmLookup::ReturnToMainMenu()
{
    if (!AbandonChanges(this, 0))
        return;
    SetDataChanged(this, false, 0);
    SetDefaultCursor();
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
    if (m_unloading) {
        event->accept();
        return;
    }
    event->ignore();
    ReturnToMainMenu();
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
