#include "phonebook/ContactActions.h"

#include "common/Messages.h"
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

const char* const Kinds[] = {"Home", "Office", "Mobile"};

QString text(const QWidget* editor, const char* box)
{
    const auto* edit = editor->findChild<QLineEdit*>(QString::fromLatin1(box));
    return edit ? edit->text() : QString();
}

QString personName(const QWidget* editor)
{
    return text(editor, "txtFirstName") + " " + text(editor, "txtLastName");
}

QString homeCityLine(const QWidget* editor)
{
    return text(editor, "txtCity") + ", " + text(editor, "txtState") + "  " + text(editor, "txtZip");
}

QString officeCityLine(const QWidget* editor)
{
    return text(editor, "txtCompanyCity") + ", " + text(editor, "txtCompanyState") + "  " +
           text(editor, "txtCompanyZip");
}

// Hides the editor while the addressing window is open on the contact's address.
void cmdAddress_Click(QWidget* editor, QWidget* mainWindow, int index)
{
    Addressee addressee;
    addressee.lines = ContactAddressLines(editor, index);
    addressee.addressChoiceOffered = false;
    QPointer<QWidget> guard(editor);
    editor->hide();
    frmAddress::showModalFor(addressee);
    if (guard)
        guard->show();
    if (mainWindow)
        mainWindow->hide();
}

void cmdCopy_Click(const QWidget* editor, int index)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(ContactClipboardText(editor, index));
}

void cmdDial_GotFocus(QWidget* editor, int index)
{
    QApplication::beep();
    const QString number = ContactDialNumber(editor, index);
    MsgText = QString("dial ") + Kinds[index] + " Phone Number: " + number;
    const QString status = MsgText;
    DialNumber(number, editor);
    SetStatusBar(editor, status);
}

// A dial button dials when the user brings the focus to it, never when its window is merely
// activated again (after a message box, say).
bool movedThereByUser(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

class ActionFocus : public QObject
{
public:
    ActionFocus(QWidget* editor, QWidget* mainWindow) : QObject(editor), m_editor(editor), m_main(mainWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        const QString name = controlName(watched);
        const int index = controlIndex(watched);
        if (name == "cmdDial") {
            if (movedThereByUser(static_cast<QFocusEvent*>(event)->reason()))
                cmdDial_GotFocus(m_editor, index);
        } else if (name == "cmdAddress") {
            MsgText = QString("Address the envelope to ") + Kinds[index] + " Address";
            SetStatusBar(m_editor, MsgText);
        } else if (name == "cmdCopy") {
            MsgText = QString("Copy ") + Kinds[index] + " Address to Clipboard";
            SetStatusBar(m_editor, MsgText);
        }
        return false;
    }

private:
    QWidget* m_editor;
    QPointer<QWidget> m_main;
};

} // namespace

AddressLines ContactAddressLines(const QWidget* editor, int index)
{
    AddressLines lines;
    lines[1] = personName(editor);
    if (index == 0) {
        lines[2] = text(editor, "txtStreet");
        lines[3] = homeCityLine(editor);
        return lines;
    }
    std::size_t n = 2;
    for (const char* box : {"txtCompanyName", "txtCompanyAddr1", "txtCompanyAddr2"}) {
        if (!text(editor, box).isEmpty())
            lines[n++] = text(editor, box);
    }
    if (!text(editor, "txtCompanyCity").isEmpty())
        lines[n] = officeCityLine(editor);
    return lines;
}

QString ContactClipboardText(const QWidget* editor, int index)
{
    if (index == 0) {
        const QString salutation = text(editor, "txtSalutation");
        return (salutation.isEmpty() ? QString() : salutation + " ") + personName(editor) + "\n" +
               text(editor, "txtStreet") + "\n" + homeCityLine(editor);
    }
    QString block = personName(editor) + "\n";
    if (!text(editor, "txtCompanyName").isEmpty())
        block += text(editor, "txtCompanyName") + "\n";
    for (const char* box : {"txtCompanyAddr1", "txtCompanyAddr2"}) {
        if (!VbTrim(text(editor, box)).isEmpty())
            block += text(editor, box) + "\n";
    }
    if (!text(editor, "txtCompanyCity").isEmpty())
        block += officeCityLine(editor);
    return block;
}

QString ContactDialNumber(const QWidget* editor, int index)
{
    switch (index) {
    case 1:
        return text(editor, "txtWorkAreaCode") + " " + text(editor, "txtWorkPhone");
    case 2:
        return text(editor, "txtCarAreaCode") + " " + text(editor, "txtCarPhone");
    default:
        return text(editor, "txtHomeAreaCode") + " " + text(editor, "txtHomePhone");
    }
}

void ConnectContactActions(QWidget* editor, QWidget* mainWindow)
{
    auto* focus = new ActionFocus(editor, mainWindow);
    QPointer<QWidget> main(mainWindow);
    for (int index : {0, 1}) {
        if (auto* b = qobject_cast<QAbstractButton*>(control(editor, "cmdAddress", index))) {
            b->setEnabled(true);
            b->installEventFilter(focus);
            QObject::connect(b, &QAbstractButton::clicked, editor,
                             [editor, main, index] { cmdAddress_Click(editor, main, index); });
        }
        if (auto* b = qobject_cast<QAbstractButton*>(control(editor, "cmdCopy", index))) {
            b->setEnabled(true);
            b->installEventFilter(focus);
            QObject::connect(b, &QAbstractButton::clicked, editor, [editor, index] { cmdCopy_Click(editor, index); });
        }
    }
    for (int index : {0, 1, 2}) {
        if (QWidget* b = control(editor, "cmdDial", index)) {
            b->setEnabled(true);
            b->setFocusPolicy(Qt::StrongFocus);
            b->installEventFilter(focus);
        }
    }
    if (QAction* about = menuItem(editor, "mnuAbout"))
        QObject::connect(about, &QAction::triggered, editor, [editor] { ShowAboutBox(editor); });
}

} // namespace rolvek
