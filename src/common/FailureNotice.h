#pragma once

#include "platform/RtError.h"
#include "platform/db/FailureKind.h"

#include <QString>

namespace rolvek {

// A refused read or write that is the user's situation (failureKind: a full disk, a file replaced,
// a server gone, …) is logged with the procedure that met it (“frmPersonal:cmdSave_Click”) and
// told in the user's words, once a step of the user's (platform/system/UserStep.h): the procedures of
// one click that meet the same one after it stay quiet, the next click tells it again. False,
// with nothing told or logged, for a fault of the program, which is the caller's to report.
// A refused password offers the database window for a new one (the services' showDatabaseWindow),
// when there is one, after this question.
bool TellFailure(const QString& where, const RtError& error);

// The question after a refused password.
QString newPasswordQuestion();

} // namespace rolvek
