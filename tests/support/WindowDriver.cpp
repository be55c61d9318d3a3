/*
 * Works a window's controls by name as a user would, with keys and mouse clicks, and reads back
 * texts, states and the boxes shown. The input methods look their control up first and record a
 * test failure when it is missing, without throwing, so the calling test runs on. Commands are
 * looked up in two places, as named actions and then in the tool bar, and pressing and asking
 * whether a key is offered both rest on that lookup.
 */
#include "WindowDriver.h"

#include "framework/FieldStates.h"
#include "framework/SetToolBar.h"
#include "framework/modFormControls.h"
#include "platform/dialogs/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>

namespace rolvek::test {

namespace {

// The failure is recorded against this file and does not leave the test function, so callers have
// to return by themselves.
void failMissing(const QString& name)
{
    QTest::qFail(qPrintable("no control " + name), __FILE__, __LINE__);
}

// Where a click presses the button: a check box or option button takes it on its box and caption
// only, not on the rest of its width.
QPoint clickPoint(const QAbstractButton* b)
{
    // For a check box 300 px wide whose box and caption take up 40, the widget's centre at 150
    // would miss, while the click rectangle's centre near 20 hits.
    const bool check = qobject_cast<const QCheckBox*>(b);
    if (!check && !qobject_cast<const QRadioButton*>(b))
        return b->rect().center();
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    const auto element = check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect;
    return b->style()->subElementRect(element, &option, b).center();
}

// The text as keys type it, letters beyond ASCII too (QTest::keyClicks takes Latin-1 only): a
// letter beyond the 16-bit range is one key, both halves of its surrogate pair together.
void typeKeys(QWidget* field, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
            continue;
        }
        // An emoji at index 1 of a three-unit text is sent as units 1 and 2 together, and the
        // index then skips its second half. A combining mark is a key of its own.
        const qsizetype units = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
        i += units - 1;
    }
}

} // namespace

const QStringList WindowDriver::RecordKeys{"new",    "modify",    "save",      "cancel",   "delete",
                                           "print",  "movefirst", "moveprior", "movenext", "movelast",
                                           "search", "findnext",  "return"};

QAction* WindowDriver::action(const QString& nameOrKey) const
{
    // A named action wins over a tool bar button with the same key. The result may be null, which
    // callers have to check.
    if (QAction* a = find<QAction>(nameOrKey))
        return a;
    return m_window ? ToolbarButton(m_window, nameOrKey) : nullptr;
}

void WindowDriver::type(const QString& field, const QString& text) const
{
    auto* f = find<QLineEdit>(field);
    if (!f)
        return failMissing(field);
    f->setFocus();
    // With the old text selected, the first key replaces it. An empty text types no key, so Delete
    // has to clear the selection.
    f->selectAll();
    if (text.isEmpty())
        QTest::keyClick(f, Qt::Key_Delete);
    else
        typeKeys(f, text);
}

// Nothing is selected first, so the keys go in at the cursor, and the field may be of a type other
// than QLineEdit.
void WindowDriver::typeOn(const QString& field, const QString& text) const
{
    QWidget* f = find(field);
    if (!f)
        return failMissing(field);
    f->setFocus();
    typeKeys(f, text);
}

void WindowDriver::focus(const QString& name) const
{
    QWidget* w = find(name);
    if (!w)
        return failMissing(name);
    w->setFocus();
    QWidget* window = w->window();
    // A hidden control cannot take the focus, and a window behind a modal one cannot be activated,
    // so waiting would only run into the timeout.
    if (window->isActiveWindow() || !w->isVisible() || QApplication::activeModalWidget())
        return;
    // The window is not the active one yet (a window manager hands the activation on in its own
    // time): a click would activate it, and the field's focus comes with the activation.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window of %s was not activated", qPrintable(name));
}

// Tab makes the field lose the focus as it does for a user, so what runs on leaving it runs here.
void WindowDriver::leave(const QString& field) const
{
    QWidget* f = find(field);
    if (!f)
        return failMissing(field);
    f->setFocus();
    QTest::keyClick(f, Qt::Key_Tab);
}

void WindowDriver::press(const QString& nameOrKey) const
{
    if (auto* b = find<QAbstractButton>(nameOrKey)) {
        // A hidden button cannot take a mouse event, so click() is called on it directly; that
        // does nothing when the button is disabled.
        if (b->isVisible())
            QTest::mouseClick(b, Qt::LeftButton, {}, clickPoint(b));
        else
            b->click();
        return;
    }
    if (QAction* a = action(nameOrKey))
        return a->trigger();
    failMissing(nameOrKey);
}

// Only queues the press and returns before it happens, so it lands when events are next handled,
// for example in a loop run by the code under test. press would act at once, before that code
// starts.
void WindowDriver::pressWhileBusy(const QString& nameOrKey) const
{
    if (auto* b = find<QAbstractButton>(nameOrKey); b && b->isVisible()) {
        const QPointF at = clickPoint(b);
        const QPointF global = b->mapToGlobal(at);
        // The event queue owns and deletes posted events, so they must come from new.
        QCoreApplication::postEvent(
            b, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            b, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        return;
    }
    // A hidden button also ends up here. The call is queued like the mouse events, and is dropped
    // if the action is destroyed first.
    if (QAction* a = action(nameOrKey))
        return void(QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection));
    failMissing(nameOrKey);
}

void WindowDriver::setChecked(const QString& box, bool on) const
{
    auto* b = find<QAbstractButton>(box);
    if (!b)
        return failMissing(box);
    // A press toggles a check box, so one already in the wanted state must be left alone.
    if (b->isChecked() != on)
        press(box);
}

void WindowDriver::choose(const QString& list, const QString& entry) const
{
    auto* box = find<QComboBox>(list);
    if (!box)
        return failMissing(list);
    const int index = box->findText(entry);
    if (index < 0)
        return failMissing(list + " entry " + entry);
    box->setFocus();
    // Going from entry 1 to 4 takes three Down keys and passes through 2 and 3, so handlers of the
    // list run for those too. The list has to accept keys, since the loops end only when the index
    // arrives.
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

QString WindowDriver::text(const QString& name) const
{
    // A control of a type not listed below is reported as missing too.
    QWidget* w = find(name);
    if (auto* f = qobject_cast<QLineEdit*>(w))
        return f->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    failMissing(name);
    return {};
}

bool WindowDriver::editable(const QString& field) const
{
    QWidget* f = find(field);
    if (!f) {
        failMissing(field);
        return false;
    }
    return f->isEnabled() && !isLocked(f);
}

QString WindowDriver::status() const
{
    const QLabel* panel = statusPanel(m_window, 1);
    return panel ? panel->text() : QString();
}

// An unknown key is simply not offered and records no failure.
bool WindowDriver::offered(const QString& key) const
{
    const QAction* a = action(key);
    return a && a->isEnabled();
}

// The result keeps the order of the keys passed in, not that of the tool bar.
QStringList WindowDriver::offeredKeys(const QStringList& keys) const
{
    QStringList on;
    for (const QString& key : keys)
        if (offered(key))
            on << key;
    return on;
}

QStringList WindowDriver::boxTexts()
{
    QStringList texts;
    for (const MsgBoxRecord& box : MsgBoxScript::shown())
        texts << box.text;
    return texts;
}

QStringList WindowDriver::fatalReports()
{
    return boxTexts().filter(QRegularExpression("^Unexpected Error"));
}

QString WindowDriver::focusedName()
{
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

bool activate(QWidget* window)
{
    window->show();
    window->raise();
    // The spy has to exist before the activation is asked for, or a quick change could be missed.
    QSignalSpy focus(qApp, &QGuiApplication::focusWindowChanged);
    window->activateWindow();
    // A loaded machine may keep the window manager busy for long; it still answers.
    while (QApplication::activeWindow() != window)
        if (!focus.wait(60000))
            return false;
    return true;
}

} // namespace rolvek::test
