#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QtTest/QTest>

class QAction;

namespace rolvek::test {

// Drives a real window as a user does: finds its controls by name, types into its fields and presses
// its buttons, menu entries and toolbar keys, and reads what the window shows. A name the window
// lacks fails the test where it is used.
class WindowDriver
{
public:
    // The record keys of a data window's toolbar, in the toolbar's order.
    static const QStringList RecordKeys;

    explicit WindowDriver(QWidget* window = nullptr) : m_window(window) {}
    void setWindow(QWidget* window) { m_window = window; }
    QWidget* window() const { return m_window; }

    // The window's descendant of that name and type, or null.
    template <class T = QWidget> T* find(const QString& name) const
    {
        return m_window ? m_window->findChild<T*>(name) : nullptr;
    }
    // The action of a menu entry or the toolbar button of that key, or null.
    QAction* action(const QString& nameOrKey) const;

    // Replaces a field's text as a user does: focus, select it all and type (an empty text deletes it).
    void type(const QString& field, const QString& text) const;
    // Types on at the cursor, after what the field holds.
    void typeOn(const QString& field, const QString& text) const;
    // Gives a control the focus, as a click into it does.
    void focus(const QString& name) const;
    // Puts the focus in a field and leaves it by Tab, which runs what leaving the field does.
    void leave(const QString& field) const;
    // Presses a button by name, or triggers a menu entry or a toolbar key.
    void press(const QString& nameOrKey) const;
    // The same press, made now but handled only when the program next lets waiting input through:
    // a user's click or menu choice while a command runs.
    void pressWhileBusy(const QString& nameOrKey) const;
    // Ticks or clears a check box by a click, where it stands otherwise.
    void setChecked(const QString& box, bool on) const;
    // Picks the entry of a list box with that text by the arrow keys, as a user does.
    void choose(const QString& list, const QString& entry) const;

    // The text a field, label, list box, button or frame's caption shows.
    QString text(const QString& name) const;
    // Whether a field takes typing: enabled and not locked (on whichever tab it stands).
    bool editable(const QString& field) const;
    // What the status bar's first panel shows: the record's position or the focused field's hint.
    QString status() const;
    // Whether the user can press the toolbar key (or its menu entry) now.
    bool offered(const QString& key) const;
    // The keys of those named that the user can press now, in the order named.
    QStringList offeredKeys(const QStringList& keys = RecordKeys) const;

    // The texts of the message boxes shown since the script was last cleared, in order.
    static QStringList boxTexts();
    // Those of them that are the fatal report.
    static QStringList fatalReports();
    // The name of the control with the keyboard focus; empty while no window of the program has it.
    static QString focusedName();

private:
    QWidget* m_window;
};

// Asks the window manager to make the window the active one, and waits until the toolkit says it
// is; false when the window manager never does.
bool activate(QWidget* window);

} // namespace rolvek::test
