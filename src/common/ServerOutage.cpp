/*
 * Supplies the message for an unreachable database server and reports that condition as a DbError
 * through the shared failure notice.
 */
#include "common/ServerOutage.h"

#include "common/FailureNotice.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"

namespace rolvek {

QString serverUnreachableMessage()
{
    return failureMessage(FailureKind::ServerUnreachable, {}, true);
}

void TellServerUnreachable(const QString& where)
{
    TellFailure(where, DbError(Err::InvalidPath));
}

} // namespace rolvek
