#pragma once

#include "framework/SetToolBar.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class TestDataWindow;
}

namespace rolvek::test {

// A small data window over the table Items, built the way the program's data windows are:
// its load loads the field rules and builds the toolbar, its commands switch the record modes
// through the framework, and its fields mark the record changed while it is edited.
class TestDataWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The window's rules are the FormFieldsDisabled rows of formName; its toolbar offers the
    // items of the mask, with the pictures of the icon source.
    explicit TestDataWindow(QWidget* iconSource, const QString& formName = "frmTestData",
                            ToolbarItemMask mask = 0x6EB8);
    ~TestDataWindow() override;

    // Form_Load: field rules, toolbar, the browse set over the data connection.
    void Form_Load(const Connection& data);

    Recordset& browseSet() { return m_rs; }
    // The criterion Find Next looks for.
    Criterion FindCriteria;
    // Whether the window was left through Return.
    bool returned() const { return m_returned; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Toolbar1_ButtonClick(const QString& key);
    void mnuNew_Click();
    void mnuModify_Click();
    void mnuSave_Click();
    void mnuCancel_Click();
    void mnuDelete_Click();
    void mnuReturn_Click();
    void FindRecords();
    void FindNext();
    void RecordData(short action);

private:
    void LoadFields();
    void DisplayFields(int tab);
    void UpdateFields();
    bool hasCurrentRow() const;
    void connectChangeHandlers();
    void markChanged();

    std::unique_ptr<Ui::TestDataWindow> m_ui;
    QWidget* m_iconSource;
    ToolbarItemMask m_mask;
    Connection m_data;
    Recordset m_rs;
    int CurrentTab = 0;
    bool m_returned = false;
};

} // namespace rolvek::test
