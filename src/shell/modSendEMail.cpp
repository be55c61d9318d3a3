/*
 * Builds a mailto: address for a support request and hands it to the desktop, where the user
 * finishes the message.
 */
#include "shell/modSendEMail.h"

#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "data/modOpenControlDB.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Shell.h"

#include <QApplication>
#include <QUrl>

namespace rolvek {

namespace {

QString subjectFor(const QString& subject)
{
    // The program's name is added in both cases: "Crash" becomes "Crash - " and ExeName.
    return subject.isEmpty() ? "Technical Support Inquiry: " + program().ExeName : subject + " - " + program().ExeName;
}

// Every character but the unreserved ones is encoded, so nothing typed can add a header.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString supportMailto(const QString& address, const QString& subject, const QString& body)
{
    // Only the @ of the address is spared from encoding; a ? or & in it would otherwise begin or
    // split the header part.
    QString url =
        "mailto:" + QString::fromLatin1(QUrl::toPercentEncoding(address, "@")) + "?subject=" + encoded(subject);
    if (!body.isEmpty())
        url += "&body=" + encoded(body);
    return url;
}

int SendSupportEMail(const QString& subject, const QString& body, const QString& attachment)
{
    if (settings().SupportEMail.isEmpty())
        return -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!attachment.isEmpty())
        WriteLog("Support e-mail: the attachment " + attachment + " cannot be added to the message");
    const bool handedOver = Shell::openUrl(supportMailto(settings().SupportEMail, subjectFor(subject), body));
    // Restored before the message box below, which would otherwise open under the wait cursor.
    QApplication::restoreOverrideCursor();
    // 0 means that the address was handed over, not that a message was sent.
    if (handedOver)
        return 0;
    MsgBox("To Contact Technical Support, please send an email message to " + settings().SupportEMail, vbInformation);
    return -1;
}

} // namespace rolvek
