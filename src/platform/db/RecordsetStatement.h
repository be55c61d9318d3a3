#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ConnectionState.h"
#include "platform/db/SelectShape.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace rolvek::detail {

// A recordset's statement as it is run. On a local file a statement of one table also reads each
// row's SQLite rowid, which rows are written back and known again by; a long ordered list of one
// table (with a rowid, or a server table with a key) is read in parts, with a statement that
// counts all its rows.
struct RecordsetStatement
{
    QString sql{}; // as given
    QVariantList params{};
    CursorType cursor = CursorType::Keyset;
    LockType lock = LockType::Optimistic;

    SelectShape shape{};
    QString runSql{}; // as run: translated, with the rowid column
    bool hasRowid = false;
    bool readsInParts = false;
    QString countSql{}; // the rows of the whole statement

    // Translates the statement and works out how it is run.
    void prepare(const ConnectionState& conn);
    // Runs it whole; a table without a rowid is read again without one, its rows known by its key.
    QSqlQuery run(const ConnectionState& conn);
    // The table's key, where rows are written back by it.
    QStringList keyColumns(const ConnectionState& conn) const;
    // Writing needs a lock other than ReadOnly and a statement on one table.
    bool updatable() const { return lock != LockType::ReadOnly && shape.singleTable; }
};

} // namespace rolvek::detail
