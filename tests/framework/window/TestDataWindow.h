#pragma once

#include "framework/DataWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <memory>

namespace Ui {
class TestDataWindow;
}

namespace rolvek::test {

// A small data window over the table Items, built the way the program's data windows are.
// The contact editor's items: every record command but open, preview and edit.
constexpr ToolbarItemMask RecordWindowToolbar = ToolbarItem::New | ToolbarItem::Modify | ToolbarItem::Save |
                                                ToolbarItem::Cancel | ToolbarItem::Delete | ToolbarItem::Print |
                                                ToolbarItem::Navigation | ToolbarItem::Search | ToolbarItem::Return;

class TestDataWindow : public DataWindow
{
    Q_OBJECT

public:
    // The window's rules are the FormFieldsDisabled rows of formName; its toolbar offers the
    // items of the mask, with the pictures of the icon source.
    explicit TestDataWindow(QWidget* iconSource, const QString& formName = "frmTestData",
                            ToolbarItemMask mask = RecordWindowToolbar);
    ~TestDataWindow() override;

    // Form_Load: field rules, toolbar, the browse set over the data connection.
    void Form_Load(const Connection& data);

    Recordset& browseSet() { return m_rs; }

protected:
    Recordset& records(int) override { return m_rs; }
    void showRecord(int tab) override;
    void writeRecord(int tab) override;
    QWidget* firstField(int tab) override;
    void clearForNew() override;

private:
    std::unique_ptr<Ui::TestDataWindow> m_ui;
    QWidget* m_iconSource;
    ToolbarItemMask m_mask;
    Connection m_data;
    Recordset m_rs;
};

} // namespace rolvek::test
