#include "framework/DataWindow.h"

#include "common/Trap.h"
#include "data/modOpenControlDB.h"
#include "framework/ControlArray.h"
#include "framework/FieldStates.h"
#include "framework/FieldValidation.h"
#include "framework/FormFrame.h"
#include "framework/RecordDialogs.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>

namespace rolvek {

namespace {

int tabOfField(QWidget* window, QWidget* field, int currentTab)
{
    const FieldRule* rule = fieldRuleFor(window, controlName(field));
    return rule && rule->tabNumber >= 0 ? rule->tabNumber : currentTab;
}

// What the user reads in a field: its text, the chosen item, or whether it is ticked.
QString shownValue(const QWidget* w)
{
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(w))
        return rich->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (auto* button = qobject_cast<const QAbstractButton*>(w); button && button->isCheckable())
        return button->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
    return {};
}

struct DescribedField
{
    QString description;
    QWidget* control;
};

// The fields of the window's rules, in their order, by the names its messages give them. None when
// the rules cannot be read: they only name what the user loses.
QList<DescribedField> describedFields(QWidget* window)
{
    QList<DescribedField> fields;
    try {
        Recordset rs = ControlDb.OpenRecordset("SELECT FieldName, Description FROM FormFieldsDisabled "
                                               "WHERE FormName = ? ORDER BY FieldSequence, ID",
                                               CursorType::ForwardOnly, LockType::ReadOnly, {formName(window)});
        for (; !rs.atEOF(); rs.MoveNext()) {
            const QString description = rs.fieldTextOr("Description");
            for (QWidget* w : controlsNamed(window, rs.fieldTextOr("FieldName")))
                fields << DescribedField{description.isEmpty() ? controlName(w) : description, w};
        }
    } catch (const RtError&) {
        fields.clear();
    }
    return fields;
}

QStringList shownValues(const QList<DescribedField>& fields)
{
    QStringList values;
    for (const DescribedField& f : fields)
        values << shownValue(f.control);
    return values;
}

// The name the window's messages give the field that shows a column: its control is named after
// the column behind a prefix of its kind (txtLastName for LastName). The column itself when none is.
QString fieldShowing(QWidget* window, const QString& column)
{
    for (const DescribedField& f : describedFields(window)) {
        QString name = controlName(f.control);
        qsizetype prefix = 0;
        while (prefix < name.size() && name[prefix].isLower())
            ++prefix;
        if (name.mid(prefix).compare(column, Qt::CaseInsensitive) == 0)
            return f.description;
    }
    return column;
}

// A text the server cannot hold told by the field the user typed it in.
RtError namingTheField(QWidget* window, const RtError& error)
{
    const auto* refused = dynamic_cast<const DbError*>(&error);
    if (error.number != Err::TextNotStorable || !refused || refused->column.isEmpty())
        return error;
    return textNotStorableIn(*refused, fieldShowing(window, refused->column));
}

constexpr char CommandRunningProperty[] = "rolvekCommandRunning";

// Holds a window's commands while one of them runs: the command's pauses and boxes let clicks,
// menu choices and shortcuts through, and none may start a second command inside the first. The
// toolbar shows it, switched off meanwhile; the menu bar stays as it is, since switching it would
// switch its menus' items with it. Gives the toolbar back unless the window was unloaded meanwhile.
class CommandHold
{
public:
    explicit CommandHold(QWidget* window) : m_window(window)
    {
        if (window->property(CommandRunningProperty).toBool())
            return;
        m_holding = true;
        window->setProperty(CommandRunningProperty, true);
        QWidget* toolbar = control(window, "Toolbar1");
        // A toolbar the window itself switched off stays off.
        if (toolbar && !toolbar->testAttribute(Qt::WA_ForceDisabled)) {
            m_toolbar = toolbar;
            toolbar->setEnabled(false);
        }
    }
    ~CommandHold()
    {
        if (!m_holding || !m_window)
            return;
        m_window->setProperty(CommandRunningProperty, false);
        const auto* data = qobject_cast<const DataWindow*>(m_window.data());
        if (m_toolbar && !(data && data->unloading()))
            m_toolbar->setEnabled(true);
    }
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

    bool holding() const { return m_holding; }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_toolbar;
    bool m_holding = false;
};

} // namespace

void ConnectToolbarCommands(QWidget* window, ToolbarCommands commands, const ToolbarTrap& trap)
{
    ConnectToolbar(window, [window, commands = std::move(commands), trap](const QString& key) {
        const auto command = commands.value(key);
        if (!command)
            return;
        const CommandHold hold(window);
        if (!hold.holding())
            return; // another command of the window runs: this click came in its pauses
        // The last trap of every command: an error no procedure of the command trapped must not
        // leave through the event loop, which would end the program without a report.
        Trap(trap.place.isEmpty() ? window->objectName() + ":" + key : trap.place, [&] {
            try {
                command();
            } catch (const RtError& e) {
                if (!trap.expected.contains(e.number))
                    throw;
            }
        });
    });
}

void MarkChangesOnEdit(QWidget* window, std::function<int()> currentTab)
{
    for (QWidget* w : formControls(window)) {
        const auto changed = [window, w, currentTab] {
            const int tab = tabOfField(window, w, currentTab());
            if (!isTabSlot(tab) || !window->isVisible())
                return;
            const short mode = recordState(window).TabMode[tab];
            if (mode != RecordMode::Browse && mode != RecordMode::Empty)
                SetDataChanged(window, true, tab);
        };
        if (auto* line = qobject_cast<QLineEdit*>(w))
            QObject::connect(line, &QLineEdit::textChanged, window, changed);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            QObject::connect(plain, &QPlainTextEdit::textChanged, window, changed);
        else if (auto* rich = qobject_cast<QTextEdit*>(w))
            QObject::connect(rich, &QTextEdit::textChanged, window, changed);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            QObject::connect(combo, &QComboBox::currentIndexChanged, window, changed);
        else if (auto* list = qobject_cast<QListWidget*>(w))
            QObject::connect(list, &QListWidget::currentRowChanged, window, changed);
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            QObject::connect(check, &QCheckBox::stateChanged, window, changed);
        else if (auto* option = qobject_cast<QRadioButton*>(w))
            QObject::connect(option, &QRadioButton::toggled, window, changed);
    }
}

DataWindow::DataWindow(QWidget* parent) : QMainWindow(parent), m_state(recordState(this)) {}

void DataWindow::LoadDataWindow(const QString& msgTitle, QWidget* iconSource, ToolbarItemMask mask, int sizePreset,
                                int imageSize)
{
    LoadFieldsDisabled(this);
    SetupFormFrame(this, msgTitle, sizePreset);
    SetToolbars(iconSource, this, mask, imageSize);
    ConnectToolbarCommands(this, toolbarCommands(), toolbarTrap());
    MarkChangesOnEdit(this, [this] { return CurrentTab; });
}

ToolbarTrap DataWindow::toolbarTrap() const
{
    return {};
}

ToolbarCommands DataWindow::toolbarCommands()
{
    return {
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
}

QWidget* DataWindow::firstField(int)
{
    return nullptr;
}

void DataWindow::blankFields(int tab)
{
    ClearFormFields(this, tab);
}

void DataWindow::clearForNew()
{
    blankFields(CurrentTab);
}

bool DataWindow::explainUpdateError(const RtError& error)
{
    // Another user changed or deleted the row meanwhile, or held the database past the wait, or
    // the disk, the file or the server refused the change (a text it cannot hold named by its field).
    return ShowWriteRefusal(namingTheField(this, error), records(CurrentTab).ActiveConnection());
}

void DataWindow::recordSaved(int, bool) {}

void DataWindow::recordDeleted(int) {}

bool DataWindow::isDefaultsForm(int) const
{
    return false;
}

bool DataWindow::hasCurrentRow(int tab)
{
    const Recordset& rs = records(tab);
    return rs.isOpen() && !rs.atBOF() && !rs.atEOF();
}

void DataWindow::DisplayFields(int tab, bool searchNote)
{
    Trap(objectName() + ":DisplayFields", [&] {
        if (isDefaultsForm(tab))
            return showDefaults(tab);
        const bool shown = hasCurrentRow(tab);
        {
            const BrowseModeHold browse(this, tab); // filling the fields is no change of the record
            if (shown)
                showRecord(tab);
            else
                blankFields(tab);
        }
        state().TabMode[tab] = shown ? RecordMode::Browse : RecordMode::Empty;
        EnableDisableFormFields(this, false, tab, false);
        if (searchNote)
            SetStatusBar(this, "Viewing matching search records");
        else
            ShowRecordPosition(this, short(tab));
    });
}

void DataWindow::showSavedRecord(int tab)
{
    DisplayFields(tab);
}

// The fields show what was typed and saved: only the values the record holds otherwise are put
// in again, only the fields whose state browse mode changes switch, and the position goes to the
// status bar without a pass of events, so the window paints once, after the save.
void DataWindow::refreshSavedRecord(int tab)
{
    if (!hasCurrentRow(tab))
        return DisplayFields(tab);
    Trap(objectName() + ":DisplayFields", [&] {
        {
            const BrowseModeHold browse(this, tab); // filling the fields is no change of the record
            showChangedFields(tab);
        }
        state().TabMode[tab] = RecordMode::Browse;
        EnableDisableFormFields(this, false, tab, false);
        const QString position = recordPositionStatus(this, short(tab));
        if (!position.isEmpty())
            SetStatusBar(this, position);
    });
}

void DataWindow::showChangedFields(int tab)
{
    showRecord(tab);
}

void DataWindow::showDefaults(int tab)
{
    {
        const BrowseModeHold browse(this, tab); // filling the fields is no change of the record
        showRecord(tab);
    }
    // The fields stay open as the window built them: a form of defaults has no locked state.
    state().TabMode[tab] = RecordMode::Add;
    SetDataChanged(this, false, tab);
}

bool DataWindow::UpdateFields()
{
    bool stored = false;
    Trap(objectName() + ":UpdateFields", [&] {
        Recordset& rs = records(CurrentTab);
        const bool adding = state().TabMode[CurrentTab] == RecordMode::Add;
        if (adding)
            rs.AddNew();
        writeRecord(CurrentTab);
        for (;;) {
            const QString login = rs.ActiveConnection().ConnectionString();
            try {
                rs.Update();
                break;
            } catch (const RtError& e) {
                if (!adding && e.number == Err::RowNotFound) {
                    showOtherUsersRecord(CurrentTab, e);
                    return;
                }
                if (!explainUpdateError(e))
                    throw;
                // The new password given in the database window: the same save goes on with it.
                if (failureKind(e) == FailureKind::PasswordRefused && rs.EditMode() != adEditNone &&
                    rs.ActiveConnection().ConnectionString() != login)
                    continue;
                // Dropped, so that neither a cancel nor a move writes it after all.
                rs.CancelUpdate();
                return;
            }
        }
        stored = true;
        recordSaved(CurrentTab, adding);
        if (isDefaultsForm(CurrentTab))
            SetDataChanged(this, false, CurrentTab); // what was stored is the next record's defaults
        else if (adding)
            DisplayFields(CurrentTab);
        else
            showSavedRecord(CurrentTab);
    });
    return stored;
}

void DataWindow::showOtherUsersRecord(int tab, const RtError& conflict)
{
    Recordset& rs = records(tab);
    const QList<DescribedField> fields = describedFields(this);
    const QStringList typed = shownValues(fields);
    rs.CancelUpdate();
    {
        // The record as it was read, to tell the user's own changes from what was there.
        const BrowseModeHold browse(this, tab);
        showRecord(tab);
    }
    const QStringList read = shownValues(fields);
    QStringList unsaved;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (typed[i] != read[i])
            unsaved << fields[i].description + ": " + (typed[i].isEmpty() ? QStringLiteral("(empty)") : typed[i]);
    }
    const bool deleted = !rereadRecord(tab);
    if (deleted)
        recordDeleted(tab);
    DisplayFields(tab);
    MsgBox(writeConflictMessage(conflict.description, deleted, unsaved), vbOKOnly | vbExclamation);
}

bool DataWindow::rereadRecord(int tab)
{
    Recordset& rs = records(tab);
    const QVariant bookmark = rs.Bookmark();
    const int position = rs.AbsolutePosition();
    rs.Requery();
    try {
        rs.setBookmark(bookmark);
        return true;
    } catch (const RtError& e) {
        if (e.number != Err::ArgumentOutOfRange)
            throw;
    }
    // Gone: its neighbour takes its place.
    if (rs.RecordCount() > 0)
        rs.setAbsolutePosition(qMin(position, rs.RecordCount()));
    return false;
}

void DataWindow::editRecord(short mode)
{
    state().TabMode[CurrentTab] = mode;
    EnableDisableFormFields(this, true, CurrentTab, false);
    if (QWidget* field = firstField(CurrentTab))
        field->setFocus();
}

void DataWindow::mnuNew_Click()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    state().RecBookmark[CurrentTab] = hasCurrentRow(CurrentTab) ? records(CurrentTab).Bookmark() : QVariant();
    clearForNew();
    editRecord(RecordMode::Add);
}

void DataWindow::mnuModify_Click()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    state().RecBookmark[CurrentTab] = records(CurrentTab).Bookmark();
    editRecord(RecordMode::Modify);
}

void DataWindow::mnuSave_Click()
{
    if (ValidFields(this, CurrentTab))
        UpdateFields();
}

void DataWindow::mnuCancel_Click()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    if (state().TabMode[CurrentTab] == RecordMode::Add && state().RecBookmark[CurrentTab].isValid()) {
        // The record left for the new one may be gone meanwhile: the set then stays where it stands.
        Ignoring({Err::ArgumentOutOfRange}, [&] { records(CurrentTab).setBookmark(state().RecBookmark[CurrentTab]); });
    }
    DisplayFields(CurrentTab);
}

void DataWindow::mnuDelete_Click()
{
    if (!rtnDeleteRecord(this, records(CurrentTab), CurrentTab))
        return;
    recordDeleted(CurrentTab);
    DisplayFields(CurrentTab);
}

void DataWindow::mnuReturn_Click()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    m_returned = true;
    close();
}

void DataWindow::closeEvent(QCloseEvent* event)
{
    // The user's close box runs Return, and its question may keep the window; the program's
    // unloading closes it as it stands.
    if (!m_returned && !closingByProgram(this)) {
        // Return's boxes run an event loop: a fatal report there may have unloaded this window.
        const QPointer<DataWindow> self(this);
        mnuReturn_Click();
        if (!self)
            return;
    }
    m_unloading = m_returned || closingByProgram(this);
    if (m_unloading)
        event->accept();
    else
        event->ignore();
}

void DataWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    m_unloading = false;
}

void DataWindow::FindRecords()
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    FindDataRecord(records(CurrentTab), FindCriteria, false);
    DisplayFields(CurrentTab);
}

void DataWindow::FindNext()
{
    FindDataRecord(records(CurrentTab), FindCriteria, true);
    DisplayFields(CurrentTab, true);
}

void DataWindow::RecordData(short action)
{
    if (!AbandonChanges(this, CurrentTab))
        return;
    const QString position = DataControl(this, action, records(CurrentTab), CurrentTab);
    // Showing the record shows its position as well: the status bar is written once per move.
    if (!position.isEmpty())
        DisplayFields(CurrentTab);
    else
        SetStatusBar(this, position);
}

} // namespace rolvek
