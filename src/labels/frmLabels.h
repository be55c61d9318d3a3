#pragma once

#include "envelopes/AddressTable.h"
#include "envelopes/BarCode.h"
#include "envelopes/FontSpec.h"
#include "labels/LabelSheet.h"
#include "labels/LabelZip.h"
#include "platform/db/Recordset.h"

#include <QIcon>
#include <QMainWindow>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace Ui {
class frmLabels;
}

namespace rolvek {

class ReturnAddressPicker;
struct NameOptions;

// The label window: a label stock, a return address chosen from the stored ones and editable in four
// lines, addressees typed or taken from the address lookup and queued for a sheet of ten labels, the
// sheet's used places, and the prints. Modeless; the main window is hidden while it is open.
class frmLabels : public QMainWindow
{
    Q_OBJECT
public:
    frmLabels();
    ~frmLabels() override;

    // Loads the window on first use and shows it beside the others.
    static frmLabels* showModeless();

    // Each false when its rows could not be read (the server could not be reached, which has been told).
    bool LoadLabels();
    bool LoadPreferences();
    // False when the return address could not be saved (the server could not be reached).
    bool TestReturnAddress();
    // Whether the return address may be stored; the refusal message when not.
    bool rtnReturnAddrLength();
    // The checks before a print; true when it may go on.
    bool ValidFieldsLabel(bool useTemplate);
    bool rtnLabelRoom();
    void ResetUsedLabels(bool all);
    // The ZIP digits of the typed lines (no row) or of queued entry row (1 on) with its bars.
    LabelZipCode rtnZipBarCode(std::optional<int> row);

    // The queued entries, in the grid's order below its heading.
    LabelQueue queuedEntries() const;
    const LabelSheet& sheet() const { return m_sheet; }

    // The return-address lines were edited since they were loaded or chosen.
    bool returnAddressChanged() const;
    // The return-address and addressee fonts the labels are printed with.
    const AddressFonts& fonts() const { return m_fonts; }
    // The lines of the entry Add to List queued last.
    AddressLines LastEntry;
    // Static and read-only over Labels while the window is open.
    Recordset LabelsRecordset;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void cboLabelName_Click();
    void MLine_Change(int index);
    void cmdAddList_Click();
    void cmdDuplicate_Click();
    void cmdClear_Click();
    void cmdAddress_Click();
    void chkSelect_Click();
    void cmdPostage_Click();
    void cmdReturn_Click();
    void cmdPrint_Click();
    void cmdPrintSheet_Click();
    void cmdSetupPrinter_Click();
    void cmdUsedLabel_Click(int index);
    void mnuAssignFonts_Click(int index);

private:
    void Form_Load();
    void placeControls();
    void placeUsedLabelColumn();
    void spreadUsedLabelRows();
    void connectHandlers();
    void setUpHints();
    void setUpGrid();
    void setUpPlaces();
    void showPlace(int index);
    QLineEdit* RLine(int n) const;
    QLineEdit* MLine(int n) const;
    QToolButton* cmdUsedLabel(int index) const;
    ReturnLines returnLines() const;
    AddressLines typedLines() const;
    // Writes composed lines into the addressee lines.
    void showAddressee(const AddressLines& lines);
    NameOptions nameOptions() const;
    int queueCount() const;
    void appendEntry(const AddressLines& entry);
    void showUsedColumns();
    void showQueue(const LabelQueue& queue);
    bool sheetStockChosen() const;
    std::optional<LabelStock> chosenStock();
    void setPrintPicture(const QString& iconName);
    // Reads the stocks, the return addresses and the preferences that are not read yet: at the load,
    // and after an outage at the next use of the window (a list opened, a print). True once all are.
    bool readRows();

    std::unique_ptr<Ui::frmLabels> m_ui;
    ReturnAddressPicker* m_returnAddress = nullptr;
    LabelSheet m_sheet;
    AddressFonts m_fonts;
    QIcon m_usedPicture;
    QIcon m_freePicture;
    // The contact the lookup last handed to this window (empty until then), which the prefix and
    // family boxes compose again once the lookup has been opened from here.
    AddressEntry SelectedAddress;
    bool m_lookupOpened = false;
    // Not read yet, or not read while the server was away.
    bool m_labelsPending = true;
    bool m_returnAddressesPending = true;
    bool m_preferencesPending = true;
    bool m_fontsChosen = false; // the user assigned a font
};

} // namespace rolvek
