/*
 * Prices an item from its weight and shape and lists the stamp combinations that pay that price.
 * Loading the window shows the rates for one ounce and reads the stamp inventory. The stamps
 * button then loads the rates for the typed weight, checks the input, works out the postage in
 * whole cents and passes it to the search, whose rows reach the grid through the model. The rates
 * live in the shared ratesInForce(), which the setup window changes too. Leaving the weight field
 * loads the rates again and hides the combinations until the next search.
 */
#include "postage/frmPostage.h"

#include "ui_frmPostage.h"

#include "common/FieldColours.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/Twips.h"
#include "platform/VbConvert.h"
#include "platform/windows/WindowFrame.h"
#include "postage/PostalRates.h"
#include "postage/StampCombinationModel.h"
#include "postage/StampSearch.h"
#include "postage/StampValues.h"
#include "postage/frmSetup.h"
#include "postage/frmStamps.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace rolvek {

namespace {

constexpr int HelpContextPostage = 1600;

// Left, top, width and height in twips. Controls inside a frame are measured from that frame's
// corner: Label1_0 has top 330 although its frame starts at 840.
constexpr std::initializer_list<TwipsPlace> Places = {
    {"cmdRates", 4980, 60, 1095, 735},          {"cmdEdit", 6090, 60, 1095, 735},
    {"cmdStamps", 7200, 60, 1095, 735},         {"cmdDone", 8310, 60, 1095, 735},
    {"Frame1", 120, 840, 9390, 2760},           {"Label1_0", 120, 330, 2880, 255},
    {"txtWeightOz", 3060, 300, 855, 285},       {"Label1_1", 120, 690, 2880, 255},
    {"cboStampCount", 3060, 660, 855, 315},     {"chkOversized", 120, 1080, 3795, 255},
    {"Label2_0", 360, 1335, 4800, 225},         {"chkRigid", 120, 1620, 3795, 255},
    {"Label2_1", 360, 1875, 4800, 225},         {"chkNonUniform", 120, 2160, 3795, 255},
    {"Label2_2", 360, 2415, 4800, 225},         {"Label3_0", 5280, 330, 2400, 255},
    {"FirstOunceValue", 7800, 300, 1335, 285},  {"Label3_1", 5280, 690, 2400, 255},
    {"SecondOunceValue", 7800, 660, 1335, 285}, {"Label3_2", 5280, 1050, 2400, 255},
    {"txtOversized", 7800, 1020, 1335, 285},    {"Label3_3", 5280, 1410, 2400, 255},
    {"RequiredPostage", 7800, 1380, 1335, 285}, {"StampsFrame", 120, 3720, 9390, 2820},
    {"StampRpt", 120, 270, 9150, 2430},
};
// Equals the width of StampRpt in Places; the two have to change together, since the column widths
// are worked out from this one.
constexpr int GridWidthTwips = 9150;
// Room for the grid's vertical scroll bar once the rows outgrow it.
constexpr int ScrollBarTwips = 252;
// From this many combinations on, the columns are narrowed for the scroll bar, whatever
// rowsShownWhole() measures.
constexpr int RowsBeforeScrollBar = 10;
// Bounds the combo's entries, the conversion of its text and the check before a search. The
// message of that check spells out "1-7" as plain text, so it has to be changed along with this
// value.
constexpr int MaxStampLimit = 7;

// The number of stamps asked for, as CInt rounds it; 0 for any number beyond the choices, however large,
// which CInt could not hold.
short stampCountOf(const QString& text)
{
    // The margin of 0.5 lets through what may still round to a choice: 7.4 becomes 7. 7.5 gets
    // through as well and becomes 8, which the range check in cmdStamps_Click refuses, while 7.6
    // gives 0 at once and is refused there too.
    const double asked = Val(text);
    return asked > 0 && asked <= MaxStampLimit + 0.5 ? CIntOf(asked) : 0;
}

const char* const ShapeTip = "Over 11-1/2\" long -or- 6-1/8\" high -or- 1/4\" thick";

// The palette is copied, changed in its Base role alone and set again, so the widget keeps its
// other colours.
void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

} // namespace

// setupUi comes first because each later step reaches its widgets through m_ui. The model has the
// dialog as its parent, which deletes it; the view does not take ownership of a model.
frmPostage::frmPostage() : QDialog(nullptr), m_ui(std::make_unique<Ui::frmPostage>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    setProperty("HelpContextID", HelpContextPostage);
    m_combinations = new StampCombinationModel(this);
    m_ui->StampRpt->setModel(m_combinations);
    placeControls();
    connectHandlers();
    Form_Load();
}

// Defined here, where Ui::frmPostage is a complete type; the header only declares it, and the
// unique_ptr cannot delete an incomplete type.
frmPostage::~frmPostage() = default;

frmPostage* frmPostage::instance()
{
    return LoadForm<frmPostage>();
}

void frmPostage::showBeside()
{
    ShowForm(instance());
}

// The box is set for both values, not only ticked, because the one instance may still hold the
// state of an earlier item. It is set before the window is shown, so the window opens with the
// right state.
void frmPostage::showForItem(bool oversized, bool modal)
{
    frmPostage* calculator = instance();
    calculator->setOversized(oversized);
    if (modal)
        ShowModal(calculator);
    else
        ShowForm(calculator);
}

void frmPostage::setOversized(bool on)
{
    m_ui->chkOversized->setChecked(on);
}

StampCombinationModel* frmPostage::combinations() const
{
    return m_combinations;
}

void frmPostage::placeControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_ui->menuBar);
    layout->addWidget(m_ui->fraBody, 1);
    layout->addWidget(m_ui->StatusBar1);
    // The qualification is needed: inside this class the plain name finds the member function,
    // which takes no arguments, and hides the one in the namespace.
    rolvek::placeControls(this, Places);
    for (QGroupBox* frame : {m_ui->Frame1, m_ui->StampsFrame})
        keepClearOfCaption(frame);
    for (QAction* separator : {m_ui->mnuD1, m_ui->mnuD2, m_ui->mnuD30})
        separator->setSeparator(true);
    for (QToolButton* b : {m_ui->cmdRates, m_ui->cmdEdit, m_ui->cmdStamps, m_ui->cmdDone}) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFocusPolicy(Qt::StrongFocus); // a click leaves the weight field, which reloads the rates
    }
    m_ui->cmdRates->setIcon(QIcon::fromTheme("accessories-calculator"));
    m_ui->cmdEdit->setIcon(QIcon::fromTheme("x-office-spreadsheet"));
    m_ui->cmdStamps->setIcon(QIcon::fromTheme("edit-find"));
    m_ui->cmdDone->setIcon(QIcon::fromTheme("go-previous"));
    for (QCheckBox* box : {m_ui->chkOversized, m_ui->chkRigid, m_ui->chkNonUniform})
        box->setToolTip(ShapeTip);
    QTableView* grid = m_ui->StampRpt;
    grid->verticalHeader()->hide();
    // Every row the same height, so the view never measures the rows it does not show.
    SetGridRowHeight(grid);
    // The heading is one row high, as a flex grid's fixed row: the designed height holds nine rows.
    grid->horizontalHeader()->setFixedHeight(grid->verticalHeader()->defaultSectionSize());
    grid->horizontalHeader()->setHighlightSections(false);
    // The empty last column takes what the stamp columns leave, and no more: no sideways scrolling.
    grid->horizontalHeader()->setMinimumSectionSize(0);
    // The stretch applies to the last column of the model, so setColumnWidths sizes the stamp
    // columns alone and leaves that one to the header.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void frmPostage::connectHandlers()
{
    // Each button shares its slot with the matching menu entry, so both ways in behave the same.
    // The exception is cmdDone, whose slot only forwards to mnuReturn_Click.
    connect(m_ui->cmdStamps, &QToolButton::clicked, this, &frmPostage::cmdStamps_Click);
    connect(m_ui->mnuStamps, &QAction::triggered, this, &frmPostage::cmdStamps_Click);
    connect(m_ui->cmdRates, &QToolButton::clicked, this, &frmPostage::cmdRates_Click);
    connect(m_ui->mnuRates, &QAction::triggered, this, &frmPostage::cmdRates_Click);
    connect(m_ui->cmdEdit, &QToolButton::clicked, this, &frmPostage::cmdEdit_Click);
    connect(m_ui->mnuStamp, &QAction::triggered, this, &frmPostage::cmdEdit_Click);
    connect(m_ui->cmdDone, &QToolButton::clicked, this, &frmPostage::cmdDone_Click);
    connect(m_ui->mnuReturn, &QAction::triggered, this, &frmPostage::mnuReturn_Click);
    connect(m_ui->mnuAbout, &QAction::triggered, this, &frmPostage::mnuAbout_Click);
    connect(m_ui->mnuContents, &QAction::triggered, this, &frmPostage::mnuContents_Click);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->txtWeightOz), static_cast<QWidget*>(m_ui->cboStampCount),
                       static_cast<QWidget*>(m_ui->chkOversized), static_cast<QWidget*>(m_ui->chkRigid),
                       static_cast<QWidget*>(m_ui->chkNonUniform)})
        installEnterToTab(w);
    // These are the widgets eventFilter has a hint for. The weight field needs the filter for its
    // focus-out as well, since that is what loads the rates again.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->txtWeightOz), static_cast<QWidget*>(m_ui->cboStampCount),
                       static_cast<QWidget*>(m_ui->chkOversized), static_cast<QWidget*>(m_ui->cmdRates),
                       static_cast<QWidget*>(m_ui->cmdEdit), static_cast<QWidget*>(m_ui->cmdStamps),
                       static_cast<QWidget*>(m_ui->cmdDone)})
        w->installEventFilter(this);
}

// The result of LoadStampValues is not looked at: the window opens without an inventory too, and a
// search then works with what the inventory holds. The cursor is reset at the end because an error
// during that load skips the reset inside it.
void frmPostage::Form_Load()
{
    SetupFormFrame(this, "Calculate Postage", 1);
    ShowRates(Ounces::whole(1));
    LoadStampValues();
    LoadStampCountCombo();
    SetDefaultCursor();
}

// Loads the rates with the package flag off; the rigid and non-uniform boxes count only when
// combinations are asked for. The result frame is hidden because its rows belong to the previous
// weight.
void frmPostage::ShowRates(const Ounces& weightOz)
{
    LoadPostalRates(weightOz, false);
    m_ui->StampsFrame->setVisible(false);
    for (QWidget* w : {m_ui->FirstOunceValue, m_ui->SecondOunceValue, m_ui->txtOversized, m_ui->RequiredPostage})
        setBackground(w, fieldColours().ColorLocked);
    showRateTexts();
}

void frmPostage::showRateTexts()
{
    m_ui->FirstOunceValue->setText(ratesInForce().PostRate1.format00());
    m_ui->SecondOunceValue->setText(ratesInForce().PostRate2.format00());
    m_ui->txtOversized->setText(ratesInForce().PostRate3.format00());
}

// The entries run from 1 to MaxStampLimit. cmdStamps_Click reads back the current text and not the
// index, so the text has to stay a plain number.
void frmPostage::LoadStampCountCombo()
{
    m_ui->cboStampCount->clear();
    for (int i = 1; i <= MaxStampLimit; ++i)
        m_ui->cboStampCount->addItem(QString::number(i), i);
    SetComboElement(m_ui->cboStampCount, 5, 0);
}

// Loads the rates for the typed weight and shows them, then checks the weight and the number of
// stamps, and only then prices and searches. A failed check puts the focus on the field at fault
// and leaves the grid as it was.
void frmPostage::cmdStamps_Click()
{
    const Ounces weight = Ounces::fromText(m_ui->txtWeightOz->text());
    const short stampLimit = stampCountOf(m_ui->cboStampCount->currentText());
    // Either box makes the item a package. That chooses the rates to load and, further down, also
    // brings the surcharge.
    const bool package =
        m_ui->chkRigid->checkState() != Qt::Unchecked || m_ui->chkNonUniform->checkState() != Qt::Unchecked;
    if (LoadPostalRates(weight, package) == RateLoad::NoRates)
        return; // nothing to price with; the notice has said so
    showRateTexts();
    // The rates as shown, in whole cents.
    const qint64 rate1 = Currency::fromVariant(m_ui->FirstOunceValue->text()).cents();
    const qint64 rate2 = Currency::fromVariant(m_ui->SecondOunceValue->text()).cents();
    const qint64 rate3 = Currency::fromVariant(m_ui->txtOversized->text()).cents();
    // The upper limit is taken from the rates in force, so this check has to follow the load
    // above.
    if (weight < Ounces::whole(1) || weight > ratesInForce().PostMaxOunces) {
        MsgBox(QString("Invalid weight!") + "\r\n" + "Must be between 1 and" + ratesInForce().PostMaxOunces.vbStr() +
                   " ounces" + "\r\n",
               vbExclamation);
        m_ui->txtWeightOz->setFocus();
        return;
    }
    if (stampLimit < 1 || stampLimit > MaxStampLimit) {
        MsgBox(QString("Invalid number of stamps specified!") + "\r\n" + "Must be in the range of 1-7." + "\r\n",
               vbExclamation);
        m_ui->cboStampCount->setFocus();
        return;
    }
    // One flag for all three boxes: the surcharge is added once, however many of them are ticked.
    const bool surcharge = m_ui->chkOversized->checkState() != Qt::Unchecked || package;
    // With rates of 32, 23 and 11 cents and two extra ounces this gives 32 + 2 * 23 = 78 cents, or
    // 89 with the surcharge. Whole cents keep the sum exact, which the search for an exact payment
    // relies on.
    const qint64 postage = rate1 + weight.extraOunces() * rate2 + (surcharge ? rate3 : 0);
    m_ui->RequiredPostage->setText(dollarsText(postage));
    m_combinations->clear(int(stampLimit));
    FindStampCombinations(int(stampLimit), postage);
    // Reached only after a search, also one that found nothing; the returns above leave the frame
    // hidden or shown as it was.
    m_ui->StampsFrame->setVisible(true);
}

// Shares the grid's width equally among the stamp columns, less 20 twips each. For five stamps
// that is 9150 / 5 - 20 = 1810 twips, and with 252 reserved for the scroll bar 1759.6, rounded to
// 1760. stampLimit must be at least 1, as it is a divisor twice.
void frmPostage::setColumnWidths(int stampLimit, int reservedTwips)
{
    QTableView* grid = m_ui->StampRpt;
    const int width = int(std::nearbyint(double(GridWidthTwips - reservedTwips) / stampLimit - 20));
    // Never wider than the view leaves them, so the last stamp's heading shows whole.
    const int scrollBar = reservedTwips > 0 ? grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) : 0;
    const int room = (grid->width() - 2 * grid->frameWidth() - scrollBar) / stampLimit;
    for (int k = 0; k < stampLimit; ++k)
        grid->setColumnWidth(k, qMin(twipsToPixels(width), room));
}

// The rows the grid shows without its scroll bar, in the fonts it draws with.
qsizetype frmPostage::rowsShownWhole() const
{
    // The heading and the frame are taken off first, and the integer division drops a row that is
    // only partly visible: 190 pixels of room with rows of 20 give 9. The divisor is kept at 1 or
    // more, so a section size of 0 cannot cause a division by zero.
    const QTableView* grid = m_ui->StampRpt;
    const int room = grid->height() - 2 * grid->frameWidth() - grid->horizontalHeader()->height();
    return room / qMax(1, grid->verticalHeader()->defaultSectionSize());
}

// Lays the columns out at full width, fills the grid and narrows the columns if the rows call for
// a scroll bar. The stamp values are taken from the shared inventory at each call, so a reload by
// the inventory editor counts from the next search on.
void frmPostage::FindStampCombinations(int stampLimit, qint64 postageCents)
{
    m_combinations->clear(stampLimit);
    setColumnWidths(stampLimit, 0);
    m_combinations->setCombinations(StampCombinationRows(StampCents(), stampLimit, postageCents));
    const quint64 found = m_combinations->combinationCount();
    // Two tests, because the row height follows the font: ten rows narrow the columns in any case,
    // and fewer do so when the grid has no room for them all.
    if (found >= RowsBeforeScrollBar || found > quint64(rowsShownWhole()))
        setColumnWidths(stampLimit, ScrollBarTwips);
    if (found > 0) {
        SetStatusBar(this, countText(qint64(found)) + " stamp combinations found!");
        return;
    }
    MsgBox("Sorry, there are no stamp combinations possible with " + QString(" %1").arg(stampLimit) + " stamps!",
           vbExclamation);
}

void frmPostage::cmdRates_Click()
{
    frmSetup::showRatesModal();
    // The setup's return has reloaded the rates in force; the other boxes keep their texts.
    m_ui->FirstOunceValue->setText(ratesInForce().PostRate1.plainText());
    m_ui->SecondOunceValue->setText(ratesInForce().PostRate2.plainText());
}

void frmPostage::cmdEdit_Click()
{
    frmStamps::showFromActive();
}

// Called by eventFilter. A click on one of the tool buttons moves the focus on the press, so this
// has run before the button's own handler starts on the release.
void frmPostage::txtWeightOz_LostFocus()
{
    ShowRates(Ounces::fromText(m_ui->txtWeightOz->text()));
}

void frmPostage::cmdDone_Click()
{
    mnuReturn_Click();
}

void frmPostage::mnuReturn_Click()
{
    close();
}

void frmPostage::mnuAbout_Click()
{
    ShowAboutBox(this);
}

void frmPostage::mnuContents_Click()
{
    rtnHelpContents(QString());
}

void frmPostage::closeEvent(QCloseEvent* event)
{
    // The close box unloads the window as RETURN does; nothing can keep it open.
    event->accept();
    QDialog::closeEvent(event);
}

bool frmPostage::eventFilter(QObject* watched, QEvent* event)
{
    // The hints are looked up by object name, so renaming a widget in the form silently drops its
    // hint. A name without an entry gives an empty string, and the status bar then keeps its text.
    if (event->type() == QEvent::FocusIn) {
        static const QHash<QString, QString> hints{
            {"txtWeightOz", "Enter the weight of the item in ounces"},
            {"cboStampCount", "Enter the maximum number of stamps to use"},
            {"chkOversized", "Is the envelope oversized?"},
            {"cmdRates", "Change the postal rates"},
            {"cmdEdit", "Edit the Stamp Inventory"},
            {"cmdStamps", "List possible stamp combinations"},
            {"cmdDone", "Return to previoius screen"},
        };
        const QString hint = hints.value(watched->objectName());
        if (!hint.isEmpty())
            SetStatusBar(this, hint);
    } else if (event->type() == QEvent::FocusOut && watched == m_ui->txtWeightOz) {
        // Leaving the field, not the window: a message box or another window takes no focus from it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Skips the focus changes caused by another window becoming active or by a popup such as
        // the field's own context menu; loading the rates there would hide the combinations while
        // the user is still in the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtWeightOz_LostFocus();
    }
    // The event is only observed: the base class decides the result, so the widget still gets its
    // own focus handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace rolvek
