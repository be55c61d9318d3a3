#include "phonebook/DialNumber.h"

#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Trap.h"
#include "framework/modDataControls.h"
#include "framework/modFormControls.h"
#include "platform/serial/CommPort.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/system/Pause.h"
#include "platform/settings/SettingKeys.h"
#include "platform/RtError.h"
#include "postage/LoadDialerSetup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QRegularExpression>

namespace rolvek {

namespace {

constexpr int ShortestNumber = 8;
constexpr int PollMs = 20;
const QString LineSettings = QStringLiteral("300,N,8,1");
const QString HangUp = QStringLiteral("ATH\r");

enum class WaitEnd { Dialled, Failed, TimedOut, Abandoned };

// Esc in any window of the program abandons the wait for the modem while the watch lives.
class EscapeWatch : public QObject
{
public:
    EscapeWatch() { qApp->installEventFilter(this); }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }
    bool pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            pressed = true;
            return true;
        }
        return false;
    }
};

// A step of the serial control after the port is open: one that fails is passed over.
template <class Step> void skipFailure(Step&& step)
{
    try {
        step();
    } catch (const RtError& e) {
        WriteLog("Modem: " + e.description);
    }
}

bool refuseNumber(const QString& number)
{
    QString text = "Invalid Phone Number Supplied";
    if (number.size() > 1)
        text += " (" + number + ")";
    MsgBox(text, vbExclamation, "ERROR");
    return false;
}

bool openPort(CommPort& port)
{
    SetStatusBar(QApplication::activeWindow(), "Opening port COM" + dialerSetup().DialComPort + ": ...");
    try {
        port.setCommPort(DialPortNumber());
        port.setSettings(LineSettings);
        port.setPortOpen(true);
        return true;
    } catch (const RtError& e) {
        WriteLog("COM" + dialerSetup().DialComPort + ": " + e.description);
    }
    MsgBox("COM" + dialerSetup().DialComPort + ": not available. Change the CommPort property to another port.",
           vbExclamation);
    return false;
}

QString receivedText(CommPort& port)
{
    QString text;
    skipFailure([&] {
        if (port.inBufferCount() > 0)
            text = port.input();
    });
    return text;
}

// Reads the modem's answer until a final result, the time-out, or the user abandons the call.
WaitEnd waitForModem(CommPort& port, RecordState* caller)
{
    EscapeWatch escape;
    const QDeadlineTimer deadline(qint64(dialAnswerTimeout() * 1000));
    QString received;
    for (;;) {
        // The user's Escape or abandoning click ends this wait.
        DoEvents(InputEvents::Process);
        received += receivedText(port);
        const ModemReply reply = judgeModemReply(received);
        if (reply.verdict == ModemVerdict::Dialled) {
            QApplication::beep();
            MsgBox("Please pick up the phone to complete call\r\nand either press Enter or click OK", vbInformation);
            return WaitEnd::Dialled;
        }
        if (reply.verdict == ModemVerdict::Failed) {
            QApplication::beep();
            MsgBox("Error: " + reply.answer, vbExclamation);
            return WaitEnd::Failed;
        }
        if ((caller && caller->AbandonAnswer) || escape.pressed) {
            if (caller)
                caller->AbandonAnswer = false;
            MsgBox("The call has been abandoned and the modem hung up.", vbInformation);
            return WaitEnd::Abandoned;
        }
        if (deadline.hasExpired()) {
            QApplication::beep();
            MsgBox(QString("The modem did not answer within %1 seconds.\r\nThe call has been abandoned.")
                       .arg(dialAnswerTimeout()),
                   vbExclamation);
            return WaitEnd::TimedOut;
        }
        skipFailure([&] { port.waitForInput(PollMs); });
    }
}

bool dial(const QString& number, RecordState* caller)
{
    if (number.size() < ShortestNumber || !isDialable(number))
        return refuseNumber(number);
    SetWaitCursor();
    // Only a Yes given while this call waits abandons it, not one left from an earlier question.
    if (caller)
        caller->AbandonAnswer = false;
    const QString dialText = DialText(number, dialerSetup().DialLocalArea, dialerSetup().DialUseAreaCode);
    const QString command = "ATDT" + dialText + ";\r";
    CommPort& port = MSComm1();
    if (!openPort(port)) {
        SetDefaultCursor();
        return false;
    }
    skipFailure([&] { port.clearInBuffer(); });
    SetStatusBar(QApplication::activeWindow(), "Dialing " + dialText);
    skipFailure([&] { port.output(command); });
    const WaitEnd end = waitForModem(port, caller);
    // Only now, with the handset lifted, may the modem let go of the line.
    SetDefaultCursor();
    skipFailure([&] { port.output(HangUp); });
    skipFailure([&] { port.setPortOpen(false); });
    return end == WaitEnd::Dialled;
}

// A modem set to numeric results (ATV0) answers with the basic Hayes codes in place of the words.
QString verbalResult(const QString& line)
{
    static const QStringList words = {"OK",           "CONNECT",     "RING", "NO CARRIER", "ERROR",
                                      "CONNECT 1200", "NO DIALTONE", "BUSY", "NO ANSWER"};
    if (line.size() == 1 && line.at(0) >= '0' && line.at(0) <= '8')
        return words.at(line.at(0).digitValue());
    return line;
}

bool isFinalFailure(const QString& line)
{
    static const QRegularExpression failure("^(ERROR|NO CARRIER|BUSY|NO DIAL ?TONE|NO ANSWER|CONNECT\\b.*)$",
                                            QRegularExpression::CaseInsensitiveOption);
    return failure.match(line).hasMatch();
}

} // namespace

CommPort& MSComm1()
{
    static CommPort port(program().ExeName);
    return port;
}

bool DialNumber(const QString& number, QWidget* caller)
{
    bool dialled = false;
    // The wait lets the user work in other windows: its boxes stay the caller's.
    const BoxOwnerScope owner(caller);
    Trap("Module1:DialNumber", [&] { dialled = dial(number, caller ? &recordState(caller) : nullptr); });
    return dialled;
}

QString DialText(const QString& number, const QString& localArea, bool useAreaCode)
{
    if (number.startsWith(' '))
        return number.trimmed();
    if (!useAreaCode && number.left(3) == localArea)
        return number.mid(4, 8);
    return "1-" + number;
}

bool isDialable(const QString& number)
{
    static const QRegularExpression dialCharacters("^[0-9 ()*#,+WPT!-]*$");
    return dialCharacters.match(number).hasMatch();
}

ModemReply judgeModemReply(const QString& received)
{
    static const QRegularExpression lineEnd("[\r\n]");
    QStringList lines = received.split(lineEnd);
    lines.removeLast(); // a line still arriving is judged once it is whole
    for (const QString& raw : lines) {
        const QString line = verbalResult(raw.trimmed());
        if (line.compare("OK", Qt::CaseInsensitive) == 0)
            return {ModemVerdict::Dialled, line};
        if (isFinalFailure(line))
            return {ModemVerdict::Failed, line};
    }
    return {};
}

double dialAnswerTimeout()
{
    return ReadSettingNumber(program().ExeName, SettingKeys::DialerAnswerTimeout);
}

} // namespace rolvek
