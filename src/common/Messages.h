#pragma once

#include <QString>

namespace rolvek {

// The text being composed, where a routine other than its writer reads it (the logoff window shows the
// text of the check that ends the program).
inline QString MsgText;

} // namespace rolvek
