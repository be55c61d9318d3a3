#pragma once

#include <QString>

namespace rolvek::detail {

// What a SELECT reads from: recordsets write back only through a statement on one table.
struct SelectShape
{
    bool singleTable = false; // one table, no join, grouping, DISTINCT, aggregate or UNION
    QString table;            // its name without quotes
    QString qualifier;        // the alias, else the table as written
    QString selectList;       // the text between SELECT and FROM
    QString fromClause;       // the table (and alias) as written
    qsizetype fromAt = -1;    // where FROM starts in the statement
};

// Looks at a statement in the backend's own dialect.
SelectShape analyseSelect(const QString& sql);

// Where the ORDER BY that ends the statement starts; -1 when it has none at its outer level, or when
// anything but its sort terms comes after it (LIMIT, OFFSET, a compound part, a parameter).
qsizetype closingOrderByAt(const QString& sql);

} // namespace rolvek::detail
