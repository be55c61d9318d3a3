#pragma once

#include "envelopes/BarCode.h"

#include <QString>

class QWidget;

namespace rolvek {

// The contact editor's action buttons, which work on its text boxes as they stand, saved or not: an
// envelope addressed to the contact, the address on the clipboard, a call to one of its numbers.

// The addressee lines of the home (0) or office (1) address: the name, then the street and city line,
// or the office lines present.
AddressLines ContactAddressLines(const QWidget* editor, int index);
// The address block the copy buttons put on the clipboard, lines ended as the platform ends them.
QString ContactClipboardText(const QWidget* editor, int index);
// The number a dial button hands to the dialler (area code, one blank, number) and its kind word.
QString ContactDialNumber(const QWidget* editor, int index);

// Enables and connects the editor's cmdAddress, cmdCopy and cmdDial buttons and its About item. The
// main window stays hidden while the editor is open.
void ConnectContactActions(QWidget* editor, QWidget* mainWindow);

} // namespace rolvek
