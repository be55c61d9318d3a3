/*
 * Looks an action up by object name among all the main window's descendants and reads its check
 * mark.
 */
#include "platform/windows/MainFormItem.h"

#include "platform/windows/MainForm.h"

#include <QAction>
#include <QWidget>

namespace rolvek {

bool mainFormItemChecked(const char* name)
{
    const QWidget* main = mainForm();
    const auto* item = main ? main->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    return item && item->isChecked();
}

} // namespace rolvek
