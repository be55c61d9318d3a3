/*
 * Decides which controls of a window can be edited, how they are coloured and where Tab stops,
 * from the window's rows in FormFieldsDisabled. LoadFieldsDisabled comes first: it stores the rows
 * in a WindowRules child of the window and applies their help id, tooltip and length straight
 * away. EnableDisableFormFields then takes the tab's record mode, turns each control's first rule
 * into a FieldOutcome and applies that as colour, lock or enabled state and tab stop. Without
 * loaded rules it still runs, and leaves text boxes, lists and combo boxes locked and out of the
 * Tab order. Lock, colour, design focus policy and help id live as dynamic properties on the
 * widgets, where isLocked, fieldPaint and helpContextId read them back.
 */
#include "framework/FieldStates.h"

#include "common/FatalError.h"
#include "common/FieldColours.h"
#include "common/TextRoutines.h"
#include "common/Trap.h"
#include "data/modOpenControlDB.h"
#include "framework/ControlArray.h"
#include "framework/SetToolBar.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/system/Pause.h"
#include "platform/RtError.h"
#include "platform/db/Recordset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QValidator>

namespace rolvek {

namespace {

// Names of the dynamic properties kept on the widgets. One that was never set reads as false or 0,
// so a list or combo box not yet touched counts as unlocked.
constexpr char LockedProperty[] = "rolvekLocked";
constexpr char LockFilterProperty[] = "rolvekLockFilter";
constexpr char PaintProperty[] = "rolvekFieldPaint";
constexpr char HelpProperty[] = "HelpContextID";
constexpr char DesignFocusProperty[] = "rolvekDesignFocusPolicy";

// The rules of one window, held by the window itself so one window's rules never act on another.
class WindowRules : public QObject
{
public:
    // As a child object the store is deleted with the window, and rulesOf finds it again among the
    // window's children.
    explicit WindowRules(QWidget* window) : QObject(window) { setObjectName("rolvekFieldRules"); }
    QList<FieldRule> rules;
};

// Gives null when the window has no store yet and create is false, so readers have to cope with
// null. The cast away from const is needed only to hang a new store on the window.
WindowRules* rulesOf(const QWidget* window, bool create)
{
    if (!window)
        return nullptr;
    // The class has no Q_OBJECT, so it is found with dynamic_cast; qobject_cast would not tell it
    // from other children.
    for (QObject* child : window->children())
        if (auto* r = dynamic_cast<WindowRules*>(child))
            return r;
    return create ? new WindowRules(const_cast<QWidget*>(window)) : nullptr;
}

// The first rule naming the control: later rows for the same control are never looked at.
const FieldRule* firstRule(const WindowRules* store, const QString& name)
{
    if (!store)
        return nullptr;
    // The pointer handed out points into the list and is good only until the next load clears it.
    // Names are compared with their case.
    for (const FieldRule& rule : store->rules)
        if (rule.fieldName == name)
            return &rule;
    return nullptr;
}

// Keeps a locked list or combo box from taking the user's changes; focus and Tab still work.
class LockFilter : public QObject
{
public:
    LockFilter(QWidget* owner) : QObject(owner), m_owner(owner) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        // The lock is read from the owning control, not from the object that got the event: the
        // same filter also sits on a list's viewport and a combo box's line edit, which do not
        // carry the property.
        if (!m_owner->property(LockedProperty).toBool())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress:
            // True swallows the key. Arrow keys and letters must stop here, since Down in a locked
            // combo box would otherwise pick the next entry.
            return !passesWhileLocked(static_cast<QKeyEvent*>(event)->key());
        default:
            return false;
        }
    }

private:
    static bool passesWhileLocked(int key)
    {
        return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
               key == Qt::Key_Escape;
    }

    QWidget* m_owner;
};

// The property makes this happen once per control. setLocked comes here on every switch of the
// fields, and without the mark each switch would add another filter.
void installLockFilter(QWidget* w)
{
    if (w->property(LockFilterProperty).toBool())
        return;
    w->setProperty(LockFilterProperty, true);
    auto* filter = new LockFilter(w);
    w->installEventFilter(filter);
    // An item view receives its mouse events through its viewport, so a filter on the view alone
    // would let clicks change the selection.
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
        view->viewport()->installEventFilter(filter);
    // In an editable combo box the keys go to the inner line edit, not to the combo box.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

// A text box's MaxLength: it limits what the user types or pastes, never a text the program puts
// there, so a stored value longer than its field is shown whole (and validation names it) instead
// of being cut. It counts characters as the column does. A paste too long for the field is cut to
// fit and one holding control characters (a NUL, a line break) loses them, and the status line
// says so: refusing it whole would leave the field as it was without a word.
class MaxLengthValidator : public QValidator
{
public:
    MaxLengthValidator(QLineEdit* line, int length) : QValidator(line), m_line(line), m_length(length)
    {
        m_shown = line->text();
        // The line edit validates before it emits textChanged, so during validate m_shown still
        // holds the text before the edit.
        connect(line, &QLineEdit::textChanged, this, [this](const QString& text) { m_shown = text; });
    }

    // An edit that does not lengthen the text is accepted even if the text is still too long, so a
    // stored value of 8 characters in a field of 5 can be deleted down key by key. Both arguments
    // may be rewritten: the line edit takes over the changed text and cursor unless the answer is
    // Invalid.
    State validate(QString& input, int& pos) const override
    {
        // The program's setText clears the undo history first; only the user's edits can be undone.
        if (input.size() <= m_shown.size() || !m_line->isUndoAvailable())
            return characterCount(input) > m_length && input.size() > m_shown.size() ? Invalid : Acceptable;
        // What the edit put in lies before the cursor, after the part it kept of the text before.
        const QString after = input.mid(pos);
        // Example with length 5: "abcd" is shown and "XYZ" is pasted after "ab", so input is
        // "abXYZcd" and pos is 5. Then after is "cd", keptEnd is 4 - 2 = 2 and start stops at 2.
        // The bound keptEnd matters for repeated letters: with "a" pasted into the middle of "aa",
        // start would otherwise run over the pasted letter and find nothing inserted.
        const qsizetype keptEnd = m_shown.size() - after.size();
        qsizetype start = 0;
        while (start < pos && start < keptEnd && input[start] == m_shown[start])
            ++start;
        const QString before = input.left(start);
        const QString inserted = input.mid(start, pos - start);
        const QString clean = withoutControlCharacters(inserted);
        // In the example room is 5 - 2 - 2 = 1, so only "X" is kept and the field shows "abXcd".
        // Room is negative when the text was too long already, hence the lower bound of 0 on the
        // next step.
        const qsizetype room = m_length - characterCount(before) - characterCount(after);
        const QString fitted = firstCharacters(clean, std::max<qsizetype>(room, 0));
        if (fitted == inserted)
            return Acceptable;
        // Nothing of it fits: refused whole, as MaxLength refuses a key typed into a full field.
        if (fitted.isEmpty()) {
            // A single ordinary key typed into a full field is refused silently; a message comes
            // only for several characters at once or for control characters. If nothing but
            // control characters was inserted, the message names them rather than the full field.
            if (characterCount(inserted) > 1 || clean != inserted)
                tell(clean.isEmpty() ? pasteMessage(false, true)
                                     : QString("This field is full (%1 characters): nothing was pasted").arg(m_length));
            return Invalid;
        }
        input = before + fitted + after;
        // The cursor goes behind the part that fitted, 3 in the example, not behind the whole
        // paste.
        pos = int(start + fitted.size());
        tell(pasteMessage(fitted != clean, clean != inserted));
        return Acceptable;
    }
    int length() const { return m_length; }
    void setLength(int length) { m_length = length; }

private:
    // At least one of the two is true here, because an edit taken unchanged has already returned;
    // the last sentence therefore stands for control characters left out and nothing cut.
    QString pasteMessage(bool cut, bool controlsLeftOut) const
    {
        const QString fit = QString("Only %1 characters fit in this field: the pasted text was cut").arg(m_length);
        if (cut && controlsLeftOut)
            return fit + " and its control characters left out";
        if (cut)
            return fit + " to fit";
        return "Control characters (line breaks, tabs and the like) were left out of the pasted text";
    }
    // Posted: the status line pauses and lets input through, which must not happen inside the edit.
    void tell(const QString& text) const
    {
        // With the field as context the call is dropped if the field is destroyed first, so the
        // captured pointer is not used after that.
        QTimer::singleShot(0, m_line, [line = m_line, text] { SetStatusBar(line->window(), text); });
    }

    QLineEdit* m_line;
    int m_length;
    QString m_shown; // the text as it stands before the edit
};

// A repeated load changes the length of the validator already there. A line edit holds one
// validator, so installing ours over a validator of the design would lose the design's check;
// there the plain maximum length is used, which also cuts texts set by the program.
void limitTyping(QLineEdit* line, int length)
{
    if (auto* limit = dynamic_cast<MaxLengthValidator*>(const_cast<QValidator*>(line->validator()))) {
        limit->setLength(length);
        return;
    }
    if (line->validator()) {
        line->setMaxLength(length); // the design's own validator stays
        return;
    }
    line->setValidator(new MaxLengthValidator(line, length));
}

// Kinds without a background of their own are left alone and get no paint property either.
void paint(QWidget* w, const QColor& colour, FieldPaint what)
{
    if (!rtnCtlBackColor(w))
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, colour);
    // A combo box that is not editable draws its face in the Button colour, so Base alone would
    // not show.
    if (qobject_cast<QComboBox*>(w))
        pal.setColor(QPalette::Button, colour);
    w->setPalette(pal);
    w->setProperty(PaintProperty, int(what));
}

// Applies an outcome; returns the tab stop it decides, or the one given when it decides none.
bool applyOutcome(QWidget* w, FieldOutcome outcome, bool keepTabStops, bool tabStop)
{
    switch (outcome) {
    case FieldOutcome::Editable:
    case FieldOutcome::Highlighted:
        if (outcome == FieldOutcome::Editable)
            paint(w, fieldColours().ColorEditable, FieldPaint::Editable);
        else
            paint(w, fieldColours().ColorHighlight, FieldPaint::Highlighted);
        // Buttons, check boxes, options and frames are switched by their enabled state, because
        // setLocked does nothing for them.
        if (rtnCtlUsesEnabled(w))
            w->setEnabled(true);
        else
            setLocked(w, false);
        return true;
    case FieldOutcome::Locked:
        paint(w, fieldColours().ColorLocked, FieldPaint::Locked);
        if (rtnCtlUsesEnabled(w))
            w->setEnabled(false);
        else
            setLocked(w, true);
        // With keepTabStops a locked text box can still be reached by Tab, to read or copy from
        // it. A disabled control is skipped by Tab whatever is returned here.
        return keepTabStops;
    // Colour and lock are not touched here, but switchControl has locked the control just before,
    // so a text box ends up locked and reachable by Tab.
    case FieldOutcome::TabStopOnly:
        return true;
    case FieldOutcome::Unchanged:
        break;
    }
    return tabStop;
}

// Starts every control locked and, except for a tab control, without a tab stop; only a rule for
// this tab, or for all tabs (negative number), can open it. With tab 1, a text box whose rule
// names tab 0 ends locked and outside the Tab order but keeps its colour, and a check box of tab 0
// keeps its enabled state.
void switchControl(QWidget* w, const WindowRules* store, int tab, int mode, bool enable, bool keepTabStops)
{
    bool tabStop = controlKind(w) == ControlKind::TabControl;
    setLocked(w, true);
    if (rtnCtlIsField(w)) {
        const FieldRule* rule = firstRule(store, controlName(w));
        if (rule && (rule->tabNumber == tab || rule->tabNumber < 0))
            tabStop = applyOutcome(w, fieldOutcome(rule->disableOn, rule->tabNumber < 0, mode, enable), keepTabStops,
                                   tabStop);
    }
    if (controlKind(w) != ControlKind::Frame)
        setTabStop(w, tabStop); // a frame has no tab stop
}

// Works on locked controls too, since read-only and the lock filter stop only the user. Kinds not
// listed, such as buttons and frames, keep their content.
void clearControl(QWidget* w)
{
    switch (controlKind(w)) {
    case ControlKind::TextBox:
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->clear();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->clear();
        else if (auto* text = qobject_cast<QTextEdit*>(w))
            text->clear();
        break;
    case ControlKind::ListBox:
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->selectionModel()) {
            // Only the selection and the current row go; the list's rows stay, as do a combo box's
            // entries below.
            view->selectionModel()->clear();
            view->setCurrentIndex({});
        }
        break;
    case ControlKind::ComboBox:
        static_cast<QComboBox*>(w)->setCurrentIndex(-1);
        break;
    case ControlKind::CheckBox:
        static_cast<QCheckBox*>(w)->setCheckState(Qt::Unchecked);
        break;
    case ControlKind::OptionButton: {
        // An exclusive option cannot be switched off on its own.
        auto* option = static_cast<QRadioButton*>(w);
        const bool exclusive = option->autoExclusive();
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(exclusive);
        break;
    }
    default:
        break;
    }
}

// HelpContextID and ToolTipText are optional columns: naming one the table lacks would make the
// whole query fail. applyRowSettings asks hasField for the same reason.
QString selectRulesSql(const QStringList& columns)
{
    const auto has = [&columns](const QString& c) { return columns.contains(c, Qt::CaseInsensitive); };
    QString sql = "SELECT ";
    if (has("HelpContextID"))
        sql += "HelpContextID, ";
    if (has("ToolTipText"))
        sql += "ToolTipText, ";
    // In the order of the table's key, so the first row naming a control is always the same one.
    return sql + "TabNumber, FieldName, DisableOn, FieldSize FROM FormFieldsDisabled WHERE FormName = ? ORDER BY ID";
}

FieldRule ruleOfRow(const Recordset& rs)
{
    FieldRule rule;
    rule.fieldName = rs.fieldText("FieldName");
    rule.disableOn = short(rs.fieldInt("DisableOn"));
    rule.tabNumber = short(rs.fieldInt("TabNumber"));
    return rule;
}

// Runs for every row, also for later rows of a control whose rule is never looked at. If two rows
// name one control, the last valid help id and length win, but the first tooltip stays.
void applyRowSettings(QWidget* window, const Recordset& rs, const FieldRule& rule)
{
    // A null or blank id is skipped, so it does not overwrite an id set earlier with 0.
    if (rs.hasField("HelpContextID") && !rs.isNull("HelpContextID") &&
        !rs.fieldTextOr("HelpContextID").trimmed().isEmpty())
        SetHelpContextID(window, rule.fieldName, rs.fieldInt("HelpContextID"));
    if (rs.hasField("ToolTipText") && !rs.fieldTextOr("ToolTipText").isEmpty())
        SetToolTipText(window, rule.fieldName, rs.fieldText("ToolTipText"));
    // The raw value is passed on, so that SetMaxLength can tell a null or unreadable size from a
    // number.
    SetMaxLength(window, rule.fieldName, rs.field("FieldSize"));
}

void loadRules(QWidget* window)
{
    WindowRules* store = rulesOf(window, true);
    // Loading again replaces the rules; without this the old rows would stay in front and
    // firstRule would keep finding them.
    store->rules.clear();
    const QString sql = selectRulesSql(ControlDb.columnNames("FormFieldsDisabled"));
    Recordset rs = ControlDb.OpenRecordset(sql, CursorType::Static, LockType::ReadOnly, {formName(window)});
    if (rs.atEOF())
        return; // no rules: no pause
    for (; !rs.atEOF(); rs.MoveNext()) {
        const FieldRule rule = ruleOfRow(rs);
        store->rules.append(rule);
        applyRowSettings(window, rs, rule);
    }
    // Closed before the wait, so the recordset is not held open during it.
    rs.Close();
    // Waited out without an event loop: the stamp inventory loads its rules from its activation.
    Pause(500);
}

} // namespace

// Depends on its arguments alone. allTabs is true for a rule with a negative tab number, and
// enable counts only for FollowsEnable.
FieldOutcome fieldOutcome(short disableOn, bool allTabs, int mode, bool enable)
{
    const bool modifying = mode == RecordMode::Modify;
    const bool adding = mode == RecordMode::Add;
    const auto editableIf = [](bool on) { return on ? FieldOutcome::Editable : FieldOutcome::Locked; };
    const auto highlightedIf = [](bool on) { return on ? FieldOutcome::Highlighted : FieldOutcome::Locked; };
    switch (disableOn) {
    // A rule for all tabs gives Locked here even while modifying or adding, whereas
    // DisableOn::Modify below opens such a field in modify mode.
    case DisableOn::ModifyOrAdd:
        return editableIf((modifying || adding) && !allTabs);
    case DisableOn::Modify:
        return editableIf(modifying);
    case DisableOn::ModifyHighlighted:
        return highlightedIf(modifying);
    case DisableOn::Add:
        return editableIf(adding && !allTabs);
    case DisableOn::AddHighlighted:
        return highlightedIf(adding && !allTabs);
    case DisableOn::AlwaysLocked:
        return FieldOutcome::Locked;
    case DisableOn::FollowsEnable:
        // With enable true, a field of its own tab is highlighted in every mode, and a field of
        // all tabs only while adding. With enable false both are locked.
        return highlightedIf(enable && (adding || !allTabs));
    case DisableOn::AlwaysEditable:
        return FieldOutcome::Editable;
    case DisableOn::AlwaysHighlighted:
        return FieldOutcome::Highlighted;
    case DisableOn::TabStopOnly:
        return FieldOutcome::TabStopOnly;
    // An unknown value decides nothing, which in switchControl means the control stays locked.
    default:
        return FieldOutcome::Unchanged;
    }
}

// Subclasses count as their base kind. Tables and trees are not list views and come out as Other,
// as does null.
ControlKind controlKind(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w))
        return ControlKind::TextBox;
    if (qobject_cast<const QListView*>(w))
        return ControlKind::ListBox;
    if (qobject_cast<const QComboBox*>(w))
        return ControlKind::ComboBox;
    if (qobject_cast<const QCheckBox*>(w))
        return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(w))
        return ControlKind::OptionButton;
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w))
        return ControlKind::CommandButton;
    // Compared by exact class name because labels and item views derive from QFrame too; a cast
    // would turn a QLabel into a frame.
    if (qobject_cast<const QGroupBox*>(w) || (w && QString(w->metaObject()->className()) == "QFrame"))
        return ControlKind::Frame;
    if (qobject_cast<const QTabWidget*>(w))
        return ControlKind::TabControl;
    return ControlKind::Other;
}

// Frames and tab controls count as fields as well, so a rule can name them.
bool rtnCtlIsField(const QWidget* control)
{
    return controlKind(control) != ControlKind::Other;
}

bool rtnCtlUsesEnabled(const QWidget* control)
{
    switch (controlKind(control)) {
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::Frame:
        return true;
    default:
        return false;
    }
}

bool rtnCtlBackColor(const QWidget* control)
{
    switch (controlKind(control)) {
    case ControlKind::TextBox:
    case ControlKind::ListBox:
    case ControlKind::ComboBox:
        return true;
    default:
        return false;
    }
}

// A text box becomes read-only, which still lets the user select and copy. Lists and combo boxes
// have no such state of their own, so the property and the filter do it.
void setLocked(QWidget* w, bool locked)
{
    switch (controlKind(w)) {
    case ControlKind::TextBox:
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setReadOnly(locked);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->setReadOnly(locked);
        else if (auto* text = qobject_cast<QTextEdit*>(w))
            text->setReadOnly(locked);
        break;
    case ControlKind::ComboBox:
        // An editable combo box needs both locks: read-only for its text, the filter for the
        // wheel, the keys and the drop-down list.
        if (auto* line = static_cast<QComboBox*>(w)->lineEdit())
            line->setReadOnly(locked);
        [[fallthrough]];
    case ControlKind::ListBox:
        installLockFilter(w);
        // Unlocking only clears the property; the filter stays installed and lets everything
        // through.
        w->setProperty(LockedProperty, locked);
        break;
    default:
        break; // the kind has no Locked
    }
}

// Says nothing about enabled state: a disabled button or check box is reported as not locked.
bool isLocked(const QWidget* w)
{
    switch (controlKind(w)) {
    case ControlKind::TextBox:
        if (auto* line = qobject_cast<const QLineEdit*>(w))
            return line->isReadOnly();
        if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            return plain->isReadOnly();
        return static_cast<const QTextEdit*>(w)->isReadOnly();
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
        return w->property(LockedProperty).toBool();
    default:
        return false;
    }
}

void setTabStop(QWidget* w, bool on)
{
    // The design's focus policy is remembered before the first change. Taking the current policy
    // as the base each time would lose it: once switched off, a control would no longer show that
    // it had a tab stop.
    QVariant design = w->property(DesignFocusProperty);
    if (!design.isValid()) {
        design = int(w->focusPolicy());
        w->setProperty(DesignFocusProperty, design);
    }
    // Off keeps a click into the control; a control that never takes the focus stays so.
    const int base = design.toInt();
    // A StrongFocus control switched off keeps its click focus and gets StrongFocus back when
    // switched on. A NoFocus control becomes StrongFocus when switched on, since the Tab flag
    // alone would not let a click in.
    const int withTab = base == Qt::NoFocus ? int(Qt::StrongFocus) : (base | Qt::TabFocus);
    const auto policy = Qt::FocusPolicy(on ? withTab : (base & ~Qt::TabFocus));
    w->setFocusPolicy(policy);
    // The tab bar takes the keyboard focus for a tab widget, so it has to follow.
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
        tabs->tabBar()->setFocusPolicy(policy);
}

bool hasTabStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

FieldPaint fieldPaint(const QWidget* control)
{
    return FieldPaint(control->property(PaintProperty).toInt());
}

int helpContextId(const QObject* object)
{
    return object ? object->property(HelpProperty).toInt() : 0;
}

// Returns a copy, which outlives the next load; the pointer from fieldRuleFor does not.
QList<FieldRule> loadedFieldRules(const QWidget* window)
{
    const WindowRules* store = rulesOf(window, false);
    return store ? store->rules : QList<FieldRule>{};
}

const FieldRule* fieldRuleFor(const QWidget* window, const QString& fieldName)
{
    return firstRule(rulesOf(window, false), fieldName);
}

void SetHelpContextID(QWidget* window, const QString& fieldName, int id)
{
    // The window itself is named "<FORM>", in any case. It takes any number, 0 included, while a
    // control ignores an id of 0 or less.
    if (fieldName.toUpper() == "<FORM>") {
        window->setProperty(HelpProperty, id);
        return;
    }
    if (id <= 0)
        return;
    for (QWidget* w : controlsNamed(window, fieldName))
        w->setProperty(HelpProperty, id);
}

void SetToolTipText(QWidget* window, const QString& fieldName, const QString& tip)
{
    for (QWidget* w : controlsNamed(window, fieldName))
        if (w->toolTip().isEmpty())
            w->setToolTip(tip); // a tooltip of the design, or of an earlier load, stays
}

void SetMaxLength(QWidget* window, const QString& fieldName, const QVariant& size)
{
    bool ok = false;
    // Text such as "30" is read as 30. Null, other text and sizes below 1 leave the field's length
    // as it was.
    const int length = size.toInt(&ok);
    if (size.isNull() || !ok || length < 1)
        return;
    for (QWidget* w : controlsNamed(window, fieldName)) {
        // Multi-line text boxes are passed over, and the search ends at the first line edit of
        // that name.
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            limitTyping(line, length);
            return;
        }
    }
}

int fieldMaxLength(const QWidget* control)
{
    auto* line = qobject_cast<const QLineEdit*>(control);
    if (!line)
        return 0;
    if (auto* limit = dynamic_cast<const MaxLengthValidator*>(line->validator()))
        return limit->length();
    // 32767 is the line edit's default and means that no limit was set, reported as 0.
    return line->maxLength() < 32767 ? line->maxLength() : 0;
}

void LoadFieldsDisabled(QWidget* window)
{
    Trap("LoadFieldsDisabled", [&] { loadRules(window); });
}

// Set the tab's mode before calling this, as the outcomes are worked out from the mode found now.
void EnableDisableFormFields(QWidget* window, bool enable, int tab, bool keepTabStops)
{
    Trap("EnableDisableFormFields", [&] {
        // The tab is checked before it indexes TabMode, and thrown inside Trap so that it takes
        // the same way as other errors here.
        if (!isTabSlot(tab))
            throw RtError(Err::SubscriptOutOfRange);
        const WindowRules* store = rulesOf(window, false);
        const int mode = recordState(window).TabMode[tab];
        for (QWidget* w : formControls(window))
            switchControl(w, store, tab, mode, enable, keepTabStops);
        if (QWidget* active = QApplication::activeWindow())
            active->update();
        // Comes last and clears the tab's changed mark, so a call in the middle of an edit forgets
        // that something was typed.
        SetDataChanged(window, false, tab);
    });
}

// Clears only controls whose first rule names exactly this tab. Fields of all tabs and controls
// without a rule keep their content, although EnableDisableFormFields does switch them.
void ClearFormFields(QWidget* window, int tab)
{
    if (!isTabSlot(tab)) {
        ReportUnexpectedError("ClearFormFields", RtError(Err::SubscriptOutOfRange));
        return;
    }
    // A tab in browse mode marks no changes, so this object has to live until the loop has
    // finished.
    const BrowseModeHold browse(window, tab);
    const WindowRules* store = rulesOf(window, false);
    for (QWidget* w : formControls(window)) {
        const FieldRule* rule = firstRule(store, controlName(w));
        if (rule && rule->tabNumber == tab)
            clearControl(w);
    }
}

} // namespace rolvek
