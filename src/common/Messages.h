#pragma once

#include <QString>

namespace rolvek {

// The title of every box and part of every caption, the text being composed, the last result.
inline QString MsgTitle;
inline QString MsgText;
inline int RetVal = 0;

} // namespace rolvek
