#pragma once

#include "common/CommonRoutines.h"

#include <exception>

namespace rolvek {

// Runs a procedure's body under its error trap: any error that the body did not handle itself
// goes to the fatal reporter with the procedure's place ("frmPersonal:cmdSave_Click").
// Returns false when the body failed.
template <class Body> bool Trap(const QString& where, Body&& body)
{
    try {
        body();
        return true;
    } catch (const RtError& e) {
        ReportUnexpectedError(where, e);
    } catch (const std::exception& e) {
        ReportUnexpectedError(where, RtError(Err::InvalidProcedureCall, QString::fromLocal8Bit(e.what())));
    }
    return false;
}

} // namespace rolvek
