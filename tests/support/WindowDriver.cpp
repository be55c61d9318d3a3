#include "WindowDriver.h"

#include "framework/SetToolBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace rolvek::test {

namespace {

void failMissing(const QString& name)
{
    QTest::qFail(qPrintable("no control " + name), __FILE__, __LINE__);
}

} // namespace

QAction* WindowDriver::action(const QString& nameOrKey) const
{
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
    f->selectAll();
    if (text.isEmpty())
        QTest::keyClick(f, Qt::Key_Delete);
    else
        QTest::keyClicks(f, text);
}

void WindowDriver::press(const QString& nameOrKey) const
{
    if (auto* b = find<QAbstractButton>(nameOrKey)) {
        if (b->isVisible())
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        else
            b->click();
        return;
    }
    if (QAction* a = action(nameOrKey))
        return a->trigger();
    failMissing(nameOrKey);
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
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

QString WindowDriver::text(const QString& name) const
{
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
    failMissing(name);
    return {};
}

} // namespace rolvek::test
