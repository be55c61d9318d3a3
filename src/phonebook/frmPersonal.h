#pragma once

#include "framework/DataWindow.h"
#include "phonebook/ContactActions.h"

#include <QPointer>

#include <memory>

class QLineEdit;

namespace Ui {
class frmPersonal;
}

namespace rolvek {

// The contact editor: one contact of Contacts at a time on its Home and Office tabs, browsed in
// name order through ContactsRecordset, added, changed, saved and deleted through the framework's
// record modes. CurrentTab, 0 Home or 1 Office, is the visible tab and the slot of TabMode,
// RecBookmark, RecPos and RecCount.
class frmPersonal : public DataWindow
{
    Q_OBJECT

public:
    // The main window hides while the editor is open; its icon store gives the toolbar pictures.
    explicit frmPersonal(QWidget* mainWindow = nullptr);
    ~frmPersonal() override;

    // Opens the one editor (loading it on first use) and shows it.
    static frmPersonal* open(QWidget* mainWindow);

    // What the editor keeps for the rest of the run, from one opening to the next.
    struct RunState
    {
        // A phone number was edited: every later save rebuilds the phone directory (when UOpt0
        // asks for it).
        bool PhoneChanged = false;
        // The criterion of the last search, so Find Next goes on with it after the editor is
        // opened again.
        Criterion LastFindCriteria;
    };
    static RunState& runState();

    // The boxes the contact actions read, as they stand, saved or not.
    ContactFields contactFields() const;

    // The standard commands under the editor's own error traps.
    void mnuNew_Click() override;
    void mnuModify_Click() override;
    void mnuDelete_Click() override;
    // Save, once the fields pass their rules and the birth date reads as a date or is empty.
    void mnuSave_Click() override;
    void RecordData(short action) override;
    // Return shows the main window again.
    void mnuReturn_Click() override;
    // The search dialog's last name, company or phone number.
    void FindRecords() override;
    // The next match of the last search that found one; with none left, the contact shown stays.
    void FindNext() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    ToolbarCommands toolbarCommands() override;
    Recordset& records(int tab) override;
    void showRecord(int tab) override;
    void showChangedFields(int tab) override;
    void showSavedRecord(int tab) override;
    void writeRecord(int tab) override;
    QWidget* firstField(int tab) override;
    // Both tabs, every data control, whether or not a field rule names it.
    void blankFields(int tab) override;
    bool explainUpdateError(const RtError& error) override;
    void recordSaved(int tab, bool added) override;
    void recordDeleted(int tab) override;

private slots:
    void SSTab1_Click(int index);

private:
    void Form_Load();
    void Form_Activate();
    void LoadFields();
    void showDuplicateName();
    void placeControls();
    void connectFieldHandlers();
    void markPhoneChanged();
    void upperCaseState(QLineEdit* state);
    void formatBirthDate();
    bool birthDateReads();
    QVariant birthDateToStore() const;
    void lookUpZip(QLineEdit* zip, const QString& street, const QString& city, const QString& state);
    void txtZip_DblClick();
    void txtCompanyZip_DblClick();
    void recount(int slot);
    void searchContacts(const QString& text, short option);
    bool criterionForName(const QString& column, const QString& text);
    bool criterionForPhone(const QString& text);
    void findFromTop();
    void tellNothingFound(const QString& text);

    std::unique_ptr<Ui::frmPersonal> m_ui;
    QPointer<QWidget> m_mainWindow;
    int m_previousTab = 0;
};

} // namespace rolvek
