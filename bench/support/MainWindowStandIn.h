#pragma once

// The main window as the windows of a benchmark need it: named as the program's, with the toolbar
// pictures they take their buttons from, and registered as the icon store.

#include "framework/ModalWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace rolvek::bench {

inline std::unique_ptr<QWidget> mainWindowStandIn()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName("MainMenu");
    for (int i = 0; i < 24; ++i) {
        QPixmap picture(32, 32);
        picture.fill(QColor::fromHsv(i * 15, 200, 200));
        auto* label = new QLabel(window.get());
        label->setObjectName(QString("imgPicture_%1").arg(i));
        label->setPixmap(picture);
        label->setVisible(false);
    }
    setIconStore(window.get());
    return window;
}

} // namespace rolvek::bench
