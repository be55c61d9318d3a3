#include "postage/PostageWindows.h"

#include "platform/Twips.h"

#include <QApplication>
#include <QWidget>

namespace rolvek {

QWidget* MainMenuWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("MainMenu"))
            return w;
    }
    return nullptr;
}

} // namespace rolvek
