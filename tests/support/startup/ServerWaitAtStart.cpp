// Linked into every test program, so a window test waits for a server as the program does: beside
// the windows, with the notice the program's start-up registers.
#include "framework/ServerWaitNotice.h"

#include <QApplication>

namespace {

void serverWaitNotice()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        rolvek::registerServerWaitNotice();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(serverWaitNotice)
