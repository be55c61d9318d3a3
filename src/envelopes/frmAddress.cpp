#include "envelopes/frmAddress.h"

#include "ui_frmAddress.h"

#include "common/Trap.h"
#include "data/modOpenDatabases.h"
#include "envelopes/AddressComposer.h"
#include "envelopes/EnvelopePrint.h"
#include "envelopes/FontChoice.h"
#include "envelopes/FontSpec.h"
#include "envelopes/PrintRoutines.h"
#include "envelopes/ReturnAddressPicker.h"
#include "envelopes/ReturnAddressStore.h"
#include "envelopes/frmEnvelope.h"
#include "envelopes/frmLookup.h"
#include "framework/ControlArray.h"
#include "framework/FormFrame.h"
#include "framework/ModalWindow.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "platform/files/FileWriteError.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/RtError.h"
#include "platform/windows/Twips.h"
#include "platform/windows/WindowFrame.h"
#include "platform/windows/WindowInUse.h"
#include "platform/db/Recordset.h"
#include "postage/PostalRates.h"
#include "postage/frmPostage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QSignalBlocker>

namespace rolvek {

namespace {

constexpr int HelpContextAddress = 1400;

// The nine address boxes show this font while the chosen fonts are not displayed.
const char* const DesignFont = "MS Sans Serif";

const char* const Ordinals[] = {"", "1st", "2nd", "3rd", "4th", "5th"};

// A font the system can draw: installed, or standing in for one through its substitution.
bool fontAvailable(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (QFontDatabase::hasFamily(name))
        return true;
    for (const QString& substitute : QFont::substitutes(name)) {
        if (QFontDatabase::hasFamily(substitute))
            return true;
    }
    return false;
}

void writeFont(Recordset& rs, const QString& prefix, const FontSpec& f)
{
    rs.setField(prefix + "FontName", f.Name);
    rs.setField(prefix + "FontSize", double(f.Size));
    rs.setField(prefix + "FontBold", f.Bold ? -1 : 0);
    rs.setField(prefix + "FontItalic", f.Italic ? -1 : 0);
}

void closeQuietly(Recordset& rs)
{
    if (rs.isOpen())
        rs.Close();
}

} // namespace

frmAddress::frmAddress() : QMainWindow(nullptr), m_ui(std::make_unique<Ui::frmAddress>())
{
    m_ui->setupUi(this);
    setWindowFrame(this, FixedFrame, Qt::Dialog);
    setProperty("HelpContextID", HelpContextAddress);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    for (QGroupBox* frame : {m_ui->fraReturn, m_ui->fraAddressee, m_ui->fraPrinterOptions})
        frame->setStyleSheet("QGroupBox { color: #0000FF; }");
    m_ui->Rtitle->setInsertPolicy(QComboBox::NoInsert);
    m_ui->Rtitle->setEditText("<none>");
    m_returnAddress = new ReturnAddressPicker(this, m_ui->Rtitle, {RLine(1), RLine(2), RLine(3), RLine(4)},
                                              "frmAddressLoadReturnAddr", "frmAddress:Rtitle_Click");
    m_ui->Current_Printer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {m_ui->lblDescription, m_ui->lblEnvelope, m_ui->lblRName, m_ui->lblRAddress, m_ui->lblMessage,
                          m_ui->lblMName, m_ui->lblMAddress})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ui->cmdEnvelopeSizes->setIcon(QIcon::fromTheme("document-page-setup"));
    m_ui->cmdFonts_0->setIcon(QIcon::fromTheme("preferences-desktop-font"));
    m_ui->cmdFonts_1->setIcon(QIcon::fromTheme("preferences-desktop-font"));
    m_ui->cmdPostage->setIcon(QIcon::fromTheme("accessories-calculator"));
    m_ui->cmdAddress->setIcon(QIcon::fromTheme("x-office-address-book"));
    m_ui->cmdSetupPrinter->setIcon(QIcon::fromTheme("printer"));
    m_ui->cmdPrint->setIcon(QIcon::fromTheme("document-print"));
    m_ui->cmdLabel->setIcon(QIcon::fromTheme("mail-send"));
    m_ui->cmdReturn->setIcon(QIcon::fromTheme("go-previous"));
    placeControls();
    connectHandlers();
    setUpHints();
    // At its first showing, and again once a window it opened (the lookup, the size editor, the
    // calculator, the About box) has closed: the lists may have changed meanwhile.
    onInUseAgain(this, [this] { Form_Activate(); });
    Form_Load();
}

frmAddress::~frmAddress() = default;

frmAddress* frmAddress::load()
{
    return LoadForm<frmAddress>();
}

void frmAddress::showModal(frmAddress* window)
{
    ShowModal(window);
}

frmAddress* frmAddress::loadFor(const Addressee& addressee)
{
    frmAddress* window = load();
    window->takeAddressee(addressee);
    return window;
}

// The check boxes are set before the lines: their handler recomposes the lines from the lookup's
// entry, which must not win over the caller's.
void frmAddress::takeAddressee(const Addressee& addressee)
{
    m_ui->Check2->setChecked(addressee.useSalutation);
    m_ui->Check3->setChecked(addressee.addFamily);
    for (int n = 1; n <= 5; ++n)
        MLine(n)->setText(addressee.lines[std::size_t(n)]);
    m_ui->Option1->setEnabled(addressee.addressChoiceOffered);
    m_ui->Option2->setEnabled(addressee.addressChoiceOffered);
    setAddressChoiceOffered(addressee.addressChoiceOffered);
}

void frmAddress::setAddressChoiceOffered(bool offered)
{
    m_ui->FrameOptions->setEnabled(offered);
}

// The options follow the contact picked: an address kind it lacks cannot be chosen. Its boxes start
// cleared, and the lines are composed under them.
void frmAddress::takeLookupChoice(const AddressChoice& choice)
{
    SelectedAddress = choice.entry;
    (choice.home ? m_ui->Option1 : m_ui->Option2)->setChecked(true);
    m_ui->Option2->setEnabled(!choice.entry[3].isEmpty());
    m_ui->Option1->setEnabled(!choice.entry[2].isEmpty());
    m_ui->FrameOptions->setEnabled(true);
    m_ui->Check2->setChecked(false);
    m_ui->Check3->setChecked(false);
    composeAddressee(choice.home);
}

// Before the lookup has been opened from here there is no contact to compose, and the lines stay.
void frmAddress::composeAddressee(bool home)
{
    if (!m_lookupOpened)
        return;
    // A business address carries no family text here: its box is cleared without composing again.
    if (!home) {
        const QSignalBlocker quiet(m_ui->Check3);
        m_ui->Check3->setChecked(false);
    }
    const NameOptions options{m_ui->Check2->isChecked(), m_ui->Check3->isChecked()};
    const AddressLines lines =
        home ? LoadHomeAddress(SelectedAddress, options) : LoadOfficeAddress(SelectedAddress, options);
    for (int n = 1; n <= 5; ++n)
        MLine(n)->setText(lines[std::size_t(n)]);
}

void frmAddress::placeControls()
{
    rolvek::placeControls(this, {
                                    {"Current_Printer", 2880, 0, 5295, 255},
                                    {"fraReturn", 120, 240, 8055, 3135},
                                    {"lblDescription", 120, 510, 1260, 255},
                                    {"Rtitle", 1440, 480, 3735, 315},
                                    {"lblEnvelope", 120, 870, 1260, 255},
                                    {"EnvelopeName", 1440, 840, 3735, 315},
                                    {"cmdEnvelopeSizes", 6600, 240, 600, 600},
                                    {"cmdFonts_0", 7200, 240, 600, 600},
                                    {"lblRName", 120, 1215, 1260, 255},
                                    {"RLine_1", 1440, 1200, 3732, 288},
                                    {"lblRAddress", 120, 1575, 1260, 255},
                                    {"RLine_2", 1440, 1560, 3732, 288},
                                    {"RLine_3", 1440, 1920, 3732, 288},
                                    {"RLine_4", 1440, 2280, 3732, 288},
                                    {"fraPrinterOptions", 5400, 960, 2535, 1335},
                                    {"optPrinter_0", 120, 240, 2175, 255},
                                    {"optPrinter_1", 120, 600, 2175, 255},
                                    {"optPrinter_2", 120, 960, 2175, 255},
                                    {"lblMessage", 120, 2670, 1260, 255},
                                    {"cboMessage", 1440, 2640, 3735, 315},
                                    {"fraAddressee", 120, 3240, 8055, 3015},
                                    {"FrameOptions", 1440, 240, 5535, 855},
                                    {"Option1", 120, 240, 2055, 255},
                                    {"Option2", 120, 480, 2055, 255},
                                    {"Check2", 2640, 240, 2655, 255},
                                    {"Check3", 2640, 480, 2415, 315},
                                    {"cmdFonts_1", 7200, 360, 600, 600},
                                    {"lblMName", 120, 1215, 1260, 255},
                                    {"MLine_1", 1440, 1200, 5535, 285},
                                    {"lblMAddress", 120, 1575, 1260, 255},
                                    {"MLine_2", 1440, 1560, 5535, 285},
                                    {"MLine_3", 1440, 1920, 5535, 285},
                                    {"MLine_4", 1440, 2280, 5535, 285},
                                    {"MLine_5", 1440, 2640, 5535, 285},
                                    {"cmdPostage", 8280, 240, 1215, 975},
                                    {"cmdAddress", 8280, 1200, 1215, 975},
                                    {"cmdSetupPrinter", 8280, 2160, 1215, 975},
                                    {"cmdPrint", 8280, 3120, 1215, 975},
                                    {"cmdLabel", 8280, 4080, 1215, 975},
                                    {"cmdReturn", 8280, 5040, 1215, 975},
                                });
    for (QGroupBox* frame : {m_ui->fraReturn, m_ui->fraAddressee, m_ui->fraPrinterOptions})
        keepClearOfCaption(frame);
}

void frmAddress::connectHandlers()
{
    connect(m_ui->cmdAddress, &QToolButton::clicked, this, &frmAddress::cmdAddress_Click);
    connect(m_ui->cmdEnvelopeSizes, &QToolButton::clicked, this, &frmAddress::cmdEnvelopeSizes_Click);
    connect(m_ui->cmdSetupPrinter, &QToolButton::clicked, this, &frmAddress::cmdSetupPrinter_Click);
    connect(m_ui->mnuPSetup, &QAction::triggered, this, &frmAddress::cmdSetupPrinter_Click);
    connect(m_ui->cmdLabel, &QToolButton::clicked, this, &frmAddress::cmdLabel_Click);
    connect(m_ui->cmdReturn, &QToolButton::clicked, this, &frmAddress::cmdReturn_Click);
    connect(m_ui->cmdPostage, &QToolButton::clicked, this, &frmAddress::cmdPostage_Click);
    connect(m_ui->mnuPostage, &QAction::triggered, this, &frmAddress::cmdPostage_Click);
    connect(m_ui->mnuReturn, &QAction::triggered, this, &frmAddress::cmdReturn_Click);
    connect(m_ui->mnuAbout, &QAction::triggered, this, &frmAddress::mnuAbout_Click);
    connect(m_ui->cmdFonts_0, &QToolButton::clicked, this, [this] { cmdFonts_Click(0); });
    connect(m_ui->cmdFonts_1, &QToolButton::clicked, this, [this] { cmdFonts_Click(1); });
    connect(m_ui->mnuAssignFonts_0, &QAction::triggered, this, [this] { cmdFonts_Click(0); });
    connect(m_ui->mnuAssignFonts_1, &QAction::triggered, this, [this] { cmdFonts_Click(1); });
    connect(m_ui->mnuFonts, &QAction::triggered, this, &frmAddress::mnuFonts_Click);
    connect(m_ui->mnuSavePreferences, &QAction::triggered, this, &frmAddress::mnuSavePreferences_Click);
    connect(m_ui->Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option1_Click();
    });
    connect(m_ui->Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option2_Click();
    });
    connect(m_ui->Check2, &QCheckBox::toggled, this, &frmAddress::Check_Click);
    connect(m_ui->Check3, &QCheckBox::toggled, this, &frmAddress::Check_Click);
    connect(m_ui->cmdPrint, &QToolButton::clicked, this, &frmAddress::cmdPrint_Click);
    connect(m_ui->mnuPrint, &QAction::triggered, this, &frmAddress::cmdPrint_Click);
}

void frmAddress::setUpHints()
{
    QList<QWidget*> enterMovesOn = {m_ui->Option1,         m_ui->Option2,          m_ui->Check2,     m_ui->Check3,
                                    m_ui->EnvelopeName,    m_ui->cmdEnvelopeSizes, m_ui->cmdPostage, m_ui->cmdPrint,
                                    m_ui->cmdSetupPrinter, m_ui->cmdReturn,        m_ui->Rtitle,     m_ui->cmdFonts_0,
                                    m_ui->cmdFonts_1};
    for (int n = 1; n <= 5; ++n)
        enterMovesOn << MLine(n);
    for (int n = 1; n <= 4; ++n)
        enterMovesOn << RLine(n);
    for (QWidget* w : enterMovesOn) {
        installEnterToTab(w);
        w->installEventFilter(this);
    }
}

QLineEdit* frmAddress::RLine(int n) const
{
    return qobject_cast<QLineEdit*>(control(this, "RLine", n));
}

QLineEdit* frmAddress::MLine(int n) const
{
    return qobject_cast<QLineEdit*>(control(this, "MLine", n));
}

bool frmAddress::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return QMainWindow::eventFilter(watched, event);
    static const QHash<QString, QString> hints = {
        {"Option1", "Select Home Address"},
        {"Option2", "Select Work Address"},
        {"Check2", "Check box if you want to use the recorded Salutation"},
        {"Check3", "Check box if you want to add Family names to address"},
        {"EnvelopeName", "Select the Envlope to be printed"},
        {"cmdEnvelopeSizes", "Edit or Add new Envelope sizes"},
        {"cmdPostage", "Calculate the Postage Required"},
        {"cmdPrint", "Print Envelope"},
        {"cmdSetupPrinter", "Setup Printer"},
        {"cmdReturn", "Return to Previous Screen"},
        {"Rtitle", "Select a return Address"},
        {"cmdFonts_0", "Set Return Address Fonts for Envelope printing"},
        {"cmdFonts_1", "Set To Address Fonts for Envelope printing"},
    };
    const QString name = watched->objectName();
    const int index = controlIndex(watched);
    if (controlName(watched) == "MLine")
        SetStatusBar(this, QString("Enter %1 Line of TO: Address").arg(Ordinals[index]));
    else if (controlName(watched) == "RLine")
        SetStatusBar(this, QString("Enter %1 Line of Return Address").arg(Ordinals[index]));
    else if (hints.contains(name))
        SetStatusBar(this, hints.value(name));
    return QMainWindow::eventFilter(watched, event);
}

void frmAddress::Form_Load()
{
    Trap("frmAddress:Form_Load", [this] {
        SetWaitCursor();
        SetupFormFrame(this, "Envelope Addresser", 1);
        m_fonts.RAddrFont = DefaultAddressFont();
        m_fonts.AddrFont = DefaultAddressFont();
        m_returnAddress->LoadReturnAddr();
        LoadComboboxes();
        LoadPreferences();
        m_ui->optPrinter_0->setChecked(true);
        m_returnAddress->ReturnAddrChanged = false;
        showActivePrinter();
        if (QWidget* main = mainForm())
            main->hide();
        SetDefaultCursor();
    });
}

void frmAddress::Form_Activate()
{
    const QString envelope = m_ui->EnvelopeName->currentText();
    const QString title = m_ui->Rtitle->currentText();
    // Return-address lines typed and neither stored nor dropped outlive the reload.
    const bool typing = m_returnAddress->ReturnAddrChanged;
    const ReturnAddressPicker::Typed typed = m_returnAddress->typed();
    m_returnAddress->LoadReturnAddr();
    LoadComboboxes();
    LoadPreferences();
    if (m_ui->EnvelopeName->currentText() != envelope)
        selectEnvelopeByText(envelope);
    if (m_ui->Rtitle->currentText() != title)
        m_returnAddress->selectByText(title);
    m_returnAddress->ReturnAddrChanged = false;
    if (typing)
        m_returnAddress->restore(typed);
    showActivePrinter();
}

void frmAddress::showActivePrinter()
{
    m_ui->Current_Printer->setText(ActivePrinterCaption());
}

void frmAddress::selectEnvelopeByText(const QString& text)
{
    QComboBox* list = m_ui->EnvelopeName;
    for (int i = 0; i < list->count(); ++i) {
        list->setCurrentIndex(i);
        if (list->currentText() == text)
            return;
    }
}

bool frmAddress::returnAddressChanged() const
{
    return m_returnAddress->ReturnAddrChanged;
}

void frmAddress::LoadComboboxes()
{
    LoadEnvelopes();
    const bool loaded =
        LoadComboBox(m_ui->cboMessage, "SELECT * FROM Messages ORDER BY Message", "MsgID", "Message", "<none>") == 0;
    m_ui->cboMessage->setVisible(loaded);
    m_ui->lblMessage->setVisible(loaded);
    m_ui->cboMessage->setCurrentIndex(-1);
}

void frmAddress::LoadEnvelopes()
{
    Trap("frmAddress:LoadEnvelopes", [this] {
        Recordset& envelopes = sharedRecordsets().EnvelopesRecordset;
        m_ui->EnvelopeName->clear();
        closeQuietly(envelopes);
        envelopes.Open("SELECT * FROM Envelopes", DataConn, CursorType::Dynamic, LockType::Optimistic);
        for (envelopes.atEOF() ? void() : envelopes.MoveFirst(); !envelopes.atEOF(); envelopes.MoveNext())
            m_ui->EnvelopeName->addItem(envelopes.fieldTextOr("Name"));
        // Filled, the list stands on no envelope until one is chosen.
        m_ui->EnvelopeName->setCurrentIndex(-1);
        if (m_ui->EnvelopeName->count() == 0) {
            MsgBox("No Envelope Information\nStart by adding new envelope information", vbInformation | vbOKOnly);
        }
        if (!envelopes.atBOF() || !envelopes.atEOF())
            envelopes.MoveFirst();
    });
}

bool frmAddress::ValidReturnAddress(const QString& description)
{
    if (description.isEmpty()) {
        ShowReturnAddressTooLong("Return Address Description");
        return false;
    }
    return m_returnAddress->fitsLimits(description);
}

bool frmAddress::TestReturnAddress()
{
    ReturnAddressPicker& picker = *m_returnAddress;
    if (!picker.ReturnAddrChanged)
        return true;
    // A refused store has been told: the print stops there, with the typed lines kept.
    bool refused = false;
    const bool ran = Trap("frmAddress:TestReturnAddress", [this, &picker, &refused] {
        if (!picker.isSelected()) {
            if (MsgBox("Do you want to Add this new record to the Return Address Database?\n", vbQuestion | vbYesNo) !=
                vbYes) {
                picker.ReturnAddrChanged = false;
                return;
            }
            const QString description = picker.description();
            if (ValidReturnAddress(description))
                refused = !picker.store(true, description);
            return;
        }
        if (MsgBox("The Return Address Information for this record has changed.\n"
                   "Do you want to update the Return Address Database?\n",
                   vbQuestion | vbYesNo, "Dialer Program") != vbYes) {
            picker.ReturnAddrChanged = false;
            return;
        }
        const QString selected = picker.description();
        const QString answer = InputBox("To add a new Return Address Entry, change the description below and press "
                                        "'OK'\n-or-\nTo update the existing entry, simply press 'OK'\n",
                                        QString(), selected);
        if (answer.isEmpty()) {
            QApplication::beep();
            return;
        }
        if (ValidReturnAddress(answer))
            refused = !picker.store(answer != selected, answer);
    });
    return ran && !refused;
}

void frmAddress::LoadPreferences()
{
    Trap("frmAddress:LoadPreferences", [this] {
        Recordset& preferences = sharedRecordsets().PreferencesRecordset;
        closeQuietly(preferences);
        preferences.Open("SELECT * FROM Preferences", DataConn, CursorType::Dynamic, LockType::Optimistic);
        // Without a row the first return address is chosen and no envelope, or the first envelope
        // when there is no return address; the fonts stay as they are.
        if (preferences.atEOF()) {
            if (m_ui->Rtitle->count() > 0)
                m_returnAddress->select(0);
            else if (m_ui->EnvelopeName->count() > 0)
                m_ui->EnvelopeName->setCurrentIndex(0);
            return;
        }
        m_returnAddress->selectByText(preferences.fieldTextOr("RAddrName"));
        selectEnvelopeByText(preferences.fieldTextOr("EnvelopeName"));
        m_fonts.RAddrFont = PreferredFont(preferences, "RAddr");
        m_fonts.AddrFont = PreferredFont(preferences, "Addr");
        ShowSelectedFonts();
    });
}

void frmAddress::SavePreferences()
{
    Trap("frmAddress:SavePreferences", [this] {
        Recordset& preferences = sharedRecordsets().PreferencesRecordset;
        if (!preferences.isOpen())
            preferences.Open("SELECT * FROM Preferences", DataConn, CursorType::Dynamic, LockType::Optimistic);
        if (preferences.atEOF())
            preferences.AddNew();
        preferences.setField("RAddrName", m_ui->Rtitle->currentText());
        preferences.setField("EnvelopeName", m_ui->EnvelopeName->currentText());
        writeFont(preferences, "RAddr", m_fonts.RAddrFont);
        writeFont(preferences, "Addr", m_fonts.AddrFont);
        try {
            preferences.Update();
        } catch (const RtError&) {
            // Refused (a full or read-only disk is told by the trap): no later move writes it after all.
            preferences.CancelUpdate();
            throw;
        }
    });
}

void frmAddress::ShowSelectedFonts()
{
    const bool chosen = m_ui->mnuFonts->isChecked();
    const auto apply = [this](QLineEdit* box, const QString& name) {
        if (name != DesignFont && !fontAvailable(name)) {
            MsgBox("Invalid Font Specified '" + name + "'", vbCritical);
            return false;
        }
        QFont f = box->font();
        f.setFamily(name);
        box->setFont(f);
        return true;
    };
    for (int n = 1; n <= 4; ++n) {
        if (!apply(RLine(n), chosen ? m_fonts.RAddrFont.Name : DesignFont))
            return;
    }
    for (int n = 1; n <= 5; ++n) {
        if (!apply(MLine(n), chosen ? m_fonts.AddrFont.Name : DesignFont))
            return;
    }
    update();
}

void frmAddress::cmdFonts_Click(int index)
{
    if (!ChooseFont(index == 0 ? m_fonts.RAddrFont : m_fonts.AddrFont))
        return;
    ShowSelectedFonts();
    SetDataChanged(this, true, 0);
}

void frmAddress::mnuFonts_Click()
{
    ShowSelectedFonts();
}

void frmAddress::mnuSavePreferences_Click()
{
    SavePreferences();
}

void frmAddress::Option1_Click()
{
    composeAddressee(true);
}

void frmAddress::Option2_Click()
{
    composeAddressee(false);
}

void frmAddress::Check_Click()
{
    composeAddressee(m_ui->Option1->isChecked());
}

void frmAddress::cmdAddress_Click()
{
    SetStatusBar(this, "Loading Personal Address List Screen");
    m_lookupOpened = true;
    if (const std::optional<AddressChoice> choice = frmLookup::showModal())
        takeLookupChoice(*choice);
    SetDefaultCursor();
}

void frmAddress::cmdEnvelopeSizes_Click()
{
    frmEnvelope::showModal(iconStore());
}

void frmAddress::cmdSetupPrinter_Click()
{
    Trap("frmAddresscmdSetupPrinter", [this] {
        Printer& p = printer();
        p.KillDoc();
        p.EndDoc();
        p.setTrackDefault(true);
        Ignoring({Err::CancelSelected}, [] { CommonDialog1().setAction(cdlShowPrinter); });
        showActivePrinter();
    });
}

void frmAddress::cmdLabel_Click()
{
    MsgBox("This Function is not currently supported!\n", vbCritical | vbOKOnly, "Dialer Program");
}

void frmAddress::mnuAbout_Click()
{
    ShowAboutBox(this);
}

// The calculator, modally, with "Oversized?" ticked when the chosen envelope (or none) is not a
// standard letter. Its setup and stamp inventory may have changed what the lists show.
void frmAddress::cmdPostage_Click()
{
    frmPostage::showForItem(rtnIsOversize(m_ui->EnvelopeName->currentText()), true);
}

void frmAddress::cmdReturn_Click()
{
    m_unloading = true;
    close();
}

void frmAddress::closeEvent(QCloseEvent* event)
{
    m_unloading = true;
    event->accept();
}

// The envelope row of the chosen name, or nothing after a message that says why it cannot print.
std::optional<EnvelopeSize> frmAddress::chosenEnvelope()
{
    Recordset& envelopes = sharedRecordsets().EnvelopesRecordset;
    const QString name = m_ui->EnvelopeName->currentText();
    const bool found = envelopes.isOpen() && !(envelopes.atBOF() && envelopes.atEOF()) &&
                       envelopes.Find({"Name", CompareOp::Equal, name}, 0, SearchDirection::Forward, FindStart::First);
    if (!found) {
        MsgBox("The envelope size '" + name + "' is no longer in the envelope table.", vbExclamation);
        return std::nullopt;
    }
    std::optional<EnvelopeSize> size = envelopeSizeOf(envelopes);
    if (!size) {
        MsgBox("The envelope size '" + name +
                   "' has no size or print positions.\nPlease complete it in the "
                   "envelope size editor.",
               vbExclamation);
    }
    return size;
}

void frmAddress::cmdPrint_Click()
{
    Trap("frmAddress:cmdPrint_Click", [this] {
        // A server that cannot be reached has been told: nothing more is asked or printed.
        if (!TestReturnAddress())
            return;
        if (m_ui->EnvelopeName->currentIndex() < 0) {
            MsgBox("No Envelope Size has been Selected!", vbExclamation | vbOKOnly);
            m_ui->EnvelopeName->setFocus();
            return;
        }
        if (!m_returnAddress->isSelected()) {
            MsgBox("No Return Address has been Selected!", vbExclamation | vbOKOnly);
            m_ui->Rtitle->setFocus();
            return;
        }
        const std::optional<EnvelopeSize> envelope = chosenEnvelope();
        if (!envelope)
            return;
        const int answer = MsgBox("Load Envelope into Printer", vbInformation | vbOKCancel);
        if (answer == vbCancel)
            return;
        EnvelopeContent content;
        for (int n = 1; n <= 4; ++n)
            content.returnLines << RLine(n)->text();
        content.message = GetSpecialMessage(GetComboValue(m_ui->cboMessage));
        for (int n = 1; n <= 5; ++n)
            content.addressLines[std::size_t(n)] = MLine(n)->text();
        content.returnFont = m_fonts.RAddrFont;
        content.addressFont = m_fonts.AddrFont;
        printOnPage(*envelope, content);
    });
}

// One page: a printer that fails gives the printer message, and the page is abandoned.
void frmAddress::printOnPage(const EnvelopeSize& envelope, const EnvelopeContent& content)
{
    Printer& p = printer();
    try {
        p.setOrientation(vbPRORLandscape);
        const ZipBarCode code = BuildZipBarCode(0, content.addressLines, envelope.codes);
        PrintEnvelope(envelope, feedChosen(), content, code);
        p.EndDoc();
    } catch (const RtError& e) {
        if (e.number != Err::PrinterError && !isFileWriteError(e))
            throw;
        p.KillDoc();
        ShowPrinterError(e);
    }
}

EnvelopeFeed frmAddress::feedChosen() const
{
    if (m_ui->optPrinter_1->isChecked())
        return EnvelopeFeed::Tray;
    if (m_ui->optPrinter_2->isChecked())
        return EnvelopeFeed::Right;
    return EnvelopeFeed::Center;
}

} // namespace rolvek
