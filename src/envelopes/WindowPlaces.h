#pragma once

#include "platform/Twips.h"

#include <QWidget>

#include <initializer_list>

namespace rolvek {

// One control's place in its container as the design gives it, in twips.
struct TwipsPlace
{
    const char* name; // the control's objectName
    int left, top, width, height;
};

// Places the named descendants of the container.
inline void placeControls(QWidget* container, std::initializer_list<TwipsPlace> places)
{
    for (const TwipsPlace& p : places) {
        if (auto* w = container->findChild<QWidget*>(QString::fromLatin1(p.name)))
            w->setGeometry(twipsToPixels(QRect(p.left, p.top, p.width, p.height)));
    }
}

} // namespace rolvek
