#pragma once

#include <QString>

class QWidget;

namespace rolvek {

class CommPort;

// The serial port of the modem, one for the whole program.
CommPort& MSComm1();

// Dials a number given as area code, one blank and the local number ("505 555-1234"; " 555-1234"
// when the area code is empty) and asks the user to pick up the phone once the modem has dialled;
// then hangs the modem up, which leaves the call to the handset. True when the modem confirmed the
// dialling. False when the number is refused, the port cannot be opened, the modem reports a
// failure, does not answer within the time-out, or the user abandons the wait (Esc, or Yes to the
// calling window's abandon question asked while the call waits); each of these but a refused number
// tells the user why.
bool DialNumber(const QString& number, QWidget* caller = nullptr);

// What is dialled: a number with no area code its local part alone; a number of the user's own
// area (unless every call takes the area code) the 8 characters after the area and the blank;
// every other number "1-" and the whole number.
QString DialText(const QString& number, const QString& localArea, bool useAreaCode);

// Whether only characters a modem dials (digits, blank, - ( ) * # , + W P T !) make up the text.
bool isDialable(const QString& number);

// The modem's answer so far to a dial command: still waiting, the dialling done (OK), or a
// failure (ERROR, NO CARRIER, BUSY, …). A modem may answer in words or with the numeric codes 0 to 8;
// the answer is given in words either way. Only whole lines count; the echo of the command and any
// other line (RING) are passed over.
enum class ModemVerdict { Waiting, Dialled, Failed };
struct ModemReply
{
    ModemVerdict verdict = ModemVerdict::Waiting;
    QString answer; // the line that decided it
};
ModemReply judgeModemReply(const QString& received);

// Seconds the dialler waits for the modem's answer: the setting "Dialer"/"Answer Timeout", 60
// when it is missing, no number, or outside 1 to 600 seconds.
double dialAnswerTimeout();

} // namespace rolvek
