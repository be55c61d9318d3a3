#pragma once

#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "platform/RtError.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>

class QCloseEvent;
class QShowEvent;

namespace rolvek {

// A toolbar's keys ("new", "movefirst", …) and what each runs.
using ToolbarCommands = QHash<QString, std::function<void()>>;

// Where the toolbar reports an error a command leaves untrapped ("<window>:<key>" when no place is
// given), and the error numbers that only end the command.
struct ToolbarTrap
{
    QString place;
    QList<int> expected;
};

// Runs the command of a toolbar button's key, and of the menu item that shares its action; a key
// without a command does nothing. While a command runs no other command of the window starts, from
// the toolbar or the menu, and the toolbar is switched off; it is given back after the command
// unless the window was unloaded meanwhile. An error the command leaves untrapped is reported as
// unexpected.
void ConnectToolbarCommands(QWidget* window, ToolbarCommands commands, const ToolbarTrap& trap = {});

// Every field of the window (text boxes, lists, combo boxes, check boxes and option buttons) marks
// its tab's record changed when the user changes it: the tab of its field rule, or the current
// tab for a field of every tab. Nothing is marked while the tab browses or is empty, nor before
// the window is shown. Call once, after the window's controls exist.
void MarkChangesOnEdit(QWidget* window, std::function<int()> currentTab);

// The data window every maintenance window is built on: one recordset per tab, the standard record
// commands behind the toolbar and its menu items, and the user's close box running Return (the
// program's unloading closes it without asking). A window
// gives its recordset, how a record shows in its fields and how its fields go into the record;
// it overrides a command only where it does more than the standard one.
class DataWindow : public QMainWindow
{
    Q_OBJECT

public:
    int CurrentTab = 0;
    // The criterion Find Next looks for.
    Criterion FindCriteria;
    // Whether the window was left through Return.
    bool returned() const { return m_returned; }
    // Whether the window has been closed (by Return or by the program) since it was last shown.
    bool unloading() const { return m_unloading; }
    // The window's own record modes, position and unsaved-changes flag.
    RecordState& state() { return m_state; }
    // The tab's record mode (RecordMode), and setting it.
    short mode(int tab) const { return m_state.TabMode[tab]; }
    void setMode(int tab, short recordMode) { m_state.TabMode[tab] = recordMode; }
    const RecordState& state() const { return m_state; }

    // The standard commands, as the toolbar and menu run them.
    virtual void mnuNew_Click();
    virtual void mnuModify_Click();
    virtual void mnuSave_Click();
    virtual void mnuCancel_Click();
    virtual void mnuDelete_Click();
    virtual void mnuReturn_Click();
    // The first record that meets FindCriteria, from the top; then the next one.
    virtual void FindRecords();
    virtual void FindNext();
    // Moves the tab's recordset (RecordAction) and shows where it stands.
    virtual void RecordData(short action);

protected:
    explicit DataWindow(QWidget* parent = nullptr);

    // The common part of a data window's load: its field rules, the standard frame (message title, size
    // preset), the toolbar of the mask with the icon source's pictures running toolbarCommands(), and
    // the fields marking their record changed.
    void LoadDataWindow(const QString& msgTitle, QWidget* iconSource, ToolbarItemMask mask, int sizePreset = 0,
                        int imageSize = 32);

    // The standard keys and their commands; a window adds or replaces entries (print, preview, …).
    virtual ToolbarCommands toolbarCommands();
    // How the toolbar reports an error its commands leave untrapped: "<window>:<key>" by default.
    virtual ToolbarTrap toolbarTrap() const;

    // The tab's recordset.
    virtual Recordset& records(int tab) = 0;
    // Puts the current record into the tab's fields.
    virtual void showRecord(int tab) = 0;
    // Shows the changed record just saved, in browse mode: DisplayFields by default. A window whose
    // fields show the record as it was typed refreshes only what the save changed
    // (refreshSavedRecord).
    virtual void showSavedRecord(int tab);
    // Puts again into the fields only what they show otherwise than the record holds (a date
    // stamped, a text the table made over); the whole record by default.
    virtual void showChangedFields(int tab);
    // Puts the tab's fields into the current (or new) record, before it is updated.
    virtual void writeRecord(int tab) = 0;
    // The field that takes the focus for a new or changed record; none by default.
    virtual QWidget* firstField(int tab);
    // Blanks the fields where no record shows: the tab's by default.
    virtual void blankFields(int tab);
    // Blanks the fields for a new record: blankFields of the current tab by default.
    virtual void clearForNew();
    // The record's update failed with the error: true when the window told the user why (the
    // pending update is dropped, the typed values stay on screen for another try or a cancel),
    // false for an unexpected error. By default the database in use and a full disk are told
    // (ShowWriteRefusal).
    // A write conflict on a changed record never comes here: the window reads the records again,
    // shows the record as the other user left it and tells which typed values were not saved.
    virtual bool explainUpdateError(const RtError& error);
    // The record was stored (added: as a new one), before it is shown again; nothing by default.
    virtual void recordSaved(int tab, bool added);
    // Whether the tab's record is a form of defaults rather than rows browsed one at a time: its
    // fields show the defaults (showRecord) open for editing, each save adds a new record from them
    // and leaves them as stored, the next defaults, and there is no position to show. False by default.
    virtual bool isDefaultsForm(int tab) const;
    // The current record was deleted, before its neighbour is shown; nothing by default.
    virtual void recordDeleted(int tab);

    // Shows the current record (browse) or blank fields (empty), locked, with no field marking the
    // record changed meanwhile; then where it stands in the status bar, or with searchNote
    // "Viewing matching search records". A window that shows its records otherwise overrides it.
    virtual void DisplayFields(int tab, bool searchNote = false);
    // Saves the fields into the record (a new one when adding), then shows it; false when the save
    // was refused.
    bool UpdateFields();
    bool hasCurrentRow(int tab);
    // The saved record shown with only what changed refreshed: its changed fields, the fields and
    // toolbar that browse mode switches, and the position, without a pass of events.
    void refreshSavedRecord(int tab);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void editRecord(short mode);
    // Another user changed or deleted the record being saved: the pending update is dropped, the
    // records are read again and the record (or its neighbour) shows, then the user is told what
    // happened and which of the typed values were not saved. The next save starts from what is stored.
    void showOtherUsersRecord(int tab, const RtError& conflict);
    // Reads the tab's records again and stands on the current one; false when it is gone, the set
    // then standing on its neighbour.
    bool rereadRecord(int tab);
    void showDefaults(int tab);

    RecordState& m_state;
    bool m_returned = false;
    bool m_unloading = false;
};

} // namespace rolvek
