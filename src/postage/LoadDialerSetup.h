#pragma once

#include <QString>

namespace rolvek {

// The modem setup: the port number as stored ("0" none, "1".."4" COM1..COM4), the user's own
// area code, and whether every number is dialled long distance.
struct DialerSetup
{
    QString DialComPort;
    QString DialLocalArea;
    bool DialUseAreaCode = false;
};

// The setup in force, as loaded last or saved by the setup window.
inline DialerSetup& dialerSetup()
{
    static DialerSetup setup;
    return setup;
}

// The numeric value of DialComPort, as a whole number: 0 for none and for a text that is no number.
int DialPortNumber();

// Reads the first row of Dialer into dialerSetup(); without a row it asks the user to enter
// the modem setup and leaves them as they were. A Null column reads as empty (or false).
void LoadDialerSetup();

} // namespace rolvek
