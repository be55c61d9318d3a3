#include "common/FailureNotice.h"

#include "common/RunLog.h"
#include "common/Services.h"
#include "platform/MsgBox.h"
#include "platform/db/ServerWait.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

namespace rolvek {

namespace {

// Told during the current pass of the event loop: the steps after the first of one action stay quiet.
QStringList g_told;

// The step that told may still be waiting for the server on a later statement, letting events run:
// it is over at the first pass of the event loop after its waits have ended.
void forgetTellingAfterThisStep()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (waitingForServer())
            afterServerWait(forgetTellingAfterThisStep);
        else
            g_told.clear();
    });
}

} // namespace

bool TellFailure(const QString& where, const RtError& error)
{
    const FailureKind kind = failureKind(error);
    if (kind == FailureKind::Fault)
        return false;
    const QString text = failureMessage(error);
    QString headline = text.section(QLatin1Char('\r'), 0, 0);
    if (headline.endsWith(QLatin1Char('.')))
        headline.chop(1);
    WriteLog(headline + ": " + where);
    WriteLog("(" + failureKindName(kind) + ", " + QString::number(error.number) + " " + error.description +
             (error.source.isEmpty() ? QString() : ", " + error.source) + ")");
    if (g_told.contains(text))
        return true;
    const bool first = g_told.isEmpty();
    g_told << text;
    const std::function<void()> showDatabaseWindow = common::services.showDatabaseWindow;
    if (kind == FailureKind::PasswordRefused && showDatabaseWindow) {
        if (MsgBox(text + "\r\n\r\n" + newPasswordQuestion(), vbYesNo | vbExclamation) == vbYes)
            showDatabaseWindow();
    } else {
        MsgBox(text, vbOKOnly | vbExclamation);
    }
    if (!QCoreApplication::instance())
        g_told.clear();
    else if (first)
        forgetTellingAfterThisStep();
    return true;
}

QString newPasswordQuestion()
{
    return QStringLiteral("Do you want to give the new password in the database window?");
}

} // namespace rolvek
