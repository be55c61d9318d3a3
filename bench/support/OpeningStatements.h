#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetStatement.h"

#include <QString>

namespace rolvek::bench {

// What a list reads as it opens, as our layer runs it on a connection: a long ordered list its
// statement with the first part's LIMIT and the count of all its rows; any other list its
// statement whole.
struct OpeningStatements
{
    QString run;   // as run, the LIMIT included where there is one
    QString count; // empty where the list is read whole
};

inline OpeningStatements openingStatements(const QString& jet, const Connection& on,
                                           CursorType cursor = CursorType::Keyset, LockType lock = LockType::Optimistic)
{
    detail::RecordsetStatement statement{jet, {}, cursor, lock};
    statement.prepare(*detail::stateOf(on));
    if (!statement.readsInParts)
        return {statement.runSql, {}};
    return {statement.runSql + " LIMIT " + QString::number(Recordset::FirstPart + 1), statement.countSql};
}

} // namespace rolvek::bench
