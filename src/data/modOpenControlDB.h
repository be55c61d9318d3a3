#pragma once

#include <QString>

namespace rolvek {

// Web links and the support address, from the settings record.
inline QString Web1URL;
inline QString Web1Name;
inline QString Web2URL;
inline QString Web2Name;
inline QString SupportEMail;

} // namespace rolvek
