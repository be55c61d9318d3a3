#include "common/FailureNotice.h"

#include "common/RunLog.h"
#include "common/Services.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/UserStep.h"

namespace rolvek {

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
    if (!firstTellingThisStep(text))
        return true;
    const std::function<void()> showDatabaseWindow = common::services.showDatabaseWindow;
    if (kind == FailureKind::PasswordRefused && showDatabaseWindow) {
        if (MsgBox(text + "\r\n\r\n" + newPasswordQuestion(), vbYesNo | vbExclamation) == vbYes)
            showDatabaseWindow();
    } else {
        MsgBox(text, vbOKOnly | vbExclamation);
    }
    return true;
}

QString newPasswordQuestion()
{
    return QStringLiteral("Do you want to give the new password in the database window?");
}

} // namespace rolvek
