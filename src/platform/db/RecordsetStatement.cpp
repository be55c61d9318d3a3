#include "platform/db/RecordsetStatement.h"

#include "platform/db/DbError.h"
#include "platform/db/RowWriter.h"

namespace rolvek::detail {

namespace {

// The hidden column that carries SQLite's rowid, the key rows are written back by.
const char* const rowidColumn = "rolvek_rowid";

} // namespace

void RecordsetStatement::prepare(const ConnectionState& conn)
{
    const QString translated = conn.prepare(sql);
    runSql = translated;
    shape = analyseSelect(runSql);
    hasRowid = conn.isLocal() && shape.singleTable && shape.fromAt >= 0;
    if (hasRowid)
        runSql = runSql.left(shape.fromAt).trimmed() + QString(", %1.rowid AS %2 ").arg(shape.qualifier, rowidColumn) +
                 runSql.mid(shape.fromAt);
    const bool onServer = conn.mysql && shape.singleTable && shape.fromAt >= 0;
    const qsizetype orderAt =
        (hasRowid || onServer) && cursor != CursorType::ForwardOnly ? closingOrderByAt(translated) : -1;
    readsInParts = orderAt > shape.fromAt;
    if (readsInParts && !hasRowid) {
        // On a server the rows are told apart by the table's key; without one the list is read whole.
        QStringList key;
        for (const QString& column : keyColumns(conn))
            key << conn.quoteName(column);
        readsInParts = !key.isEmpty();
        if (readsInParts)
            runSql = runSql.trimmed() + ", " + key.join(", ");
    }
    if (readsInParts) {
        countSql = "SELECT COUNT(*) " + translated.mid(shape.fromAt, orderAt - shape.fromAt);
        // Rows of equal names keep one order, the same in every part read.
        if (hasRowid)
            runSql = runSql.trimmed() + QString(", %1.rowid").arg(shape.qualifier);
    }
}

QSqlQuery RecordsetStatement::run(const ConnectionState& conn)
{
    try {
        return conn.run(runSql, params, false);
    } catch (const DbError&) {
        if (!hasRowid)
            throw;
        // A table without rowid: rows go back by their primary key instead.
        hasRowid = false;
        runSql = conn.prepare(sql);
        return conn.run(runSql, params, false);
    }
}

QStringList RecordsetStatement::keyColumns(const ConnectionState& conn) const
{
    return shape.singleTable ? primaryKeyColumns(conn, shape.table) : QStringList();
}

} // namespace rolvek::detail
