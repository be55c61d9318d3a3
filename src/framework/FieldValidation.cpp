/*
 * Checks the fields of one tab and stops at the first that fails. ValidFields runs validate inside
 * Trap; validate takes the tab's record mode and walks its FormFieldsDisabled rows in sequence,
 * and validateRow turns a row into a size limit and a requirement for the controls of that name.
 * ErrorField then judges a single control, shows the message and moves the focus. The requirement
 * also depends on the colour the last switch painted, so fields must be switched for the current
 * mode before they are validated.
 */
#include "framework/FieldValidation.h"

#include "common/TextRoutines.h"
#include "common/Trap.h"
#include "data/modOpenControlDB.h"
#include "framework/ControlArray.h"
#include "framework/FieldStates.h"
#include "framework/modDataControls.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/db/Recordset.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <limits>

namespace rolvek {

namespace {

constexpr int Overflow = 6;

QString textOf(const QWidget* w)
{
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return plain->toPlainText();
    if (auto* text = qobject_cast<const QTextEdit*>(w))
        return text->toPlainText();
    // Any other widget reads as empty text, which a required check reports as missing.
    return {};
}

bool hasSelection(const QWidget* w)
{
    // Only the index counts: an editable combo box at -1 has no selection, whatever its edit line
    // shows.
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentIndex() >= 0;
    auto* view = qobject_cast<const QAbstractItemView*>(w);
    return view && view->selectionModel() && view->selectionModel()->hasSelection();
}

QString articleFor(const QString& description)
{
    const QString first = description.left(1).toUpper();
    // The empty test comes first because contains() is true for an empty string. "Order" gives "an
    // ", "Customer" and an empty description give "a ".
    return !first.isEmpty() && QString("AEIOU").contains(first) ? "an " : "a ";
}

// The message of a failing field; empty when it passes.
QString faultOf(const QWidget* w, bool required, const QString& description, int maxLength)
{
    switch (controlKind(w)) {
    case ControlKind::TextBox: {
        // Both tests use the trimmed text, so blanks alone count as empty and outer blanks do not
        // use up the limit. With a limit of 5, "abcde" passes and "abcdef" is refused.
        const QString text = VbTrim(textOf(w));
        if (required && text.isEmpty())
            return description + " is a required field";
        if (characterCount(text) > maxLength)
            return QString("%1 must be %2 characters or less").arg(description).arg(maxLength);
        return {};
    }
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
        if (required && !hasSelection(w))
            return "Please select " + articleFor(description) + description;
        return {};
    // Check boxes and option buttons end here: canValidate accepts them, but they have nothing
    // that can fail.
    default:
        return {};
    }
}

bool canValidate(const QWidget* w)
{
    switch (controlKind(w)) {
    case ControlKind::TextBox:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
        return true;
    default:
        return false;
    }
}

short fieldSizeOf(const QVariant& value)
{
    bool ok = false;
    const int size = value.toInt(&ok);
    // The range is tested before the cast because narrowing to short would change the value
    // silently: 32767 is accepted, 40000 throws, and so does text that is not a number.
    if (!ok || size < std::numeric_limits<short>::min() || size > std::numeric_limits<short>::max())
        throw RtError(Overflow);
    return short(size);
}

// Whether saving requires a field of the class in the record mode.
bool requiredInMode(int mode, short disableOn)
{
    switch (mode) {
    case RecordMode::Modify:
        // The highlighted classes are in neither list, so their fields may stay empty in both
        // modes.
        return disableOn == DisableOn::ModifyOrAdd || disableOn == DisableOn::Modify ||
               disableOn == DisableOn::AlwaysEditable;
    case RecordMode::Add:
        return disableOn == DisableOn::ModifyOrAdd || disableOn == DisableOn::Add ||
               disableOn == DisableOn::AlwaysEditable;
    // In any other mode nothing is required, but the length limit still applies.
    default:
        return false;
    }
}

// A field on screen keeps the requirement of its class unless the last switch painted it
// locked or highlighted; a hidden one is never required.
bool stillRequired(const QWidget* w, bool required)
{
    // isHidden() reads the control's own state, so a field on a page that is merely not showing
    // can still be required.
    if (w->isHidden())
        return false;
    const FieldPaint paint = fieldPaint(w);
    return required && paint != FieldPaint::Locked && paint != FieldPaint::Highlighted;
}

// False when a field of the row fails.
bool validateRow(QWidget* window, const Recordset& rs, int mode)
{
    // A row without a size takes no part in validation, so its field is not checked for being
    // empty either.
    if (rs.isNull("FieldSize") || rs.fieldText("FieldSize").trimmed().isEmpty())
        return true;
    const QString fieldName = rs.fieldText("FieldName");
    const QString description = rs.fieldText("Description");
    const short maxLength = fieldSizeOf(rs.field("FieldSize"));
    bool required = requiredInMode(mode, short(rs.fieldInt("DisableOn")));
    for (QWidget* w : controlsNamed(window, fieldName)) {
        required = stillRequired(w, required);
        if (ErrorField(w, required, description, maxLength))
            return false;
    }
    return true;
}

bool validate(QWidget* window, int tab)
{
    // The slot is checked before it indexes TabMode.
    if (!isTabSlot(tab))
        throw RtError(Err::SubscriptOutOfRange);
    const int mode = recordState(window).TabMode[tab];
    // Rows for every tab (negative TabNumber) are not validated.
    Recordset rs = ControlDb.OpenRecordset("SELECT FieldName, DisableOn, FieldSize, Description "
                                           "FROM FormFieldsDisabled WHERE FormName = ? AND TabNumber = ? "
                                           "ORDER BY FieldSequence, ID",
                                           CursorType::ForwardOnly, LockType::ReadOnly, {formName(window), tab});
    for (; !rs.atEOF(); rs.MoveNext())
        if (!validateRow(window, rs, mode))
            return false;
    return true;
}

} // namespace

bool ErrorField(QWidget* control, bool required, const QString& description, int maxLength)
{
    // An unsuitable control is reported but does not count as failing, so validation goes on with
    // the next one.
    if (!canValidate(control)) {
        MsgBox("Unable to Validate Data for " + controlName(control), vbOKOnly | vbExclamation | NoBeep);
        return false;
    }
    const QString fault = faultOf(control, required, description, maxLength);
    if (fault.isEmpty())
        return false;
    MsgBox(fault, vbOKOnly | vbExclamation);
    // A control that cannot take the focus (disabled, hidden) still fails; the focus stays.
    if (control->isEnabled() && !control->isHidden())
        control->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ValidFields(QWidget* window, int tab)
{
    // Stays False unless validate runs to its end, so an error on the way does not pass for valid
    // data.
    bool valid = false;
    Trap("ValidFields", [&] { valid = validate(window, tab); });
    return valid;
}

} // namespace rolvek
