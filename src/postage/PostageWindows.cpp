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

void placeControlsInTwips(QWidget* window, std::initializer_list<TwipsPlace> places)
{
    for (const TwipsPlace& p : places) {
        if (auto* w = window->findChild<QWidget*>(p.name))
            w->setGeometry(twipsToPixels(QRect(p.left, p.top, p.width, p.height)));
    }
}

} // namespace rolvek
