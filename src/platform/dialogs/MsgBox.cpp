/*
 * Message and input boxes that a test can answer without showing them. MsgBox splits its flags
 * into a record, then either takes a scripted answer and files the record, or hands the record to
 * showBox, which builds the Qt box and turns the clicked button back into an answer number.
 * InputBox goes the same two ways with a text. Both share one script, which the MsgBoxScript
 * functions steer.
 */
#include "platform/dialogs/MsgBox.h"

#include "platform/dialogs/ScriptedAnswers.h"
#include "platform/windows/BusyPointer.h"
#include "platform/windows/WindowInUse.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace rolvek {

namespace {

// A box takes a button, an input box a text.
using Script = ScriptedAnswers<MsgBoxRecord, int, QString>;

Script& script()
{
    static Script s;
    return s;
}

QList<int> answersOf(int buttons)
{
    // The order matters: the default button counts from the first entry and Escape takes the last.
    // Values not listed, such as 6 and 7, give a lone OK.
    switch (buttons) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int defaultIndex(int flags)
{
    // Bits 8 and 9 hold the default button counted from 0: 256 gives 2, 512 gives 3. Both bits set
    // give 4, so callers clamp the result to the buttons there are.
    return ((flags >> 8) & 3) + 1;
}

// The title a box bears and the window it stands over.
BoxOwner ownerFor(const QString& title)
{
    BoxOwner owner = boxOwner();
    if (!title.isEmpty())
        owner.title = title;
    // A missing or hidden owner gives way to the active window, which is null when the program has
    // none.
    if (!owner.window || !owner.window->isVisible())
        owner.window = QApplication::activeWindow();
    return owner;
}

// A window manager cuts a title wider than its box. It draws the title in a bold face of about the
// desktop's own font, whatever font the program uses inside its windows: the box is as wide as its
// title in the wider of the two beside the bar's window menu, minimise, maximise and close boxes and
// margins, each about as wide as the bar is high.
void holdTitle(QMessageBox& mb)
{
    int width = 0;
    for (QFont font :
         {QApplication::font("QMdiSubWindowTitleBar"), QFontDatabase::systemFont(QFontDatabase::GeneralFont)}) {
        font.setBold(true);
        const QFontMetrics metrics(font);
        // With a bold height of 16 the bar's parts add 5 * (16 + 8) = 120 pixels to the title's
        // width.
        width = qMax(width, metrics.horizontalAdvance(mb.windowTitle()) + 5 * (metrics.height() + 8));
    }
    // A spacer of no height in a new last row, spanning all columns, widens the box through its
    // own layout.
    if (auto* grid = qobject_cast<QGridLayout*>(mb.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

int showBox(const MsgBoxRecord& box, QWidget* parent)
{
    QMessageBox mb(parent);
    mb.setWindowTitle(box.title);
    mb.setText(box.text);
    switch (box.icon) {
    case vbCritical:
        mb.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        mb.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        mb.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        mb.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    const QList<int> answers = answersOf(box.buttons);
    QList<QPair<QAbstractButton*, int>> made;
    for (int answer : answers)
        made.append({mb.addButton(standardButton(answer)), answer});
    // Clamped, then made an index from 0: default button 3 on a Yes/No box picks index 1, No.
    const int def = qBound(1, box.defaultButton, int(made.size())) - 1;
    mb.setDefaultButton(qobject_cast<QPushButton*>(made[def].first));
    mb.setEscapeButton(made.last().first);
    holdTitle(mb);
    const PointerLiftedForBox arrow;
    mb.exec();
    // Matched by button, not by position, since Qt may lay the buttons out in another order than
    // they were added.
    for (const auto& [button, answer] : made)
        if (mb.clickedButton() == button)
            return answer;
    return answers.contains(vbCancel) ? vbCancel : answers.last();
}

} // namespace

int defaultAnswer(int flags)
{
    const QList<int> answers = answersOf(flags & 7);
    // 260, Yes/No with the second button as default, gives vbNo; 516 asks for a third button and
    // is clamped to vbNo too.
    return answers.value(qBound(1, defaultIndex(flags), int(answers.size())) - 1);
}

int MsgBox(const QString& text, int flags, const QString& title)
{
    MsgBoxRecord box;
    const BoxOwner owner = ownerFor(title);
    box.title = owner.title;
    box.text = text;
    box.icon = flags & 0x70;
    box.buttons = flags & 7;
    box.defaultButton = defaultIndex(flags);
    box.windowName = owner.window ? owner.window->objectName() : QString();
    box.beeped = box.icon == vbExclamation && !(flags & NoBeep);
    if (box.beeped)
        QApplication::beep();
    Script& s = script();
    if (s.enabled()) {
        box.answer = s.take(defaultAnswer(flags));
        s.record(box);
        return box.answer;
    }
    return showBox(box, owner.window);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    Script& s = script();
    if (s.enabled()) {
        MsgBoxRecord box;
        const BoxOwner owner = ownerFor(title);
        box.title = owner.title;
        box.windowName = owner.window ? owner.window->objectName() : QString();
        box.text = prompt;
        // The type of the argument picks the queue of texts; the record's answer stays 0, as it
        // holds only button numbers.
        const QString answer = s.take(defaultText);
        s.record(box);
        return answer;
    }
    bool ok = false;
    const PointerLiftedForBox arrow;
    const BoxOwner owner = ownerFor(title);
    const QString text = QInputDialog::getText(owner.window, owner.title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

namespace MsgBoxScript {
void enable()
{
    script().enable();
}
void disable()
{
    script().disable();
}
bool enabled()
{
    return script().enabled();
}
// Works before enable too: enabling only sets a switch and leaves what is already queued in place.
void queueAnswer(int answer)
{
    script().queue(answer);
}
void queueInput(const QString& text)
{
    script().queue(text);
}
QList<MsgBoxRecord> shown()
{
    return script().shown();
}
MsgBoxRecord last()
{
    return script().shown().isEmpty() ? MsgBoxRecord{} : script().shown().last();
}
void clear()
{
    script().clear();
}
} // namespace MsgBoxScript

} // namespace rolvek
