#pragma once

#include "platform/db/Recordset.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Ui {
class frmPersonal;
}

namespace rolvek {

// The contact editor: one contact of Contacts at a time on its Home and Office tabs, browsed in
// name order through ContactsRecordset, added, changed, saved and deleted through the framework's
// record modes.
class frmPersonal : public QMainWindow
{
    Q_OBJECT

public:
    // The main window hides while the editor is open; its icon store gives the toolbar pictures.
    explicit frmPersonal(QWidget* mainWindow = nullptr);
    ~frmPersonal() override;

    // Opens the one editor (loading it on first use) and shows it.
    static frmPersonal* open(QWidget* mainWindow);

    // The visible tab, 0 Home or 1 Office: the slot of TabMode, RecBookmark, RecPos and RecCount.
    short CurrentTab = 0;
    // What Find Next looks for: the last search's criterion.
    Criterion FindCriteria;
    // A phone number was edited during this run: every later save rebuilds the phone directory
    // (when UOpt0 asks for it).
    static inline bool PhoneChanged = false;

    void DisplayFields(short slot, bool searchNote);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void Toolbar1_ButtonClick(const QString& key);
    void SSTab1_Click(int index);
    void mnuNew_Click();
    void mnuModify_Click();
    void mnuSave_Click();
    void mnuCancel_Click();
    void mnuDelete_Click();
    void mnuReturn_Click();
    void FindNext();
    void FindRecords();
    void RecordData(short action);

private:
    void Form_Load();
    void Form_Activate();
    void LoadFields();
    void UpdateFields();
    bool updateRow();
    void showDuplicateName();
    void placeControls();
    void connectFieldHandlers();
    void markChanged();
    void markPhoneChanged();
    void upperCaseState(QLineEdit* state);
    void formatBirthDate();
    void lookUpZip(QLineEdit* zip, const QString& street, const QString& city, const QString& state);
    void txtZip_DblClick();
    void txtCompanyZip_DblClick();
    void blankFields();
    void showRow();
    void recount(short slot);
    void searchContacts(const QString& text, short option);
    bool criterionForName(const QString& column, const QString& text);
    bool criterionForPhone(const QString& text);
    void findFromTop();
    void tellNothingFound(const QString& text);
    bool hasCurrentRow() const;

    std::unique_ptr<Ui::frmPersonal> m_ui;
    QPointer<QWidget> m_mainWindow;
    int m_previousTab = 0;
    bool m_returned = false;
    bool m_showing = false; // a contact is being shown: no change handler marks it changed
    bool m_activatedOnce = false;
    QPointer<QWidget> m_leftFor; // the window that took the activation from the editor
};

} // namespace rolvek
