#include "phonebook/frmDial.h"

#include "ui_frmDial.h"

#include "common/Messages.h"
#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "envelopes/AddressTable.h"
#include "framework/modFormControls.h"
#include "phonebook/DialNumber.h"
#include "platform/CommPort.h"
#include "platform/MainForm.h"
#include "platform/ProgramClose.h"
#include "platform/RtError.h"
#include "platform/Twips.h"
#include "platform/WindowFrame.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "postage/LoadDialerSetup.h"
#include "postage/frmSetup.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScrollBar>

static void initDialPictures()
{
    Q_INIT_RESOURCE(frmDial);
}

namespace rolvek {

namespace {

constexpr int HelpContextDial = 1200;

constexpr QSize BodyTwips(7455, 6360);
constexpr QPoint WindowPlaceTwips(1620, 750);

// The grid's columns: names, then the three numbers and the work extension.
constexpr int ColName = 0;
constexpr int ColHome = 1;
constexpr int ColWork = 2;
constexpr int ColExtension = 3;
constexpr int ColMobile = 4;
constexpr int ColumnTwips[] = {2400, 1260, 1260, 680, 1260};
const char* const ColumnHeaders[] = {"Name", "Home Phone", "Work Phone", "Ext.", "Mobile Phone"};
constexpr int RowTwips = 240;

// Columns of the dialer's layout of AddressTable.
constexpr int TabLastName = 1;
constexpr int TabFirstName = 2;
constexpr int TabHome = 3;
constexpr int TabWork = 4;
constexpr int TabExtension = 5;
constexpr int TabMobile = 14;

// From this many entries on the list is long enough to need the search.
constexpr int SearchFromEntries = 20;
// A search hit this far from the list's end scrolls so that it stands this many rows above the
// bottom of a full grid.
constexpr int ScrollSpan = 14;

const QColor Teal(0x00, 0x80, 0x80);
const QColor Cyan(0x00, 0xFF, 0xFF);

const QString ContactsQuery = QStringLiteral(
    "SELECT LastName, FirstName, HomeAreaCode, HomePhone, WorkAreaCode, WorkPhone, WorkExtension, "
    "CarPhoneAreaCode, CarPhone FROM Contacts WHERE (HomePhone <> '' OR WorkPhone <> '' OR CarPhone <> '') "
    "AND NOT IsInactive ORDER BY LastName, FirstName");

// Area code, one blank and the number; nothing when there is no number. A missing area code
// leaves the blank first, which DialNumber dials as a local number.
QString phoneText(const Recordset& rs, const QString& areaColumn, const QString& numberColumn)
{
    const QString number = rs.fieldTextOr(numberColumn);
    if (number.isEmpty())
        return {};
    return rs.fieldTextOr(areaColumn) + " " + number;
}

QString gridName(const QString& firstName, const QString& lastName)
{
    return firstName.size() > 1 ? firstName + " " + lastName : lastName;
}

void setColours(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

frmDial::frmDial() : QMainWindow(nullptr), m_ui(std::make_unique<Ui::frmDial>())
{
    initDialPictures();
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame);
    setProperty("HelpContextID", HelpContextDial);
    placeControls();
    connectHandlers();
    Form_Load();
}

frmDial::~frmDial() = default;

void frmDial::placeControls()
{
    QFont bold("MS Sans Serif");
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    setFont(bold);
    QFont regular = bold;
    regular.setBold(false);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->cmdDial), static_cast<QWidget*>(m_ui->cmdModem),
                       static_cast<QWidget*>(m_ui->cmdDone), static_cast<QWidget*>(m_ui->Status),
                       static_cast<QWidget*>(m_ui->SearchText)})
        w->setFont(regular);
    for (const char* name : {"cmdDial", "cmdModem", "cmdDone"})
        findChild<QToolButton*>(name)->setIcon(QIcon(QString(":/frmDial/%1.png").arg(name)));
    rolvek::placeControls(m_ui->fraBody, {
                                             {"cmdDial", 120, 0, 1335, 975},
                                             {"cmdModem", 1440, 0, 1335, 975},
                                             {"cmdDone", 2760, 0, 1335, 975},
                                             {"SearchLabel", 120, 1080, 2055, 255},
                                             {"SearchText", 2160, 1080, 5175, 288},
                                             {"Grid1", 120, 1440, 7215, 3975},
                                             {"Status", 120, 5520, 7095, 735},
                                         });
    m_ui->fraBody->setFixedSize(twipsToPixels(BodyTwips));
    m_ui->fraBody->setAutoFillBackground(true);
    setColours(m_ui->fraBody, QPalette::Window, Teal);
    setColours(m_ui->SearchLabel, QPalette::WindowText, Cyan);
    setColours(m_ui->SearchText, QPalette::Base, Cyan);
    setColours(m_ui->Status, QPalette::Base, Cyan);
    setMenuBar(m_ui->menuBar);
    setCentralWidget(m_ui->fraBody);
    setWindowSize(this, {m_ui->fraBody->width(), m_ui->fraBody->height() + m_ui->menuBar->sizeHint().height()});
    move(twipsToPixels(WindowPlaceTwips.x()), twipsToPixels(WindowPlaceTwips.y()));
}

void frmDial::connectHandlers()
{
    connect(m_ui->cmdDial, &QToolButton::clicked, this, &frmDial::cmdDial_Click);
    connect(m_ui->cmdDone, &QToolButton::clicked, this, &frmDial::cmdDone_Click);
    connect(m_ui->cmdModem, &QToolButton::clicked, this, [] { frmSetup::showModemOnly(); });
    connect(m_ui->mnuDial, &QAction::triggered, this, &frmDial::mnuDial_Click);
    connect(m_ui->mnuReturn, &QAction::triggered, this, &frmDial::mnuReturn_Click);
    connect(m_ui->mnuExit, &QAction::triggered, this, &frmDial::mnuExit_Click);
    connect(m_ui->Grid1, &QTableWidget::cellClicked, this, &frmDial::Grid1_Click);
    connect(m_ui->Grid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Grid1_Click(-1, column); });
    connect(m_ui->Grid1, &QTableWidget::cellDoubleClicked, this, &frmDial::Grid1_DblClick);
    connect(m_ui->SearchText, &QLineEdit::textChanged, this, &frmDial::SearchText_Change);
    m_ui->Grid1->installEventFilter(this);
}

void frmDial::setUpGrid()
{
    QTableWidget* grid = m_ui->Grid1;
    grid->clear();
    grid->setColumnCount(5);
    grid->setRowCount(1); // the blank row until the list is read
    for (int c = 0; c < 5; ++c) {
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(ColumnHeaders[c]));
        grid->setColumnWidth(c, twipsToPixels(ColumnTwips[c]));
    }
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(twipsToPixels(RowTwips));
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
}

void frmDial::Form_Load()
{
    Trap("frmDial:Form_Load", [this] {
        LoadDialerSetup();
        setUpGrid();
        DialCount = 0;
        m_numberChosen = false;
        loadContacts();
        MSComm1().setInputLen(0);
        if (QWidget* main = mainForm())
            main->hide();
        Form_Activate(); // the first activation follows the load
    });
}

void frmDial::loadContacts()
{
    Ignoring({Err::ObjectClosed}, [] { ContactsRecordset.Close(); });
    ContactsRecordset.Open(ContactsQuery, DataConn, CursorType::Static, LockType::ReadOnly);
    if (ContactsRecordset.atEOF()) {
        m_ui->cmdDial->setEnabled(false);
    } else {
        for (; !ContactsRecordset.atEOF(); ContactsRecordset.MoveNext())
            addEntry(++DialCount);
        m_ui->Grid1->removeRow(0);
        const bool searchable = DialCount >= SearchFromEntries;
        m_ui->SearchLabel->setVisible(searchable);
        m_ui->SearchText->setVisible(searchable);
    }
    ContactsRecordset.Close();
}

void frmDial::addEntry(int entry)
{
    const Recordset& rs = ContactsRecordset;
    AddressEntry& e = addressTableRow(entry);
    e[TabLastName] = rs.fieldTextOr("LastName");
    e[TabFirstName] = rs.fieldTextOr("FirstName");
    e[TabHome] = phoneText(rs, "HomeAreaCode", "HomePhone");
    e[TabWork] = phoneText(rs, "WorkAreaCode", "WorkPhone");
    e[TabExtension] = e[TabWork].isEmpty() ? QString() : rs.fieldTextOr("WorkExtension");
    e[TabMobile] = phoneText(rs, "CarPhoneAreaCode", "CarPhone");

    QTableWidget* grid = m_ui->Grid1;
    const int row = grid->rowCount();
    grid->insertRow(row);
    auto* name =
        new QTableWidgetItem(gridName(addressTableCell(entry, TabFirstName), addressTableCell(entry, TabLastName)));
    name->setFlags(Qt::ItemIsEnabled); // the fixed name column: never a selected cell
    grid->setItem(row, ColName, name);
    const int columns[] = {TabHome, TabWork, TabExtension, TabMobile};
    for (int c = ColHome; c <= ColMobile; ++c)
        grid->setItem(row, c, new QTableWidgetItem(addressTableCell(entry, columns[c - 1])));
}

void frmDial::Form_Activate()
{
    const bool withPort = DialPortNumber() >= 1;
    m_ui->cmdDial->setEnabled(withPort);
    m_ui->mnuDial->setEnabled(withPort);
}

void frmDial::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmDial::ShowDialStatus(const QString& text)
{
    m_ui->Status->setPlainText(text);
}

QString frmDial::currentCellText() const
{
    const QTableWidgetItem* item = m_ui->Grid1->item(m_ui->Grid1->currentRow(), m_ui->Grid1->currentColumn());
    return item ? item->text() : QString();
}

void frmDial::cmdDial_Click()
{
    // Until a number is chosen there is nothing to dial.
    if (!m_numberChosen)
        return;
    if (!DialNumber(currentCellText(), this))
        return;
    ShowDialStatus(QString());
    if (m_ui->SearchText->isVisible()) {
        m_ui->SearchText->clear();
        m_ui->SearchText->setFocus();
    }
}

void frmDial::dialWhenEnabled()
{
    if (m_ui->cmdDial->isEnabled())
        cmdDial_Click();
}

void frmDial::mnuDial_Click()
{
    dialWhenEnabled();
}

void frmDial::Grid1_DblClick()
{
    dialWhenEnabled();
}

bool frmDial::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->Grid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dialWhenEnabled();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmDial::showSelection(const QString& name)
{
    ShowDialStatus(m_kind + " number selected: \n" + name + "\n" + currentCellText());
}

void frmDial::Grid1_Click(int row, int column)
{
    QTableWidget* grid = m_ui->Grid1;
    const int r = qMax(row, 0); // the header row stands for the first row
    int c = column;
    if (c == ColName)
        c = ColHome;
    if (c == ColExtension)
        c = ColWork;
    auto empty = [&](int col) { return !grid->item(r, col) || grid->item(r, col)->text().isEmpty(); };
    if (c == ColHome && empty(ColHome))
        c = ColWork;
    if (c == ColWork && empty(ColWork))
        c = ColHome;
    m_kind = c == ColHome ? "Home" : c == ColWork ? "Work" : "Mobile";
    grid->setCurrentCell(r, c);
    m_numberChosen = true;
    const QTableWidgetItem* name = grid->item(r, ColName);
    showSelection(name ? name->text() : QString());
}

void frmDial::SearchText_Change(const QString& text)
{
    if (text.isEmpty())
        return;
    int hit = 0;
    for (int entry = 1; entry <= DialCount && hit == 0; ++entry) {
        if (addressTableCell(entry, TabLastName).startsWith(text, Qt::CaseInsensitive))
            hit = entry;
    }
    if (hit == 0)
        return;
    DialIndex = hit;
    QTableWidget* grid = m_ui->Grid1;
    const bool homeEmpty = addressTableCell(hit, TabHome).isEmpty();
    m_kind = homeEmpty ? "Work" : "Home";
    grid->setCurrentCell(hit - 1, homeEmpty ? ColWork : ColHome);
    m_numberChosen = true;
    // Grid rows count the header row: entry n is grid row n.
    const int gridRows = DialCount + 1;
    const int top = hit + ScrollSpan < gridRows ? hit : qMax(1, hit - ScrollSpan);
    grid->scrollTo(grid->model()->index(top - 1, 0), QAbstractItemView::PositionAtTop);
    showSelection(addressTableCell(hit, TabFirstName) + " " + addressTableCell(hit, TabLastName));
}

void frmDial::cmdDone_Click()
{
    close();
}

void frmDial::mnuReturn_Click()
{
    close();
}

void frmDial::mnuExit_Click()
{
    close();
}

void frmDial::closeEvent(QCloseEvent* event)
{
    // Return: the main window comes back; the program's unloading leaves it as it is.
    QWidget* main = mainForm();
    if (main && !closingByProgram(this))
        main->show();
    event->accept();
}

} // namespace rolvek
