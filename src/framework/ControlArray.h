#pragma once

#include <QList>
#include <QString>

class QAction;
class QObject;
class QWidget;

namespace rolvek {

// A control array element Label1(3) is the object named "Label1_3"; a lone control keeps its name.
QString controlObjectName(const QString& name, int index);

// The control named name (index below 0) or the element name(index) of a control array on the
// form; nullptr when the form has none.
QWidget* control(const QWidget* form, const QString& name, int index = -1);

// Every control bearing the name: the lone control, or each element of the array, in the form's
// control order.
QList<QWidget*> controlsNamed(const QWidget* form, const QString& name);

// The control's own name: its object name without an array element's "_<index>".
QString controlName(const QObject* control);
// The control's place in its array; -1 for a control that is no array element.
int controlIndex(const QObject* control);

// The controls of a form in its control order (the order of its .ui): the named widgets that
// were placed on it, not the inner parts of composite widgets such as a combo box's list or the
// buttons of a toolbar.
QList<QWidget*> formControls(const QWidget* form);

// The name the form's field rules and messages know it by.
QString formName(const QWidget* form);

// A menu item of the form by name, without regard to case: an action, or the action of a submenu.
QAction* menuItem(const QWidget* form, const QString& name, int index = -1);

} // namespace rolvek
