#pragma once

#include <QString>
#include <QWidget>

#include <QtTest/QTest>

class QAction;

namespace rolvek::test {

// Drives a real window as a user does: finds its controls by name, types into its fields and presses
// its buttons, menu entries and toolbar keys. A name the window lacks fails the test where it is used.
class WindowDriver
{
public:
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
    // Presses a button by name, or triggers a menu entry or a toolbar key.
    void press(const QString& nameOrKey) const;
    // Picks the entry of a list box with that text by the arrow keys, as a user does.
    void choose(const QString& list, const QString& entry) const;
    // The text a field, label or list box shows.
    QString text(const QString& name) const;

private:
    QWidget* m_window;
};

} // namespace rolvek::test
