#pragma once

#include "platform/RtError.h"

#include <QString>

namespace rolvek {

// A database server that cannot be reached, or whose connection is gone, is the user's situation:
// it is logged with the procedure that met it and told, and the user tries again once the server
// is back (the connection is opened again by its next statement). Steps that meet it one after
// another, with no event handled between them, are told once.
void TellServerUnreachable(const QString& where);

// The text of that box.
QString serverUnreachableMessage();

// What the server refused (isServerRefusal: no right, the password, a statement cut short, a text
// a column cannot hold) is the user's situation too: logged with the procedure that met it and
// told once a step in the error's words. A refused password offers the database window for a new
// one (the services' showDatabaseWindow), when there is one.
void TellServerRefusal(const QString& where, const RtError& error);

// The question after a refused password.
QString newPasswordQuestion();

} // namespace rolvek
