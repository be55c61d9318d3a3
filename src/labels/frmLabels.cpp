#include "labels/frmLabels.h"

#include "ui_frmLabels.h"

#include "common/FieldColours.h"
#include "common/ProgramIdentity.h"
#include "common/TextRoutines.h"
#include "common/Trap.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/AddressComposer.h"
#include "envelopes/FontChoice.h"
#include "envelopes/FontSpec.h"
#include "envelopes/PrintRoutines.h"
#include "envelopes/ReturnAddressPicker.h"
#include "envelopes/ReturnAddressStore.h"
#include "envelopes/frmLookup.h"
#include "framework/ControlArray.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "labels/LabelZip.h"
#include "labels/TemplateLabel.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/RtError.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "postage/PostalRates.h"
#include "postage/frmPostage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>
#include <QTimer>

namespace rolvek {

namespace {

constexpr int HelpContextLabels = 1500;
constexpr int ReturnLineCount = 4;
constexpr int AddressLineCount = 5;
constexpr int QueueColumns = 5;
constexpr int HeadedColumns = 3;
constexpr int HeadedColumnTwips = 2605;

const char* const Ordinals[] = {"", "1st", "2nd", "3rd", "4th", "5th"};

void setBackColor(QWidget* w, const QColor& colour)
{
    if (!colour.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

void showMessage(const QString& text, int flags, const QString& title = {})
{
    MsgBox(text, flags, title);
}

// A label of the sheet as its place button shows it: blank when free, struck through when used.
QIcon placePicture(bool used)
{
    QPixmap picture(32, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(used ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 15), 3, 3);
    if (used) {
        p.drawLine(4, 4, 28, 12);
        p.drawLine(4, 12, 28, 4);
    }
    return QIcon(picture);
}

QTableWidgetItem* queueItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    return item;
}

// A press or a key that opens a drop-down list.
bool opensList(const QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_F4 ||
           ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers().testFlag(Qt::AltModifier));
}

} // namespace

frmLabels::frmLabels()
    : QMainWindow(nullptr), m_ui(std::make_unique<Ui::frmLabels>()),
      m_sheet({[this](int index) { showPlace(index); },
               [this](bool enabled) {
                   m_ui->cmdAddList->setEnabled(enabled);
                   m_ui->cmdDuplicate->setEnabled(enabled);
               }}),
      m_usedPicture(placePicture(true)), m_freePicture(placePicture(false))
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    setProperty("HelpContextID", HelpContextLabels);
    QFont bold = font();
    bold.setBold(true);
    for (QGroupBox* frame : {m_ui->fraReturn, m_ui->fraAddressee}) {
        frame->setStyleSheet("QGroupBox { color: #0000FF; }");
        frame->setFont(bold);
    }
    m_ui->mnuD30->setSeparator(true);
    m_ui->mnuD31->setSeparator(true);
    m_ui->Rtitle->setInsertPolicy(QComboBox::NoInsert);
    m_ui->Rtitle->setEditText("<none>");
    m_returnAddress = new ReturnAddressPicker(this, m_ui->Rtitle, {RLine(1), RLine(2), RLine(3), RLine(4)},
                                              "frmLabels:LoadReturnAddr", "Rtitle_Click");
    m_ui->Current_Printer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {m_ui->lblDescription, m_ui->lblLabelName, m_ui->lblRName, m_ui->lblRAddress, m_ui->lblMName,
                          m_ui->lblMAddress})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ui->lblMark->setAlignment(Qt::AlignCenter);
    m_ui->cmdPostage->setIcon(QIcon::fromTheme("accessories-calculator"));
    m_ui->cmdAddress->setIcon(QIcon::fromTheme("x-office-address-book"));
    m_ui->cmdSetupPrinter->setIcon(QIcon::fromTheme("printer"));
    m_ui->cmdPrint->setIcon(QIcon::fromTheme("document-print"));
    m_ui->cmdPrintSheet->setIcon(QIcon::fromTheme("document-print-preview"));
    m_ui->cmdReturn->setIcon(QIcon::fromTheme("go-previous"));
    placeControls();
    setUpGrid();
    setUpPlaces();
    connectHandlers();
    setUpHints();
    Form_Load();
}

frmLabels::~frmLabels()
{
    if (LabelsRecordset.isOpen())
        LabelsRecordset.Close();
}

frmLabels* frmLabels::showModeless()
{
    frmLabels* w = LoadForm<frmLabels>();
    ShowForm(w);
    return w;
}

void frmLabels::placeControls()
{
    rolvek::placeControls(this,
                          {
                              {"Current_Printer", 2880, 0, 5295, 255},    {"fraReturn", 120, 240, 8055, 2535},
                              {"lblDescription", 120, 270, 1260, 255},    {"Rtitle", 1440, 240, 3735, 315},
                              {"lblLabelName", 120, 630, 1260, 255},      {"cboLabelName", 1440, 600, 3735, 315},
                              {"lblRName", 120, 975, 1260, 255},          {"RLine_1", 1440, 960, 3732, 288},
                              {"lblRAddress", 120, 1335, 1260, 255},      {"RLine_2", 1440, 1320, 3732, 288},
                              {"RLine_3", 1440, 1680, 3732, 288},         {"RLine_4", 1440, 2040, 3732, 288},
                              {"lblMark", 5400, 180, 2535, 255},          {"fraLabels", 5400, 420, 2535, 2010},
                              {"fraAddressee", 120, 2820, 8055, 3435},    {"lblMName", 120, 255, 1260, 255},
                              {"MLine_1", 1440, 240, 4095, 285},          {"lblMAddress", 120, 555, 1260, 255},
                              {"MLine_2", 1440, 540, 4095, 285},          {"MLine_3", 1440, 840, 4095, 285},
                              {"MLine_4", 1440, 1140, 4095, 285},         {"MLine_5", 1440, 1440, 4095, 285},
                              {"chkSelect_0", 5640, 240, 2295, 255},      {"chkSelect_1", 5640, 540, 2295, 255},
                              {"cmdClear", 5640, 900, 1455, 375},         {"cmdAddList", 5640, 1320, 1455, 375},
                              {"cmdDuplicate", 5640, 1320, 1455, 375},    {"grdAddressees", 120, 1800, 7815, 1515},
                              {"cmdPostage", 8280, 240, 1215, 975},       {"cmdAddress", 8280, 1200, 1215, 975},
                              {"cmdSetupPrinter", 8280, 2160, 1215, 975}, {"cmdPrint", 8280, 3120, 1215, 975},
                              {"cmdPrintSheet", 8280, 4080, 1215, 975},   {"cmdReturn", 8280, 5040, 1215, 975},
                          });
    // Two columns of five, laid out as the labels lie on the sheet.
    for (int i = 0; i < LabelSheet::Places; ++i) {
        const int column = i % 2;
        const int row = i / 2;
        if (QToolButton* b = cmdUsedLabel(i))
            b->setGeometry(twipsToPixels(QRect(120 + column * 1185, 240 + row * 345, 1110, 330)));
    }
    for (QGroupBox* frame : {m_ui->fraLabels, m_ui->fraReturn, m_ui->fraAddressee})
        keepClearOfCaption(frame);
    placeUsedLabelColumn();
}

// The used-label heading and its frame stand below the return frame's caption. Where the frame then
// reaches past the return frame's foot, the return frame takes the free room above the addressee frame
// and the used-label frame gives up the rest at its own foot.
void frmLabels::placeUsedLabelColumn()
{
    QGroupBox* outer = m_ui->fraReturn;
    QLabel* heading = m_ui->lblMark;
    QGroupBox* frame = m_ui->fraLabels;
    const int down = clearOfCaption(outer).top() - heading->y();
    if (down > 0)
        heading->move(heading->x(), heading->y() + down);
    const int top = qMax(frame->y(), heading->geometry().bottom() + 2);
    const int wanted = top + frame->height() - 1;
    int foot = clearOfCaption(outer).bottom();
    if (wanted > foot) {
        const int free = m_ui->fraAddressee->y() - 2 - outer->geometry().bottom();
        const int grow = qBound(0, wanted - foot, free);
        outer->resize(outer->width(), outer->height() + grow);
        foot += grow;
    }
    frame->setGeometry(frame->x(), top, frame->width(), qMin(frame->height(), foot - top + 1));
    spreadUsedLabelRows();
}

// The five rows keep their designed height and pitch where the frame holds them, else share its height
// evenly, a pixel apart at the least.
void frmLabels::spreadUsedLabelRows()
{
    constexpr int rows = LabelSheet::Places / 2;
    const QRect inside = clearOfCaption(m_ui->fraLabels);
    const int designedPitch = cmdUsedLabel(2)->y() - cmdUsedLabel(0)->y();
    const int height = qMin(cmdUsedLabel(0)->height(), (inside.height() - (rows - 1)) / rows);
    const int span = inside.height() - height;
    for (int i = 0; i < LabelSheet::Places; ++i) {
        const int row = i / 2;
        QToolButton* b = cmdUsedLabel(i);
        b->setGeometry(b->x(), inside.top() + qMin(row * designedPitch, row * span / (rows - 1)), b->width(), height);
    }
}

void frmLabels::setUpGrid()
{
    QTableWidget* g = m_ui->grdAddressees;
    g->verticalHeader()->setVisible(false);
    SetGridRowHeight(g);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setWordWrap(false);
    g->setColumnCount(QueueColumns);
    g->setRowCount(1);
    const char* headings[] = {"Name", "Address Line 1", "Address Line 2"};
    QFont bold = g->font();
    bold.setBold(true);
    for (int c = 0; c < HeadedColumns; ++c) {
        auto* head = new QTableWidgetItem(QString::fromLatin1(headings[c]));
        head->setFlags(Qt::ItemIsEnabled);
        head->setFont(bold);
        g->setItem(0, c, head);
        // The three headed columns share the grid inside its frame, each whole in view.
        g->setColumnWidth(c,
                          qMin(twipsToPixels(HeadedColumnTwips), (g->width() - 2 * g->frameWidth()) / HeadedColumns));
    }
    // Row 0 stays the queue's heading row, shown as the grid's header so that it stays in view.
    g->setHorizontalHeaderLabels({headings[0], headings[1], headings[2], QString(), QString()});
    g->horizontalHeader()->setFont(bold);
    g->horizontalHeader()->setHighlightSections(false);
    g->setRowHidden(0, true);
    g->setCurrentCell(0, 0);
    showUsedColumns();
}

void frmLabels::setUpPlaces()
{
    for (int i = 0; i < LabelSheet::Places; ++i) {
        QToolButton* b = cmdUsedLabel(i);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(24, 12));
        connect(b, &QToolButton::clicked, this, [this, i] { cmdUsedLabel_Click(i); });
        showPlace(i);
    }
}

void frmLabels::showPlace(int index)
{
    QToolButton* b = cmdUsedLabel(index);
    if (!b)
        return;
    b->setText(m_sheet.Caption(index));
    b->setIcon(m_sheet.LabelUsed(index) ? m_usedPicture : m_freePicture);
    b->setProperty("Tag", m_sheet.Tag(index));
}

void frmLabels::connectHandlers()
{
    connect(m_ui->cboLabelName, qOverload<int>(&QComboBox::activated), this, &frmLabels::cboLabelName_Click);
    for (int n = 1; n <= AddressLineCount; ++n)
        connect(MLine(n), &QLineEdit::textChanged, this, [this, n] { MLine_Change(n); });
    connect(m_ui->cmdAddList, &QPushButton::clicked, this, &frmLabels::cmdAddList_Click);
    connect(m_ui->cmdDuplicate, &QPushButton::clicked, this, &frmLabels::cmdDuplicate_Click);
    connect(m_ui->cmdClear, &QPushButton::clicked, this, &frmLabels::cmdClear_Click);
    connect(m_ui->cmdAddress, &QToolButton::clicked, this, &frmLabels::cmdAddress_Click);
    connect(m_ui->chkSelect_0, &QCheckBox::clicked, this, &frmLabels::chkSelect_Click);
    connect(m_ui->chkSelect_1, &QCheckBox::clicked, this, &frmLabels::chkSelect_Click);
    connect(m_ui->cmdPostage, &QToolButton::clicked, this, &frmLabels::cmdPostage_Click);
    connect(m_ui->mnuPostage, &QAction::triggered, this, &frmLabels::cmdPostage_Click);
    connect(m_ui->cmdReturn, &QToolButton::clicked, this, &frmLabels::cmdReturn_Click);
    connect(m_ui->mnuReturn, &QAction::triggered, this, &frmLabels::cmdReturn_Click);
    connect(m_ui->cmdPrint, &QToolButton::clicked, this, &frmLabels::cmdPrint_Click);
    connect(m_ui->mnuPrint, &QAction::triggered, this, &frmLabels::cmdPrint_Click);
    connect(m_ui->cmdPrintSheet, &QToolButton::clicked, this, &frmLabels::cmdPrintSheet_Click);
    connect(m_ui->cmdSetupPrinter, &QToolButton::clicked, this, &frmLabels::cmdSetupPrinter_Click);
    connect(m_ui->mnuPSetup, &QAction::triggered, this, &frmLabels::cmdSetupPrinter_Click);
    connect(m_ui->mnuAssignFonts_0, &QAction::triggered, this, [this] { mnuAssignFonts_Click(0); });
    connect(m_ui->mnuAssignFonts_1, &QAction::triggered, this, [this] { mnuAssignFonts_Click(1); });
    connect(m_ui->mnuContents, &QAction::triggered, this, [] { rtnHelpContents(QString()); });
    connect(m_ui->mnuWeb1, &QAction::triggered, this, [this] { ShellOpenFile(settings().Web1URL, this); });
    connect(m_ui->mnuWeb2, &QAction::triggered, this, [this] { ShellOpenFile(settings().Web2URL, this); });
    connect(m_ui->mnuAbout, &QAction::triggered, this, [this] { ShowAboutBox(this); });
}

void frmLabels::setUpHints()
{
    m_ui->cboLabelName->installEventFilter(this);
    QList<QWidget*> enterMovesOn = {m_ui->Rtitle, m_ui->cmdPostage, m_ui->cmdPrint, m_ui->cmdSetupPrinter,
                                    m_ui->cmdReturn};
    for (int n = 1; n <= AddressLineCount; ++n)
        enterMovesOn << MLine(n);
    for (int n = 1; n <= ReturnLineCount; ++n)
        enterMovesOn << RLine(n);
    for (QWidget* w : enterMovesOn) {
        installEnterToTab(w);
        w->installEventFilter(this);
    }
}

bool frmLabels::eventFilter(QObject* watched, QEvent* event)
{
    // A list opened that could not be read while the server was away is read first; still away, it
    // is told and the list stays shut.
    if ((watched == m_ui->cboLabelName || watched == m_ui->Rtitle) && opensList(event) && !readRows())
        return true;
    if (event->type() != QEvent::FocusIn)
        return QMainWindow::eventFilter(watched, event);
    static const QHash<QString, QString> hints = {
        {"Rtitle", "Select a return Address"},
        {"cmdPostage", "Calculate the Postage Required"},
        {"cmdPrint", "Print Label"},
        {"cmdSetupPrinter", "Setup Printer"},
        {"cmdReturn", "Return to Previous Screen"},
    };
    const QString name = controlName(watched);
    const int index = controlIndex(watched);
    if (name == "MLine" || name == "RLine") {
        const QString of = name == "MLine" ? " Line of TO: Address" : " Line of Return Address";
        SetStatusBar(this, QString("Enter ") + Ordinals[index] + of);
        // Tab selects the line itself; a click places the caret after this, so the selection waits.
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (hints.contains(watched->objectName())) {
        SetStatusBar(this, hints.value(watched->objectName()));
    }
    return QMainWindow::eventFilter(watched, event);
}

QLineEdit* frmLabels::RLine(int n) const
{
    return qobject_cast<QLineEdit*>(control(this, "RLine", n));
}

QLineEdit* frmLabels::MLine(int n) const
{
    return qobject_cast<QLineEdit*>(control(this, "MLine", n));
}

QToolButton* frmLabels::cmdUsedLabel(int index) const
{
    return qobject_cast<QToolButton*>(control(this, "cmdUsedLabel", index));
}

void frmLabels::Form_Load()
{
    Trap("frmLabels:Form_Load", [this] {
        SetWaitCursor();
        SetupFormFrame(this, "Label Addresser", 1);
        m_fonts.RAddrFont = DefaultAddressFont();
        m_fonts.AddrFont = DefaultAddressFont();
        for (int n = 1; n <= ReturnLineCount; ++n)
            setBackColor(RLine(n), fieldColours().ColorHighlight);
        setBackColor(m_ui->grdAddressees, fieldColours().ColorLocked);
        readRows();
        setBackColor(m_ui->cboLabelName, fieldColours().ColorEditable);
        setBackColor(m_ui->Rtitle, fieldColours().ColorLocked);
        ResetUsedLabels(true);
        m_ui->fraLabels->setEnabled(true);
        m_ui->cmdDuplicate->setVisible(false);
        m_ui->cmdAddList->setVisible(false);
        m_ui->Current_Printer->setText(ActivePrinterCaption());
        m_ui->cmdAddList->setEnabled(true);
        if (QWidget* main = mainForm())
            main->hide();
        SetDefaultCursor();
        m_returnAddress->ReturnAddrChanged = false;
    });
}

bool frmLabels::readRows()
{
    if (m_returnAddressesPending)
        m_returnAddressesPending = !m_returnAddress->LoadReturnAddr();
    if (m_labelsPending) {
        m_labelsPending = !LoadLabels();
        // An empty stock list leaves nothing to choose; the window still opens.
        if (!m_labelsPending && m_ui->cboLabelName->count() > 0) {
            m_ui->cboLabelName->setCurrentIndex(0);
            cboLabelName_Click();
        }
    }
    if (m_preferencesPending)
        m_preferencesPending = !LoadPreferences();
    return !m_returnAddressesPending && !m_labelsPending && !m_preferencesPending;
}

bool frmLabels::LoadLabels()
{
    return Trap("LoadLabels", [this] {
        if (LabelsRecordset.isOpen())
            LabelsRecordset.Close();
        LabelsRecordset.Open("SELECT * FROM Labels", DataConn, CursorType::Static, LockType::ReadOnly);
        if (LabelsRecordset.atEOF()) {
            showMessage("No Label Information\r\nStart by adding new Label information", vbInformation);
            return;
        }
        m_ui->cboLabelName->clear();
        for (LabelsRecordset.MoveFirst(); !LabelsRecordset.atEOF(); LabelsRecordset.MoveNext())
            m_ui->cboLabelName->addItem(LabelsRecordset.fieldTextOr("Name"), LabelsRecordset.fieldInt("UseTemplate"));
        LabelsRecordset.MoveFirst();
    });
}

bool frmLabels::sheetStockChosen() const
{
    return GetComboValue(m_ui->cboLabelName).toInt() == 0;
}

void frmLabels::cboLabelName_Click()
{
    const bool sheet = sheetStockChosen();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->fraLabels), static_cast<QWidget*>(m_ui->lblMark),
                       static_cast<QWidget*>(m_ui->cmdPrintSheet), static_cast<QWidget*>(m_ui->grdAddressees)})
        w->setVisible(sheet);
    if (!sheet)
        m_ui->cmdAddList->setVisible(false);
    setPrintPicture(sheet ? "Printer4.ico" : "Brother.ico");
}

void frmLabels::setPrintPicture(const QString& iconName)
{
    for (const QString& file : {program().AppFolder + iconName, program().AppFolder + "Graphics/" + iconName}) {
        if (QFileInfo(file).isFile()) {
            m_ui->cmdPrint->setIcon(QIcon(file));
            return;
        }
    }
}

void frmLabels::MLine_Change(int index)
{
    SetDataChanged(this, true, 0);
    if (VbTrim(MLine(index)->text()).isEmpty()) {
        m_ui->cmdAddList->setVisible(false);
        m_ui->cmdClear->setVisible(false);
        m_ui->cmdDuplicate->setVisible(queueCount() > 0);
        return;
    }
    m_ui->cmdDuplicate->setVisible(false);
    if (m_ui->cboLabelName->currentIndex() < 0 || sheetStockChosen())
        m_ui->cmdAddList->setVisible(true);
    m_ui->cmdClear->setVisible(true);
}

int frmLabels::queueCount() const
{
    return m_ui->grdAddressees->rowCount() - 1;
}

AddressLines frmLabels::typedLines() const
{
    AddressLines lines;
    for (int n = 1; n <= AddressLineCount; ++n)
        lines[std::size_t(n)] = MLine(n)->text();
    return lines;
}

LabelQueue frmLabels::queuedEntries() const
{
    const QTableWidget* g = m_ui->grdAddressees;
    LabelQueue queue;
    for (int r = 1; r < g->rowCount(); ++r) {
        AddressLines entry;
        for (int c = 0; c < QueueColumns; ++c) {
            const QTableWidgetItem* cell = g->item(r, c);
            entry[std::size_t(c + 1)] = cell ? cell->text() : QString();
        }
        queue << entry;
    }
    return queue;
}

void frmLabels::appendEntry(const AddressLines& entry)
{
    QTableWidget* g = m_ui->grdAddressees;
    const int row = g->rowCount();
    g->insertRow(row);
    for (int c = 0; c < QueueColumns; ++c)
        g->setItem(row, c, queueItem(entry[std::size_t(c + 1)]));
    g->setCurrentCell(row, 0);
    showUsedColumns();
}

// The unheaded columns of lines 4 and 5 show once an entry fills them: till then the grid has no
// scroll bar to nothing.
void frmLabels::showUsedColumns()
{
    QTableWidget* g = m_ui->grdAddressees;
    for (int c = HeadedColumns; c < QueueColumns; ++c) {
        bool used = false;
        for (int r = 1; r < g->rowCount() && !used; ++r)
            used = g->item(r, c) && !g->item(r, c)->text().trimmed().isEmpty();
        g->setColumnHidden(c, !used);
    }
}

// The grid shows the queue as the sheet left it after a run.
void frmLabels::showQueue(const LabelQueue& queue)
{
    m_ui->grdAddressees->setRowCount(1);
    m_ui->grdAddressees->setCurrentCell(0, 0);
    for (const AddressLines& entry : queue)
        appendEntry(entry);
    showUsedColumns();
}

bool frmLabels::rtnLabelRoom()
{
    return m_sheet.rtnLabelRoom(queueCount());
}

void frmLabels::ResetUsedLabels(bool all)
{
    m_sheet.ResetUsedLabels(all);
}

void frmLabels::cmdUsedLabel_Click(int index)
{
    m_sheet.ToggleUsedLabel(index);
}

void frmLabels::cmdAddList_Click()
{
    if (VbTrim(MLine(1)->text()).isEmpty()) {
        QApplication::beep();
        return;
    }
    if (!rtnLabelRoom())
        return;
    m_ui->cmdPrintSheet->setEnabled(queueCount() == 0);
    const AddressLines entry = typedLines();
    LastEntry = entry;
    for (int n = 1; n <= AddressLineCount; ++n)
        MLine(n)->clear();
    appendEntry(entry);
    RemoveBlankGridRow(m_ui->grdAddressees);
    m_ui->cmdDuplicate->setVisible(true);
    MLine(1)->setFocus();
    SetDataChanged(this, false, 0);
}

void frmLabels::cmdDuplicate_Click()
{
    if (queueCount() == 0) {
        QApplication::beep();
    } else if (rtnLabelRoom()) {
        appendEntry(queuedEntries().constLast());
        RemoveBlankGridRow(m_ui->grdAddressees);
        m_ui->cmdDuplicate->setVisible(true);
        m_ui->cmdAddList->setVisible(false);
    }
    MLine(1)->setFocus();
}

void frmLabels::cmdClear_Click()
{
    for (int n = 1; n <= AddressLineCount; ++n)
        MLine(n)->clear();
    SetDataChanged(this, false, 0);
}

void frmLabels::cmdAddress_Click()
{
    if (recordState(this).DataChanged)
        cmdAddList_Click();
    SetStatusBar(this, "Loading Personal Address List Screen");
    m_lookupOpened = true;
    if (const std::optional<AddressChoice> choice = frmLookup::showModal(this)) {
        SelectedAddress = choice->entry;
        const NameOptions options = nameOptions();
        showAddressee(choice->home ? LoadHomeAddress(SelectedAddress, options)
                                   : LoadOfficeAddress(SelectedAddress, options));
        MLine(1)->setFocus();
    }
    SetDefaultCursor();
}

// The home address, also after an office one was chosen; before the lookup has been opened from here
// there is no contact to compose and typed lines stay.
void frmLabels::chkSelect_Click()
{
    if (m_lookupOpened)
        showAddressee(LoadHomeAddress(SelectedAddress, nameOptions()));
}

NameOptions frmLabels::nameOptions() const
{
    return {m_ui->chkSelect_0->isChecked(), m_ui->chkSelect_1->isChecked()};
}

// Blanks first, as each line is written on its own: the last line filled decides which entry buttons show.
void frmLabels::showAddressee(const AddressLines& lines)
{
    for (int n = 1; n <= AddressLineCount; ++n)
        MLine(n)->setText(" ");
    for (int n = 1; n <= AddressLineCount; ++n)
        MLine(n)->setText(lines[std::size_t(n)]);
}

// The calculator beside the window, "Oversized?" ticked unless the stock is named after an envelope
// size of standard letter shape: a stock that names no envelope size counts as oversized.
void frmLabels::cmdPostage_Click()
{
    frmPostage::showForItem(rtnIsOversize(m_ui->cboLabelName->currentText()), false);
}

void frmLabels::mnuAssignFonts_Click(int index)
{
    ChooseFont(index == 0 ? m_fonts.RAddrFont : m_fonts.AddrFont);
    m_fontsChosen = true;
}

void frmLabels::cmdReturn_Click()
{
    close();
}

void frmLabels::closeEvent(QCloseEvent* event)
{
    QWidget* main = mainForm();
    if (main && !closingByProgram(this))
        main->show();
    event->accept();
}

void frmLabels::cmdSetupPrinter_Click()
{
    m_ui->Current_Printer->setText(SetupLabelPrinter());
}

ReturnLines frmLabels::returnLines() const
{
    ReturnLines lines;
    for (int n = 1; n <= ReturnLineCount; ++n)
        lines[std::size_t(n)] = RLine(n)->text();
    return lines;
}

bool frmLabels::returnAddressChanged() const
{
    return m_returnAddress->ReturnAddrChanged;
}

bool frmLabels::ValidFieldsLabel(bool useTemplate)
{
    // Lists that could not be read while the server was away are read first; still away, it is told.
    if (!readRows())
        return false;
    if (!useTemplate && recordState(this).DataChanged)
        cmdAddList_Click();
    // A server that cannot be reached has been told: nothing more is asked or printed.
    if (!TestReturnAddress())
        return false;
    if (m_ui->cboLabelName->currentIndex() < 0) {
        showMessage("No Label Size has been Selected!", vbExclamation);
        m_ui->cboLabelName->setFocus();
        return false;
    }
    if (!m_returnAddress->isSelected()) {
        showMessage("No Return Address has been Selected!", vbExclamation);
        m_ui->Rtitle->setFocus();
        return false;
    }
    if (useTemplate)
        return true;
    return m_sheet.ConfirmLabelRun(LabelsRecordset, m_ui->cboLabelName->currentText(), queueCount());
}

void frmLabels::cmdPrint_Click()
{
    if (!sheetStockChosen()) {
        if (ValidFieldsLabel(true))
            PrintTemplateLabel(m_ui->cboLabelName->currentText(), returnLines(), typedLines());
        SetDataChanged(this, false, 0);
        return;
    }
    if (!ValidFieldsLabel(false))
        return;
    LabelQueue queue = queuedEntries();
    if (m_sheet.PrintLabels(queue, returnLines(), m_fonts))
        showQueue(queue);
}

void frmLabels::cmdPrintSheet_Click()
{
    if (recordState(this).DataChanged)
        cmdAddList_Click();
    LabelQueue queue = queuedEntries();
    const int copies = m_sheet.PadFullSheet(queue, LastEntry);
    for (qsizetype i = queue.size() - copies; i < queue.size(); ++i)
        appendEntry(queue[i]);
    if (!ValidFieldsLabel(false))
        return;
    queue = queuedEntries();
    if (m_sheet.PrintFullSheet(queue, returnLines(), m_fonts))
        showQueue(queue);
}

std::optional<LabelStock> frmLabels::chosenStock()
{
    if (!LabelsRecordset.isOpen() || m_ui->cboLabelName->currentIndex() < 0)
        return std::nullopt;
    return FindLabelStock(LabelsRecordset, m_ui->cboLabelName->currentText());
}

LabelZipCode frmLabels::rtnZipBarCode(std::optional<int> row)
{
    if (!row)
        return rolvek::rtnZipBarCode(typedLines());
    const LabelQueue queue = queuedEntries();
    const std::optional<LabelStock> stock = chosenStock();
    if (*row < 1 || *row > queue.size() || !stock)
        return {};
    return rolvek::rtnZipBarCode(queue[*row - 1], &*stock);
}

// ---- Return addresses and preferences ----

bool frmLabels::LoadPreferences()
{
    return Trap("LoadPreferences", [this] {
        Recordset& preferences = sharedRecordsets().PreferencesRecordset;
        if (preferences.isOpen())
            preferences.Close();
        preferences.Open("SELECT * FROM Preferences", DataConn, CursorType::Dynamic, LockType::Optimistic);
        if (preferences.atEOF())
            return;
        // Read late, after an outage, the preferences replace nothing the user has typed or chosen.
        if (!m_returnAddress->ReturnAddrChanged)
            m_returnAddress->selectByText(preferences.fieldTextOr("RAddrName"));
        if (!m_fontsChosen) {
            m_fonts.RAddrFont = PreferredFont(preferences, "RAddr");
            m_fonts.AddrFont = PreferredFont(preferences, "Addr");
        }
    });
}

bool frmLabels::rtnReturnAddrLength()
{
    // An entry without a description could never be chosen again.
    if (VbTrim(m_returnAddress->description()).isEmpty()) {
        showMessage("A Return Address needs a Description.\r\nPlease enter the Return Address Description",
                    vbExclamation);
        return false;
    }
    return m_returnAddress->fitsLimits(m_returnAddress->description());
}

bool frmLabels::TestReturnAddress()
{
    ReturnAddressPicker& picker = *m_returnAddress;
    if (!picker.ReturnAddrChanged)
        return true;
    return Trap("TestReturnAddress", [this, &picker] {
        const QString description = picker.description();
        const bool newEntry = !picker.isSelected();
        const QString question = newEntry ? "Do you want to Add this new record to the Return Address Database?\r\n"
                                          : "The Return Address Information for this record has changed.\r\n"
                                            "Do you want to update the Return Address Database?\r\n";
        if (MsgBox(question, vbQuestion | vbYesNo, newEntry ? QString() : QString("Dialer Program")) != vbYes) {
            picker.ReturnAddrChanged = false;
            return;
        }
        if (rtnReturnAddrLength())
            picker.store(newEntry, description);
    });
}

} // namespace rolvek
