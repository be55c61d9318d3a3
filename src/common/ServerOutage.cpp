#include "common/ServerOutage.h"

#include "common/RunLog.h"
#include "platform/MsgBox.h"
#include "platform/db/ServerWait.h"

#include <QCoreApplication>
#include <QTimer>

namespace rolvek {

namespace {

// Told during the current pass of the event loop: the steps after the first of one action stay quiet.
bool g_told = false;

// The step that told may still be waiting for the server on a later statement, letting events run:
// it is over only once that wait has ended.
void forgetTellingAfterThisStep()
{
    QTimer::singleShot(waitingForServer() ? 50 : 0, QCoreApplication::instance(), [] {
        if (waitingForServer())
            forgetTellingAfterThisStep();
        else
            g_told = false;
    });
}

} // namespace

QString serverUnreachableMessage()
{
    return QStringLiteral("The database server cannot be reached.\r\n\r\n"
                          "Check that the server is running and that this computer can reach it, then try again.");
}

void TellServerUnreachable(const QString& where)
{
    WriteLog("The database server cannot be reached: " + where);
    if (g_told)
        return;
    g_told = true;
    MsgBox(serverUnreachableMessage(), vbOKOnly | vbExclamation);
    if (QCoreApplication::instance())
        forgetTellingAfterThisStep();
    else
        g_told = false;
}

} // namespace rolvek
