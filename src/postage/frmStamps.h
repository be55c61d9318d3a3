#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace Ui {
class frmStamps;
}

namespace rolvek {

// The stamp inventory: every stamp value with the number on hand, and the commands that add a
// value, change a listed one and delete one. Hides the window it was opened from until Return.
class frmStamps : public QMainWindow
{
    Q_OBJECT
public:
    frmStamps();
    ~frmStamps() override;

    // Opens the inventory from the active window (modally over a modal one).
    static void showFromActive();

    void LoadStampGrid();
    void DisplayFields(int tab);
    void UpdateFields();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void placeControls();
    void connectHandlers();
    void Toolbar1_ButtonClick(const QString& key);
    void mnuNew_Click();
    void mnuModify_Click();
    void mnuSave_Click();
    void mnuCancel_Click();
    void mnuDelete_Click();
    bool mnuReturn_Click();
    void grdStamps_DblClick();
    void fieldChanged();
    // Puts StampsRecordset on the row of the grid's current stamp; false when there is none.
    bool findStampRow();
    void showStampCount();

    std::unique_ptr<Ui::frmStamps> m_ui;
    QPointer<QWidget> ReturnForm;
    bool Unloading = false;
    bool m_returned = false;
    QString StampCriteria;
};

} // namespace rolvek
