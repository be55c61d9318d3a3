#pragma once

#include <QString>

namespace rolvek {

// The text being composed, where a routine other than its writer reads it (the logoff window shows the
// text of the check that ends the program), and the result a routine leaves for its caller.
inline QString MsgText;
inline int RetVal = 0;

} // namespace rolvek
