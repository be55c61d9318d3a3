#include "platform/system/DesktopBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QString>

#include <thread>

namespace rolvek {

namespace {

std::thread& connecting()
{
    static std::thread worker;
    return worker;
}

// The application object's end waits for a connection still being made, so the toolkit's bus
// connections are never torn down under it.
void awaitConnection()
{
    if (connecting().joinable())
        connecting().join();
}

} // namespace

void connectDesktopBusAhead()
{
    const QString platform = QGuiApplication::platformName();
    if (connecting().joinable() || !qGuiApp || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal"))
        return;
    // The connection is the toolkit's own, kept for the process; the worker only makes it.
    connecting() = std::thread([] { QDBusConnection::sessionBus(); });
    qAddPostRoutine(awaitConnection);
}

} // namespace rolvek
