#include "platform/windows/MainForm.h"

#include <QAction>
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

bool mainFormItemChecked(const char* name)
{
    const QWidget* main = mainForm();
    const auto* item = main ? main->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    return item && item->isChecked();
}

} // namespace rolvek
