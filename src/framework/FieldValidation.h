#pragma once

#include <QString>

class QWidget;

namespace rolvek {

// Checks the fields of the tab against the window's FormFieldsDisabled rows of that tab, in
// FieldSequence order: a field the record mode requires must not be empty, a text no longer than
// its FieldSize. At the first failing field it shows the message, moves the focus there and
// returns False; the window then stores nothing.
bool ValidFields(QWidget* window, int tab);

// Checks one control; True when it fails (message shown, focus moved).
bool ErrorField(QWidget* control, bool required, const QString& description, int maxLength);

} // namespace rolvek
