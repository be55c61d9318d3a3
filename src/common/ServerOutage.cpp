#include "common/ServerOutage.h"

#include "common/RunLog.h"
#include "common/Services.h"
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

// Once a step: the first teller of the step says it, the steps after it only log.
bool firstToTell()
{
    if (g_told)
        return false;
    g_told = true;
    if (QCoreApplication::instance())
        forgetTellingAfterThisStep();
    else
        g_told = false;
    return true;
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
    if (firstToTell())
        MsgBox(serverUnreachableMessage(), vbOKOnly | vbExclamation);
}

QString newPasswordQuestion()
{
    return QStringLiteral("Do you want to give the new password in the database window?");
}

void TellServerRefusal(const QString& where, const RtError& error)
{
    WriteLog("The database server refused: " + where + ": " + error.description);
    if (!firstToTell())
        return;
    const std::function<void()> show = common::services.showDatabaseWindow;
    if (error.number != Err::NotValidPassword || !show) {
        MsgBox(error.description, vbOKOnly | vbExclamation);
        return;
    }
    if (MsgBox(error.description + "\r\n\r\n" + newPasswordQuestion(), vbYesNo | vbExclamation) == vbYes)
        show();
}

} // namespace rolvek
