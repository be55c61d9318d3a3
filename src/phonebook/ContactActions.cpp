/*
 * Turns the contact shown in an editor into an addressed envelope, a clipboard block or a dialled
 * call. ConnectContactActions is the way in: it finds the buttons by name and index, enables them
 * and ties them to the handlers and to one shared focus filter. The handlers get the contact from
 * the caller's function and pass it to the text builders, whose results depend on nothing but the
 * fields and the index. That index has one meaning throughout: home, office, then mobile for
 * dialling.
 */
#include "phonebook/ContactActions.h"

#include "common/TextRoutines.h"
#include "envelopes/frmAddress.h"
#include "framework/ControlArray.h"
#include "framework/ModalWindow.h"
#include "framework/modFormControls.h"
#include "phonebook/DialNumber.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace rolvek {

namespace {

// Looked up by button index, so the order must agree with the cases in ContactDialNumber and with
// 0 as home in the address functions. The address and copy buttons reach the first two entries
// only.
const char* const Kinds[] = {"Home", "Office", "Mobile"};

QString personName(const ContactFields& c)
{
    return c.firstName + " " + c.lastName;
}

QString homeCityLine(const ContactFields& c)
{
    // The separators are fixed and two blanks stand before the ZIP: Dayton, OH and 45402 give
    // "Dayton, OH  45402".
    return c.city + ", " + c.state + "  " + c.zip;
}

// Both callers ask for this line only when the office city is filled, so a state or ZIP without a
// city is left out.
QString officeCityLine(const ContactFields& c)
{
    return c.companyCity + ", " + c.companyState + "  " + c.companyZip;
}

// Hides the editor while the addressing window is open on the contact's address. The window is
// loaded first: a box its load shows then closes over the editor, not over no window at all, which
// would end the program.
void cmdAddress_Click(QWidget* editor, const ContactFields& contact, QWidget* mainWindow, int index)
{
    Addressee addressee;
    addressee.lines = ContactAddressLines(contact, index);
    addressee.addressChoiceOffered = false;
    frmAddress* address = frmAddress::loadFor(addressee);
    // Turns null if the editor is destroyed while the addressing window is open; the editor is
    // then not touched again.
    QPointer<QWidget> guard(editor);
    editor->hide();
    frmAddress::showModal(address);
    if (guard) {
        guard->show();
        guard->activateWindow();
    }
    if (mainWindow)
        mainWindow->hide();
}

void cmdCopy_Click(const ContactFields& contact, int index)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(ContactClipboardText(contact, index));
}

void cmdDial_GotFocus(QWidget* editor, const ContactFields& contact, int index)
{
    QApplication::beep();
    const QString number = ContactDialNumber(contact, index);
    const QString status = QString("dial ") + Kinds[index] + " Phone Number: " + number;
    DialNumber(number, editor);
    SetStatusBar(editor, status);
}

// A dial button dials when the user brings the focus to it, never when its window is merely
// activated again (after a message box, say).
bool movedThereByUser(Qt::FocusReason reason)
{
    // The other reasons are left out on purpose: a setFocus() call without a reason arrives as
    // OtherFocusReason and does not dial.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// One filter serves all seven buttons and tells them apart by control name and index. The editor
// is its parent, so the filter goes when the editor does and m_editor needs no guard.
class ActionFocus : public QObject
{
public:
    ActionFocus(QWidget* editor, std::function<ContactFields()> shown)
        : QObject(editor), m_editor(editor), m_shown(std::move(shown))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        const QString name = controlName(watched);
        const int index = controlIndex(watched);
        // The contact is read here, at the focus change, and travels inside the queued call, so
        // edits made before the call runs do not alter the number. With the editor as context
        // object, the call is dropped if the editor is destroyed first.
        if (name == "cmdDial") {
            // The dialling waits on the modem with events running: it starts once the focus change is over.
            if (movedThereByUser(static_cast<QFocusEvent*>(event)->reason()))
                QMetaObject::invokeMethod(
                    m_editor,
                    [editor = m_editor, contact = m_shown(), index] { cmdDial_GotFocus(editor, contact, index); },
                    Qt::QueuedConnection);
        } else if (name == "cmdAddress") {
            SetStatusBar(m_editor, QString("Address the envelope to ") + Kinds[index] + " Address");
        } else if (name == "cmdCopy") {
            SetStatusBar(m_editor, QString("Copy ") + Kinds[index] + " Address to Clipboard");
        }
        // The event is only observed; the button must still receive it to take the focus normally.
        return false;
    }

private:
    QWidget* m_editor;
    std::function<ContactFields()> m_shown;
};

} // namespace

AddressLines ContactAddressLines(const ContactFields& contact, int index)
{
    AddressLines lines;
    lines[1] = personName(contact);
    if (index == 0) {
        lines[2] = contact.street;
        lines[3] = homeCityLine(contact);
        return lines;
    }
    std::size_t n = 2;
    for (const QString& line : {contact.companyName, contact.companyAddr1, contact.companyAddr2}) {
        if (!line.isEmpty())
            lines[n++] = line;
    }
    if (!contact.companyCity.isEmpty())
        lines[n] = officeCityLine(contact);
    return lines;
}

// The salutation goes into the home block only, followed by a blank when there is one. The office
// block ends with a line break when the office city is empty, because each earlier line brings its
// own.
QString ContactClipboardText(const ContactFields& contact, int index)
{
    if (index == 0) {
        const QString& salutation = contact.salutation;
        return (salutation.isEmpty() ? QString() : salutation + " ") + personName(contact) + "\n" + contact.street +
               "\n" + homeCityLine(contact);
    }
    QString block = personName(contact) + "\n";
    if (!contact.companyName.isEmpty())
        block += contact.companyName + "\n";
    // An address line that VbTrim empties is skipped; the others are copied untrimmed.
    for (const QString& line : {contact.companyAddr1, contact.companyAddr2}) {
        if (!VbTrim(line).isEmpty())
            block += line + "\n";
    }
    if (!contact.companyCity.isEmpty())
        block += officeCityLine(contact);
    return block;
}

// Any index but 1 and 2 gives the home number. The blank is kept when the area code is empty, so
// the text then starts with it.
QString ContactDialNumber(const ContactFields& contact, int index)
{
    switch (index) {
    case 1:
        return contact.workAreaCode + " " + contact.workPhone;
    case 2:
        return contact.carAreaCode + " " + contact.carPhone;
    default:
        return contact.homeAreaCode + " " + contact.homePhone;
    }
}

void ConnectContactActions(QWidget* editor, std::function<ContactFields()> shown, QWidget* mainWindow)
{
    auto* focus = new ActionFocus(editor, shown);
    // Tracks the main window between clicks; a click after it has been destroyed passes null,
    // which cmdAddress_Click accepts.
    QPointer<QWidget> main(mainWindow);
    for (int index : {0, 1}) {
        if (auto* b = qobject_cast<QAbstractButton*>(control(editor, "cmdAddress", index))) {
            b->setEnabled(true);
            b->installEventFilter(focus);
            QObject::connect(b, &QAbstractButton::clicked, editor,
                             [editor, shown, main, index] { cmdAddress_Click(editor, shown(), main, index); });
        }
        if (auto* b = qobject_cast<QAbstractButton*>(control(editor, "cmdCopy", index))) {
            b->setEnabled(true);
            b->installEventFilter(focus);
            QObject::connect(b, &QAbstractButton::clicked, editor, [shown, index] { cmdCopy_Click(shown(), index); });
        }
    }
    for (int index : {0, 1, 2}) {
        if (QWidget* b = control(editor, "cmdDial", index)) {
            b->setEnabled(true);
            // Dialling hangs on the focus event and has no click handler, so the button must
            // accept focus by mouse as well as by Tab.
            b->setFocusPolicy(Qt::StrongFocus);
            b->installEventFilter(focus);
        }
    }
    if (QAction* about = menuItem(editor, "mnuAbout"))
        QObject::connect(about, &QAction::triggered, editor, [editor] { ShowAboutBox(editor); });
}

} // namespace rolvek
