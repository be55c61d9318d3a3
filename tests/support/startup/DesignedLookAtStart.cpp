// Linked into every test program, so the windows a test opens draw in the fonts and margins the
// program itself starts with.
#include "platform/windows/DesignedLook.h"

#include <QApplication>

namespace {

void designedLook()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        rolvek::useDesignedLook();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(designedLook)
