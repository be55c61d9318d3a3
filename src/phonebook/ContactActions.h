#pragma once

#include "envelopes/BarCode.h"

#include <QString>

#include <functional>

class QWidget;

namespace rolvek {

// The contact editor's action buttons, which work on its text boxes as they stand, saved or not: an
// envelope addressed to the contact, the address on the clipboard, a call to one of its numbers.

// The editor's boxes the actions read, as they stand.
struct ContactFields
{
    QString salutation, firstName, lastName;
    QString street, city, state, zip;
    QString homeAreaCode, homePhone, carAreaCode, carPhone;
    QString companyName, companyAddr1, companyAddr2, companyCity, companyState, companyZip;
    QString workAreaCode, workPhone;
};

// The addressee lines of the home (0) or office (1) address: the name, then the street and city line,
// or the office lines present.
AddressLines ContactAddressLines(const ContactFields& contact, int index);
// The address block the copy buttons put on the clipboard, lines ended as the platform ends them.
QString ContactClipboardText(const ContactFields& contact, int index);
// The number a dial button hands to the dialler (area code, one blank, number): home (0), office
// (1) or mobile (2).
QString ContactDialNumber(const ContactFields& contact, int index);

// Enables and connects the editor's cmdAddress, cmdCopy and cmdDial buttons and its About item;
// each action reads the boxes through `shown` when it runs. The main window stays hidden while the
// editor is open.
void ConnectContactActions(QWidget* editor, std::function<ContactFields()> shown, QWidget* mainWindow);

} // namespace rolvek
