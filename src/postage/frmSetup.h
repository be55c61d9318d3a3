#pragma once

#include "framework/DataWindow.h"
#include "platform/db/Recordset.h"
#include "postage/PostalRates.h"

#include <memory>

namespace Ui {
class frmSetup;
}

namespace rolvek {

// Where the user stores a new set of postal rates and the modem setup: two frames, which the
// opener shows or hides; Save checks and stores the visible ones. A data window whose record is a
// form of defaults: the newest saved rate set and the modem setup, open for editing; a save adds the
// typed rates as a new set.
class frmSetup : public DataWindow
{
    Q_OBJECT
public:
    frmSetup();
    ~frmSetup() override;

    // The window, loaded on first use.
    static frmSetup* instance();
    // Shown beside its opener with the frames as they are (both on a fresh window).
    static void showAsIs();
    // Shown beside its opener with one frame alone.
    static void showRatesOnly();
    static void showModemOnly();
    // The rate frame alone, modally, as the postage calculator opens it.
    static void showRatesModal();

    void setFramesVisible(bool rates, bool modem);

    void LoadFields();
    void mnuSave();
    void ReturnToMainMenu();

    void mnuSave_Click() override;
    void mnuReturn_Click() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    Recordset& records(int tab) override;
    void showRecord(int tab) override;
    void writeRecord(int tab) override;
    bool isDefaultsForm(int tab) const override;
    void DisplayFields(int tab, bool searchNote = false) override;
    bool explainUpdateError(const RtError& error) override;
    void recordSaved(int tab, bool added) override;

private:
    void Form_Load();
    void placeControls();
    void connectHandlers();
    bool saveModem();
    // The typed rates are a set the table takes, dated after every stored set; tells the user otherwise.
    bool typedRatesFit();
    bool storeRates();
    bool refuse(const QString& message, QWidget* field, const QString& title = {});
    void txtEffDate_LostFocus();

    std::unique_ptr<Ui::frmSetup> m_ui;
    // The rates dated on or after the typed set's date, opened by the save; empty, it takes the new set.
    Recordset m_rates;
    RateSet m_typed;
    // From which day the rates shown apply: said at loading and when the date field gets the focus.
    QString m_appliesFrom;
};

} // namespace rolvek
