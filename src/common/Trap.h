#pragma once

#include "common/FatalError.h"
#include "common/FailureNotice.h"
#include "common/ServerOutage.h"
#include "platform/RtError.h"
#include "platform/db/DbError.h"

#include <QString>

#include <algorithm>
#include <exception>
#include <initializer_list>

namespace rolvek {

namespace detail {
inline bool listed(std::initializer_list<int> numbers, int number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}
} // namespace detail

// Runs a step whose failure with one of the numbers is expected: that error ends the step
// quietly, any other goes on to the caller's trap. The number of the error that ended it, 0 when
// the step ran to its end.
template <class Body> int Ignoring(std::initializer_list<int> numbers, Body&& body)
{
    try {
        body();
        return 0;
    } catch (const RtError& e) {
        if (!detail::listed(numbers, e.number))
            throw;
        return e.number;
    }
}

// An error no step expected: told when it is the user's situation (failureKind), what the user
// typed left as it stands; sent to the fatal report with its place when it is a fault of the program.
inline void TellOrReport(const QString& where, const RtError& error)
{
    if (!TellFailure(where, error))
        ReportUnexpectedError(where, error);
}

// Runs a procedure's body under its error trap: the error numbers the procedure expects end the
// body quietly; any other goes to TellOrReport with the procedure's place
// ("frmPersonal:cmdSave_Click"). True when the body ran to its end.
template <class Body> bool Trap(const QString& where, std::initializer_list<int> expected, Body&& body)
{
    try {
        return Ignoring(expected, body) == 0;
    } catch (const RtError& e) {
        TellOrReport(where, e);
    } catch (const std::exception& e) {
        ReportUnexpectedError(where, RtError(Err::InvalidProcedureCall, QString::fromLocal8Bit(e.what())));
    }
    return false;
}

// A trap that expects no error.
template <class Body> bool Trap(const QString& where, Body&& body)
{
    return Trap(where, {}, std::forward<Body>(body));
}

} // namespace rolvek
