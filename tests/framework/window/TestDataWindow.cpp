#include "TestDataWindow.h"

#include "ui_TestDataWindow.h"

#include "common/CommonRoutines.h"
#include "framework/ControlArray.h"
#include "framework/FieldStates.h"
#include "framework/FieldValidation.h"
#include "framework/FormFrame.h"
#include "framework/RecordDialogs.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/RtError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <functional>

namespace rolvek::test {

TestDataWindow::TestDataWindow(QWidget* iconSource, const QString& formName, ToolbarItemMask mask)
    : m_ui(std::make_unique<Ui::TestDataWindow>()), m_iconSource(iconSource), m_mask(mask)
{
    m_ui->setupUi(this);
    setObjectName(formName);
    // Hidden in the design, as a window's extra menus often are until its toolbar shows them.
    m_ui->mnuEdit->menuAction()->setVisible(false);
    m_ui->mnuNavigation->menuAction()->setVisible(false);
    connectChangeHandlers();
}

TestDataWindow::~TestDataWindow() = default;

void TestDataWindow::Form_Load(const Connection& data)
{
    MsgTitle = "Test Data";
    LoadFieldsDisabled(this);
    SetupFormFrame(this, 0);
    SetToolbars(m_iconSource, this, m_mask, 32);
    ConnectToolbar(this, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    m_data = data;
    LoadFields();
    SetDefaultCursor();
}

void TestDataWindow::LoadFields()
{
    try {
        m_rs.Open("SELECT * FROM Items ORDER BY ItemName", m_data, CursorType::Keyset, LockType::Optimistic);
        SetStatusBar(this, DataControl(RecordAction::Open, m_rs, CurrentTab));
        DisplayFields(CurrentTab);
    } catch (const RtError& e) {
        ReportUnexpectedError(objectName() + ":LoadFields", e);
    }
}

bool TestDataWindow::hasCurrentRow() const
{
    return m_rs.isOpen() && !m_rs.atBOF() && !m_rs.atEOF();
}

void TestDataWindow::DisplayFields(int tab)
{
    if (hasCurrentRow()) {
        m_ui->txtName->setText(m_rs.fieldTextOr("ItemName"));
        m_ui->txtCity->setText(m_rs.fieldTextOr("City"));
        m_ui->cboCategory->setCurrentIndex(m_rs.isNull("Category") ? -1 : m_rs.fieldInt("Category"));
        m_ui->chkActive->setChecked(m_rs.fieldBool("IsActive"));
        TabMode[tab] = RecordMode::Browse;
    } else {
        ClearFormFields(this, tab);
        TabMode[tab] = RecordMode::Empty;
    }
    EnableDisableFormFields(this, false, tab, false);
}

void TestDataWindow::UpdateFields()
{
    try {
        if (TabMode[CurrentTab] == RecordMode::Add)
            m_rs.AddNew();
        m_rs.setField("ItemName", m_ui->txtName->text());
        m_rs.setField("City", m_ui->txtCity->text());
        m_rs.setField("Category",
                      m_ui->cboCategory->currentIndex() < 0 ? QVariant() : m_ui->cboCategory->currentIndex());
        m_rs.setField("IsActive", m_ui->chkActive->isChecked() ? -1 : 0);
        m_rs.Update();
        DisplayFields(CurrentTab);
    } catch (const RtError& e) {
        ReportUnexpectedError(objectName() + ":UpdateFields", e);
    }
}

void TestDataWindow::Toolbar1_ButtonClick(const QString& key)
{
    const QHash<QString, std::function<void()>> commands = {
        {"new", [this] { mnuNew_Click(); }},
        {"modify", [this] { mnuModify_Click(); }},
        {"save", [this] { mnuSave_Click(); }},
        {"cancel", [this] { mnuCancel_Click(); }},
        {"delete", [this] { mnuDelete_Click(); }},
        {"search", [this] { FindRecords(); }},
        {"findnext", [this] { FindNext(); }},
        {"movefirst", [this] { RecordData(RecordAction::First); }},
        {"moveprior", [this] { RecordData(RecordAction::Prior); }},
        {"movenext", [this] { RecordData(RecordAction::Next); }},
        {"movelast", [this] { RecordData(RecordAction::Last); }},
        {"return", [this] { mnuReturn_Click(); }},
    };
    if (const auto command = commands.value(key))
        command();
}

void TestDataWindow::mnuNew_Click()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    RecBookmark[CurrentTab] = hasCurrentRow() ? m_rs.Bookmark() : QVariant();
    ClearFormFields(this, 0);
    ClearFormFields(this, 1);
    TabMode[CurrentTab] = RecordMode::Add;
    EnableDisableFormFields(this, true, CurrentTab, false);
    m_ui->txtName->setFocus();
}

void TestDataWindow::mnuModify_Click()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    RecBookmark[CurrentTab] = m_rs.Bookmark();
    TabMode[CurrentTab] = RecordMode::Modify;
    EnableDisableFormFields(this, true, CurrentTab, false);
    m_ui->txtName->setFocus();
}

void TestDataWindow::mnuSave_Click()
{
    if (ValidFields(this, CurrentTab))
        UpdateFields();
}

void TestDataWindow::mnuCancel_Click()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    if (TabMode[CurrentTab] == RecordMode::Add && RecBookmark[CurrentTab].isValid())
        m_rs.setBookmark(RecBookmark[CurrentTab]);
    DisplayFields(CurrentTab);
}

void TestDataWindow::mnuDelete_Click()
{
    if (!rtnDeleteRecord(m_rs, CurrentTab))
        return;
    DisplayFields(CurrentTab);
    ShowRecordPosition(this, CurrentTab);
}

void TestDataWindow::mnuReturn_Click()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    m_returned = true;
    close();
}

void TestDataWindow::closeEvent(QCloseEvent* event)
{
    if (!m_returned)
        mnuReturn_Click(); // the close box runs Return, and its question may keep the window
    if (m_returned)
        event->accept();
    else
        event->ignore();
}

// The first record that meets the criterion, from the top.
void TestDataWindow::FindRecords()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    FindDataRecord(m_rs, FindCriteria, false);
    DisplayFields(CurrentTab);
}

void TestDataWindow::FindNext()
{
    FindDataRecord(m_rs, FindCriteria, true);
    DisplayFields(CurrentTab);
    SetStatusBar(this, "Viewing matching search records");
}

void TestDataWindow::RecordData(short action)
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    const QString position = DataControl(action, m_rs, CurrentTab);
    if (!position.isEmpty())
        DisplayFields(CurrentTab);
    SetStatusBar(this, position);
}

void TestDataWindow::markChanged()
{
    if (TabMode[CurrentTab] != RecordMode::Browse && TabMode[CurrentTab] != RecordMode::Empty && isVisible())
        SetDataChanged(this, true, CurrentTab);
}

void TestDataWindow::connectChangeHandlers()
{
    for (QWidget* w : formControls(this)) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            connect(line, &QLineEdit::textChanged, this, &TestDataWindow::markChanged);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            connect(plain, &QPlainTextEdit::textChanged, this, &TestDataWindow::markChanged);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            connect(combo, &QComboBox::currentIndexChanged, this, &TestDataWindow::markChanged);
        else if (auto* list = qobject_cast<QListWidget*>(w))
            connect(list, &QListWidget::currentRowChanged, this, &TestDataWindow::markChanged);
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            connect(check, &QCheckBox::stateChanged, this, &TestDataWindow::markChanged);
        else if (auto* option = qobject_cast<QRadioButton*>(w))
            connect(option, &QRadioButton::toggled, this, &TestDataWindow::markChanged);
    }
}

} // namespace rolvek::test
