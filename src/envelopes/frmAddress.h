#pragma once

#include "envelopes/AddressTable.h"
#include "envelopes/BarCode.h"
#include "envelopes/FontSpec.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;

namespace Ui {
class frmAddress;
}

namespace rolvek {

class ReturnAddressPicker;
struct AddressChoice;
struct EnvelopeContent;
struct EnvelopeSize;
enum class EnvelopeFeed;

// An addressee a caller hands to the addressing window: the five lines, whether the home/office
// choice (which rewrites the lines from the looked-up entry) is offered, and the salutation and
// family boxes.
struct Addressee
{
    AddressLines lines;
    bool addressChoiceOffered = true;
    bool useSalutation = false;
    bool addFamily = false;
};

// The addressing window: a return address chosen from the stored ones and editable in four lines, the
// envelope size, the printer's way of feeding envelopes, an optional special message and five addressee
// lines typed or taken from the address lookup. Always shown modally; Return unloads it.
class frmAddress : public QMainWindow
{
    Q_OBJECT
public:
    frmAddress();
    ~frmAddress() override;

    // The window, loaded by the first call; its load runs before the caller sets any control.
    static frmAddress* load();
    // Shows the window modally and returns when it has been unloaded.
    static void showModal(frmAddress* window);
    // The window loaded (its load may tell the user of empty lists) and given the caller's addressee.
    static frmAddress* loadFor(const Addressee& addressee);

    // The frame of the home and office choice, which printing one envelope from the main window does
    // without.
    void setAddressChoiceOffered(bool offered);

    void LoadComboboxes();
    void LoadEnvelopes();
    void LoadPreferences();
    void SavePreferences();
    void ShowSelectedFonts();
    // False when the return address could not be saved (the server could not be reached).
    bool TestReturnAddress();
    // Whether the description and lines may be stored; the refusal message when not.
    bool ValidReturnAddress(const QString& description);
    // Runs what the window's activation runs: the lists and preferences again, with the choices kept.
    void Form_Activate();

    // Whether the return-address lines were edited since the last load or selection.
    bool returnAddressChanged() const;
    // The return-address and addressee fonts the envelope is printed with.
    const AddressFonts& fonts() const { return m_fonts; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void cmdPrint_Click();
    void cmdAddress_Click();
    void cmdEnvelopeSizes_Click();
    void cmdSetupPrinter_Click();
    void cmdLabel_Click();
    void cmdReturn_Click();
    void cmdPostage_Click();
    void mnuAbout_Click();
    void cmdFonts_Click(int index);
    void mnuFonts_Click();
    void mnuSavePreferences_Click();
    void Option1_Click();
    void Option2_Click();
    void Check_Click();

private:
    void Form_Load();
    void placeControls();
    void takeAddressee(const Addressee& addressee);
    void takeLookupChoice(const AddressChoice& choice);
    // The addressee lines composed from SelectedAddress, its home or its office address.
    void composeAddressee(bool home);
    void connectHandlers();
    void setUpHints();
    QLineEdit* RLine(int n) const;
    QLineEdit* MLine(int n) const;
    // Selects the envelope sizes one after another from the first until one reads the text; the last
    // stays chosen when none does.
    void selectEnvelopeByText(const QString& text);
    void showActivePrinter();
    std::optional<EnvelopeSize> chosenEnvelope();
    void printOnPage(const EnvelopeSize& envelope, const EnvelopeContent& content);
    EnvelopeFeed feedChosen() const;

    std::unique_ptr<Ui::frmAddress> m_ui;
    ReturnAddressPicker* m_returnAddress = nullptr;
    // The contact the lookup last handed to this window (empty until then), which the home/office
    // choice and the prefix and family boxes compose again once the lookup has been opened from here.
    AddressEntry SelectedAddress;
    AddressFonts m_fonts;
    bool m_lookupOpened = false;
    bool m_unloading = false;
};

} // namespace rolvek
