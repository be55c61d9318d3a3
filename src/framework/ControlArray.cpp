#include "framework/ControlArray.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>

namespace rolvek {

namespace {

const QRegularExpression& elementSuffix()
{
    static const QRegularExpression re("^(.+)_(\\d+)$");
    return re;
}

// Widgets whose children are their own inner parts, never controls of the form.
bool isComposite(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QToolBar*>(w) || qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QStatusBar*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractButton*>(w);
}

bool isPlacedControl(const QWidget* w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith("qt_") && !w->isWindow();
}

void collectControls(const QObject* parent, QList<QWidget*>& out)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        if (isPlacedControl(w))
            out.append(w);
        if (!isComposite(w))
            collectControls(w, out);
    }
}

} // namespace

QString controlObjectName(const QString& name, int index)
{
    return index < 0 ? name : QString("%1_%2").arg(name).arg(index);
}

QWidget* control(const QWidget* form, const QString& name, int index)
{
    if (!form)
        return nullptr;
    const QString objectName = controlObjectName(name, index);
    for (QWidget* w : formControls(form))
        if (w->objectName() == objectName)
            return w;
    return nullptr;
}

QList<QWidget*> controlsNamed(const QWidget* form, const QString& name)
{
    QList<QWidget*> found;
    if (!form)
        return found;
    for (QWidget* w : formControls(form))
        if (controlName(w) == name)
            found.append(w);
    return found;
}

QString controlName(const QObject* control)
{
    const QString name = control->objectName();
    const auto match = elementSuffix().match(name);
    return match.hasMatch() ? match.captured(1) : name;
}

int controlIndex(const QObject* control)
{
    const auto match = elementSuffix().match(control->objectName());
    return match.hasMatch() ? match.captured(2).toInt() : -1;
}

QList<QWidget*> formControls(const QWidget* form)
{
    QList<QWidget*> out;
    if (form)
        collectControls(form, out);
    return out;
}

QString formName(const QWidget* form)
{
    if (!form)
        return {};
    if (!form->objectName().isEmpty())
        return form->objectName();
    const QString cls = form->metaObject()->className();
    return cls.mid(cls.lastIndexOf(':') + 1);
}

QAction* menuItem(const QWidget* form, const QString& name, int index)
{
    if (!form)
        return nullptr;
    const QString objectName = controlObjectName(name, index);
    for (QAction* a : form->findChildren<QAction*>())
        if (a->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return a;
    for (QMenu* m : form->findChildren<QMenu*>())
        if (m->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return m->menuAction();
    return nullptr;
}

} // namespace rolvek
