#pragma once

#include "framework/DataWindow.h"
#include "postage/PostageMath.h"

#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class frmStamps;
}

namespace rolvek {

// The stamp inventory: every stamp value with the number on hand, and the commands that add a
// value, change a listed one and delete one. Hides the window it was opened from until Return.
// A data window whose records show in the grid: its fields hold only the stamp being added or changed.
class frmStamps : public DataWindow
{
    Q_OBJECT
public:
    frmStamps();
    ~frmStamps() override;

    // Opens the inventory from the active window (modally over a modal one).
    static void showFromActive();

    void LoadStampGrid();
    // Blanks the fields and rebuilds the list.
    void DisplayFields(int tab, bool searchNote = false) override;

    void mnuNew_Click() override;
    void mnuModify_Click() override;
    void mnuSave_Click() override;
    void mnuCancel_Click() override;
    void mnuDelete_Click() override;
    void mnuReturn_Click() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    Recordset& records(int tab) override;
    void showRecord(int tab) override;
    void writeRecord(int tab) override;
    QWidget* firstField(int tab) override;
    bool explainUpdateError(const RtError& error) override;
    ToolbarTrap toolbarTrap() const override;

private:
    void Form_Load();
    void Form_Activate();
    void placeControls();
    void connectHandlers();
    void grdStamps_DblClick();
    // The typed value and count are ones the table can hold; tells the user otherwise.
    bool typedEntryFits();
    // Puts StampsRecordset on the row of the grid's current stamp; false when there is none.
    bool findStampRow();
    // Puts StampsRecordset on the stamp being changed, wherever another window left the shared set.
    // False after telling the user when another user deleted it (the typed count stays) or changed it
    // since it was read (it then shows as stored).
    bool findChangedStamp();
    void showStampCount();
    // Reads the stamps when they could not be read while the server was away (told then, and again
    // while it still is); true once they are read. A click in the list, New, Modify and Delete call it.
    bool readStamps();

    std::unique_ptr<Ui::frmStamps> m_ui;
    QPointer<QWidget> ReturnForm;
    QString StampCriteria;
    Currency m_changing;          // the value of the stamp being changed
    QVariant m_readCount;         // its count as read when the change began
    bool m_stampsPending = false; // the stamps could not be read while the server was away
};

} // namespace rolvek
