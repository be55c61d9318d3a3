#pragma once

#include <QString>

namespace rolvek {

// A database server that cannot be reached, or whose connection is gone, is the user's situation:
// it is logged with the procedure that met it and told, and the user tries again once the server
// is back (the connection is opened again by its next statement). Told once a step of the user's.
void TellServerUnreachable(const QString& where);

// The text of that box.
QString serverUnreachableMessage();

} // namespace rolvek
