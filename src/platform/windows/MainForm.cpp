/*
 * Keeps one guarded pointer to the main window, which Qt clears by itself when that window is
 * destroyed.
 */
#include "platform/windows/MainForm.h"

#include <QPointer>
#include <QWidget>

namespace rolvek {

namespace {

QPointer<QWidget>& mainFormSlot()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void setMainForm(QWidget* window)
{
    mainFormSlot() = window;
}

QWidget* mainForm()
{
    return mainFormSlot();
}

} // namespace rolvek
