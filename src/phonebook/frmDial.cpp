/*
 * Shows the active contacts that have a phone number in a grid and dials the number the user
 * chooses. A number is chosen by a click, by moving through the grid with the keys, or by typing
 * the start of a last name; each way makes its cell the grid's current one, and cmdDial_Click
 * dials the text of that cell. m_numberChosen tells whether there is something to dial, and
 * m_contactsPending that the list could not be read and has to be read at the next use. The form
 * hides the main window once loaded and brings it back when the user closes it.
 */
#include "phonebook/frmDial.h"

#include "ui_frmDial.h"

#include "common/Trap.h"
#include "data/SqlDialect.h"
#include "data/modOpenDatabases.h"
#include "envelopes/AddressTable.h"
#include "framework/FormFrame.h"
#include "framework/modFormControls.h"
#include "phonebook/DialList.h"
#include "phonebook/DialNumber.h"
#include "platform/serial/CommPort.h"
#include "platform/windows/MainForm.h"
#include "platform/windows/ProgramClose.h"
#include "platform/RtError.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/windows/WindowInUse.h"
#include "platform/db/DbError.h"
#include "platform/db/NameCollation.h"
#include "platform/db/Recordset.h"
#include "postage/LoadDialerSetup.h"
#include "postage/frmSetup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScrollBar>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside rolvek.
static void initDialPictures()
{
    Q_INIT_RESOURCE(frmDial);
}

namespace rolvek {

namespace {

constexpr int HelpContextDial = 1200;

// The size of the body without the menu bar, whose height placeControls adds to the window.
constexpr QSize BodyTwips(7455, 6360);
constexpr QPoint WindowPlaceTwips(1620, 750);

// The grid's columns: names, then the three numbers and the work extension.
constexpr int ColName = DialList::Name;
constexpr int ColHome = DialList::Home;
constexpr int ColWork = DialList::Work;
constexpr int ColExtension = DialList::Extension;
constexpr int ColMobile = DialList::Mobile;
// Indexed by grid column in setUpGrid, so there must be a width for each of DialList's columns.
// Together they take 6860 of the grid's 7215 twips, leaving 355 for the border and the scroll bar.
constexpr int ColumnTwips[] = {2400, 1260, 1260, 680, 1260};
constexpr int RowTwips = 240;

// Columns of the dialer's layout of AddressTable.
constexpr int TabLastName = 1;
constexpr int TabFirstName = 2;
constexpr int TabHome = 3;
constexpr int TabWork = 4;
constexpr int TabExtension = 5;
// The dialer's columns are not contiguous: 6 to 13 are not written by this form.
constexpr int TabMobile = 14;

// From this many entries on the list is long enough to need the search.
constexpr int SearchFromEntries = 20;
// A search hit this far from the list's end scrolls so that it stands this many rows above the
// bottom of a full grid.
constexpr int ScrollSpan = 14;

const QColor Teal(0x00, 0x80, 0x80);
const QColor Cyan(0x00, 0xFF, 0xFF);

QString contactsQuery()
{
    // The brackets are needed because AND binds tighter than OR; without them the active condition
    // would apply to the mobile number alone. A NULL number fails its <> '' test just as an empty
    // one does, so a contact with no number at all is left out.
    return "SELECT LastName, FirstName, HomeAreaCode, HomePhone, WorkAreaCode, WorkPhone, WorkExtension, "
           "CarPhoneAreaCode, CarPhone FROM Contacts WHERE (HomePhone <> '' OR WorkPhone <> '' OR CarPhone <> '') "
           "AND " +
           ActiveContactsCondition + nameOrder();
}

// The entry in the dialer's layout of the shared address table.
void writeAddressTableRow(int row, const DialEntry& e)
{
    AddressEntry& cells = addressTableRow(row);
    cells[TabLastName] = e.lastName;
    cells[TabFirstName] = e.firstName;
    cells[TabHome] = e.home;
    cells[TabWork] = e.work;
    cells[TabExtension] = e.extension;
    cells[TabMobile] = e.mobile;
}

void setColours(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

// The list model is a child of the form, which deletes it.
frmDial::frmDial() : QMainWindow(nullptr), m_ui(std::make_unique<Ui::frmDial>()), m_list(new DialList(this))
{
    // Must come before placeControls, which loads the button pictures from this resource.
    initDialPictures();
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame);
    setProperty("HelpContextID", HelpContextDial);
    placeControls();
    connectHandlers();
    // At its first showing, which follows the load, and again as the user comes back to it (from the
    // setup window, say).
    onInUseAgain(this, [this] { Form_Activate(); });
    // Comes last, since it fills the grid and needs the controls placed and connected.
    Form_Load();
}

frmDial::~frmDial() = default;

void frmDial::placeControls()
{
    QFont bold("MS Sans Serif");
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    // The window's bold font passes down to its controls; those listed below are set back to
    // regular.
    setFont(bold);
    QFont regular = bold;
    regular.setBold(false);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->cmdDial), static_cast<QWidget*>(m_ui->cmdModem),
                       static_cast<QWidget*>(m_ui->cmdDone), static_cast<QWidget*>(m_ui->Status),
                       static_cast<QWidget*>(m_ui->SearchText)})
        w->setFont(regular);
    // Each picture bears the name of its button, so renaming a button means renaming its file too.
    for (const char* name : {"cmdDial", "cmdModem", "cmdDone"})
        findChild<QToolButton*>(name)->setIcon(QIcon(QString(":/frmDial/%1.png").arg(name)));
    // The qualifier is needed because this method has the same name as the free function and hides
    // it.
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
    connect(m_ui->Grid1, &QTableView::clicked, this,
            [this](const QModelIndex& index) { Grid1_Click(index.row(), index.column()); });
    // A click on a column heading is passed on as row -1, which Grid1_Click turns into the first
    // row.
    connect(m_ui->Grid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Grid1_Click(-1, column); });
    // Qt reports the first click of a double click before this signal, so Grid1_Click has already
    // chosen the number by the time it is dialled.
    connect(m_ui->Grid1, &QTableView::doubleClicked, this, &frmDial::Grid1_DblClick);
    connect(m_ui->SearchText, &QLineEdit::textChanged, this, &frmDial::SearchText_Change);
    // The filter sees Enter and Ctrl+Tab before the grid can handle them itself.
    m_ui->Grid1->installEventFilter(this);
}

void frmDial::setUpGrid()
{
    QTableView* grid = m_ui->Grid1;
    m_list->setEntries({}); // the blank row until the list is read
    // The widths below need the columns that the model brings, and the connection at the end needs
    // the selection model that setModel creates.
    grid->setModel(m_list);
    for (int c = 0; c < DialList::ColumnCount; ++c)
        grid->setColumnWidth(c, twipsToPixels(ColumnTwips[c]));
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(twipsToPixels(RowTwips));
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
    // Tab leaves the grid for the buttons; Ctrl+Tab and the arrows move inside it.
    grid->setTabKeyNavigation(false);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { chooseByKeyboard(current); });
}

void frmDial::Form_Load()
{
    Trap("frmDial:Form_Load", [this] {
        // It takes no frame of its own: its boxes bear the title of the list it is opened as.
        setMsgTitle(this, "Personal Phone List");
        LoadDialerSetup();
        setUpGrid();
        m_DialCount = 0;
        m_numberChosen = false;
        readContacts();
        MSComm1().setInputLen(0);
        // The main window is hidden as the last step, so an error raised further up leaves it on
        // the screen. An unreachable server is no such error: readContacts reports it and the form
        // still opens with its blank row.
        if (QWidget* main = mainForm())
            main->hide();
    });
}

void frmDial::loadContacts()
{
    // Closing a recordset that is not open raises ObjectClosed, which does no harm here.
    Ignoring({Err::ObjectClosed}, [] { sharedRecordsets().ContactsRecordset.Close(); });
    // The list reads its rows as they are shown, into the address table too; the recordset holds
    // no read open between them.
    Recordset rs;
    // A static cursor can give its record count, which sizes the address table and decides whether
    // the search box is shown.
    rs.Open(contactsQuery(), DataConn, CursorType::Static, LockType::ReadOnly);
    if (rs.atEOF()) {
        m_ui->cmdDial->setEnabled(false);
        return;
    }
    m_DialCount = rs.RecordCount();
    addressTableRow(m_DialCount); // the table grows once
    m_list->setRecords(rs, writeAddressTableRow);
    // With 20 entries the search label and box appear; with 19 they are hidden.
    const bool searchable = m_DialCount >= SearchFromEntries;
    m_ui->SearchLabel->setVisible(searchable);
    m_ui->SearchText->setVisible(searchable);
}

// Reads the list and returns false when the server could not be reached. Only that error is held
// back; others go on to the caller. After a failure the next dial, grid click or change of the
// search text calls this again.
bool frmDial::readContacts()
{
    m_contactsPending = false;
    if (Ignoring({Err::InvalidPath}, [this] { loadContacts(); }) == 0)
        return true;
    m_contactsPending = true;
    TellServerUnreachable("frmDial:loadContacts");
    return false;
}

void frmDial::Form_Activate()
{
    // A port number below 1 means that there is no port to dial through. This is looked at again
    // whenever the form comes back into use, so a port chosen in the setup window takes effect at
    // once.
    const bool withPort = DialPortNumber() >= 1;
    m_ui->cmdDial->setEnabled(withPort);
    m_ui->mnuDial->setEnabled(withPort);
}

void frmDial::ShowDialStatus(const QString& text)
{
    m_ui->Status->setPlainText(text);
}

// The grid's current cell is the only record of which number is chosen, so it has to be set before
// this is called.
QString frmDial::currentCellText() const
{
    const QModelIndex current = m_ui->Grid1->currentIndex();
    return m_list->cellText(current.row(), current.column());
}

void frmDial::cmdDial_Click()
{
    // This click only reads the list again. It does not go on to dial, because no number could be
    // chosen from the blank grid.
    if (m_contactsPending) {
        Trap("frmDial:cmdDial_Click", [this] { readContacts(); });
        return;
    }
    // Until a number is chosen there is nothing to dial.
    if (!m_numberChosen)
        return;
    // When the dialling does not go through, the status text and the search text stay as they are.
    if (!DialNumber(currentCellText(), this))
        return;
    ShowDialStatus(QString());
    if (m_ui->SearchText->isVisible()) {
        // Clearing the box calls SearchText_Change with an empty text, which returns without
        // touching the selection. The number therefore stays chosen and can be dialled again.
        m_ui->SearchText->clear();
        m_ui->SearchText->setFocus();
    }
}

// The menu, a double click and Enter in the grid come through here, so the button's state decides
// for them too.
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
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dialWhenEnabled();
            return true;
        }
        // Qt usually reports Shift+Tab as Key_Backtab, so either that key or the Shift modifier
        // means going back. Without Ctrl the key is passed on and leaves the grid.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && keyEvent->modifiers().testFlag(Qt::ControlModifier)) {
            const bool back = key == Qt::Key_Backtab || keyEvent->modifiers().testFlag(Qt::ShiftModifier);
            moveInGrid(back ? -1 : 1);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The cell after (or before) the current one, row by row.
void frmDial::moveInGrid(int step)
{
    QTableView* grid = m_ui->Grid1;
    const int columns = m_list->columnCount();
    const int cells = m_list->rowCount() * columns;
    if (cells == 0)
        return;
    const QModelIndex current = grid->currentIndex();
    // Cells are numbered row by row from 0, and -1 stands for no current cell, so that a step
    // forward lands on the first one.
    const int at = current.isValid() ? current.row() * columns + current.column() : -1;
    // With five columns, row 2 and column 4 make cell 14; one step on is 15, which is row 3 and
    // column 0. At either end the position stays put and does not wrap around.
    const int next = qBound(0, at + step, cells - 1);
    grid->setCurrentIndex(m_list->index(next / columns, next % columns));
}

// A number the keys move onto is chosen as a click chooses it; a name or an extension is no number.
void frmDial::chooseByKeyboard(const QModelIndex& current)
{
    // The current cell also changes when the search or a mouse press moves it. The search leaves
    // the focus in its own box and a press still holds a button down, so both are left to their
    // own handlers.
    if (!current.isValid() || !m_ui->Grid1->hasFocus() || QApplication::mouseButtons() != Qt::NoButton)
        return;
    const int column = current.column();
    // Moving onto a name, an extension or an empty cell withdraws the earlier choice, so that Dial
    // does nothing until a number is reached.
    m_numberChosen = (column == ColHome || column == ColWork || column == ColMobile) &&
                     !m_list->cellText(current.row(), column).isEmpty();
    if (!m_numberChosen)
        return;
    m_kind = column == ColHome ? "Home" : column == ColWork ? "Work" : "Mobile";
    showSelection(m_list->cellText(current.row(), ColName));
}

// Takes the kind from m_kind and the number from the current cell, so both have to be set before
// the call.
void frmDial::showSelection(const QString& name)
{
    ShowDialStatus(m_kind + " number selected: \n" + name + "\n" + currentCellText());
}

void frmDial::Grid1_Click(int row, int column)
{
    // The click was made on the blank row, so it serves only to read the list again.
    if (m_contactsPending) {
        Trap("frmDial:Grid1_Click", [this] { readContacts(); });
        return;
    }
    QTableView* grid = m_ui->Grid1;
    const int r = qMax(row, 0); // the header row stands for the first row
    int c = column;
    // A name stands for the home number and an extension for the work number it belongs to. If
    // that number is empty, the other of the two is taken: for a contact with only a work number,
    // a click on the name goes to home, finds it empty and ends on work.
    if (c == ColName)
        c = ColHome;
    if (c == ColExtension)
        c = ColWork;
    auto empty = [&](int col) { return m_list->cellText(r, col).isEmpty(); };
    if (c == ColHome && empty(ColHome))
        c = ColWork;
    if (c == ColWork && empty(ColWork))
        c = ColHome;
    m_kind = c == ColHome ? "Home" : c == ColWork ? "Work" : "Mobile";
    grid->setCurrentIndex(m_list->index(r, c));
    // Set after the move, because changing the current cell can run chooseByKeyboard, which writes
    // the same flag.
    m_numberChosen = true;
    showSelection(m_list->cellText(r, ColName));
}

void frmDial::SearchText_Change(const QString& text)
{
    // Unlike a click, the search carries on once the list has been read, since the typed text
    // still applies.
    if (m_contactsPending && !readContacts())
        return;
    if (text.isEmpty())
        return;
    const QList<DialEntry>& entries = m_list->entries();
    int hit = 0;
    // Entries are counted from 1 here, so that 0 can mean no match. The first match in list order
    // wins, and without one the earlier selection stays.
    for (int entry = 1; entry <= entries.size() && hit == 0; ++entry) {
        if (nameStartsWith(entries.at(entry - 1).lastName, text))
            hit = entry;
    }
    if (hit == 0)
        return;
    m_DialIndex = hit;
    const DialEntry& found = entries.at(hit - 1);
    QTableView* grid = m_ui->Grid1;
    const bool homeEmpty = found.home.isEmpty();
    m_kind = homeEmpty ? "Work" : "Home";
    grid->setCurrentIndex(m_list->index(hit - 1, homeEmpty ? ColWork : ColHome));
    // The focus is in the search box while typing, so chooseByKeyboard does not act on the move
    // and the choice is recorded here.
    m_numberChosen = true;
    // Grid rows count the header row: entry n is grid row n.
    const int gridRows = m_DialCount + 1;
    // With 100 entries there are 101 grid rows. Entry 50 gives 64, which is below 101, so it goes
    // to the top itself. Entry 95 gives 109, so entry 81 goes to the top and the hit stands 14
    // rows below it. In a short list the lower bound of 1 applies: entry 7 of 20 gives 21, not
    // below 21, and 7 - 14 would be negative.
    const int top = hit + ScrollSpan < gridRows ? hit : qMax(1, hit - ScrollSpan);
    // The model's rows start at 0 and have no header row, hence the 1 taken off.
    grid->scrollTo(m_list->index(top - 1, 0), QAbstractItemView::PositionAtTop);
    showSelection(found.firstName + " " + found.lastName);
}

// The button and both menu items end in close, so that closeEvent is the one place where the main
// window is brought back.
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
