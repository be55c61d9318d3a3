#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;

namespace rolvek {

// One row of FormFieldsDisabled as the switch uses it.
struct FieldRule
{
    QString fieldName; // the control's name; every element of a control array shares it
    short disableOn = 0;
    short tabNumber = 0; // negative: every tab
};

// Behaviour classes of FormFieldsDisabled.DisableOn.
namespace DisableOn {
constexpr short ModifyOrAdd = 0; // editable while modifying or adding, on its own tab
constexpr short Modify = 1;      // editable while modifying
constexpr short Add = 2;         // editable while adding, on its own tab
constexpr short AlwaysLocked = 3;
constexpr short FollowsEnable = 4;     // follows the caller's enable flag, highlighted
constexpr short ModifyHighlighted = 5; // as 1, highlighted
constexpr short AddHighlighted = 6;    // as 2, highlighted
constexpr short AlwaysEditable = 8;
constexpr short AlwaysHighlighted = 12;
constexpr short TabStopOnly = 32;
} // namespace DisableOn

// What a switch does to a field.
enum class FieldOutcome { Editable, Highlighted, Locked, TabStopOnly, Unchanged };

// The outcome of a class in a record mode; allTabs for a row with a negative TabNumber (a row of
// another tab is never applied).
FieldOutcome fieldOutcome(short disableOn, bool allTabs, int mode, bool enable);

// The colour a switch last painted on a field; None until one paints it.
enum class FieldPaint { None, Locked, Editable, Highlighted };

// The kinds of control the engine tells apart.
enum class ControlKind { TextBox, ListBox, ComboBox, CommandButton, CheckBox, OptionButton, Frame, TabControl, Other };
ControlKind controlKind(const QWidget* control);

// The engine handles the control.
bool rtnCtlIsField(const QWidget* control);
// It is switched through Enabled rather than Locked.
bool rtnCtlUsesEnabled(const QWidget* control);
// Its back colour is painted.
bool rtnCtlBackColor(const QWidget* control);

// Loads the window's FormFieldsDisabled rows (held for that window alone) and gives the named
// controls their help context ids, tooltips and maximum lengths; pauses 500 ms.
void LoadFieldsDisabled(QWidget* window);

// Locks, opens and colours every control of the window by its rule and TabMode(tab), sets tab
// stops, and ends with SetDataChanged(window, false, tab).
void EnableDisableFormFields(QWidget* window, bool enable, int tab, bool keepTabStops);

// Blanks the controls whose rule belongs to the tab, with TabMode(tab) held at browse meanwhile so
// that no change handler marks the record changed.
void ClearFormFields(QWidget* window, int tab);

// The setters LoadFieldsDisabled uses. "<FORM>" names the window itself for the help id.
void SetHelpContextID(QWidget* window, const QString& fieldName, int id);
void SetToolTipText(QWidget* window, const QString& fieldName, const QString& tip);
// The size limits what the user types into the first text box of that name, as MaxLength does.
void SetMaxLength(QWidget* window, const QString& fieldName, const QVariant& size);

// The most characters the user may type into a text box; 0 for no limit.
int fieldMaxLength(const QWidget* control);

// The rules the window loaded, in the order they were read (the first row naming a control wins).
QList<FieldRule> loadedFieldRules(const QWidget* window);
// The first loaded rule naming the control; nullptr when none does.
const FieldRule* fieldRuleFor(const QWidget* window, const QString& fieldName);
// The colour the last painting switch gave the control.
FieldPaint fieldPaint(const QWidget* control);

// A control's help context id (its own, or for the window the window's); 0 when none.
int helpContextId(const QObject* object);

// Locked: readable and focusable but not editable. Text fields become read-only; lists and combo
// boxes refuse the user's changes. Other kinds have no Locked and are left alone.
void setLocked(QWidget* control, bool locked);
bool isLocked(const QWidget* control);
// The tab stop of a control, through its focus policy (a click still focuses it).
void setTabStop(QWidget* control, bool on);
bool hasTabStop(const QWidget* control);

} // namespace rolvek
