#include "TestDataWindow.h"

#include "ui_TestDataWindow.h"

#include "common/Trap.h"
#include "framework/FieldStates.h"
#include "framework/modFormControls.h"

namespace rolvek::test {

TestDataWindow::TestDataWindow(QWidget* iconSource, const QString& formName, ToolbarItemMask mask)
    : m_ui(std::make_unique<Ui::TestDataWindow>()), m_iconSource(iconSource), m_mask(mask)
{
    m_ui->setupUi(this);
    setObjectName(formName);
    // Hidden in the design, as a window's extra menus often are until its toolbar shows them.
    m_ui->mnuEdit->menuAction()->setVisible(false);
    m_ui->mnuNavigation->menuAction()->setVisible(false);
}

TestDataWindow::~TestDataWindow() = default;

void TestDataWindow::Form_Load(const Connection& data)
{
    LoadDataWindow("Test Data", m_iconSource, m_mask);
    m_data = data;
    Trap(objectName() + ":LoadFields", [this] {
        m_rs.Open("SELECT * FROM Items ORDER BY ItemName", m_data, CursorType::Keyset, LockType::Optimistic);
        SetStatusBar(this, DataControl(this, RecordAction::Open, m_rs, CurrentTab));
        DisplayFields(CurrentTab);
    });
    SetDefaultCursor();
}

void TestDataWindow::showRecord(int)
{
    m_ui->txtName->setText(m_rs.fieldTextOr("ItemName"));
    m_ui->txtCity->setText(m_rs.fieldTextOr("City"));
    m_ui->cboCategory->setCurrentIndex(m_rs.isNull("Category") ? -1 : m_rs.fieldInt("Category"));
    m_ui->chkActive->setChecked(m_rs.fieldBool("IsActive"));
}

void TestDataWindow::writeRecord(int)
{
    m_rs.setField("ItemName", m_ui->txtName->text());
    m_rs.setField("City", m_ui->txtCity->text());
    m_rs.setField("Category", m_ui->cboCategory->currentIndex() < 0 ? QVariant() : m_ui->cboCategory->currentIndex());
    m_rs.setField("IsActive", m_ui->chkActive->isChecked() ? -1 : 0);
}

QWidget* TestDataWindow::firstField(int)
{
    return m_ui->txtName;
}

void TestDataWindow::clearForNew()
{
    ClearFormFields(this, 0);
    ClearFormFields(this, 1);
}

} // namespace rolvek::test
