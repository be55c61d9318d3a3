#include "platform/db/RowWriter.h"

#include "platform/db/DbError.h"

#include <QSqlIndex>

#include <algorithm>

namespace rolvek::detail {

namespace {

// The check that a row is unchanged and the write after it are one transaction, so nobody can
// change the row in between; inside the caller's own transaction that one holds them together.
// It takes the write lock first, so it waits for another user's write instead of failing.
class WriteScope
{
public:
    explicit WriteScope(const ConnectionState& conn) : m_conn(conn)
    {
        if (m_conn.transactionLevel == 0) {
            m_conn.beginWrite();
            m_own = true;
        }
    }
    ~WriteScope()
    {
        if (!m_own)
            return;
        try {
            m_conn.endWrite(false);
        } catch (const DbError&) {
            // Leaving the scope must not throw; the write's own error is on its way to the caller.
        }
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    void commit()
    {
        if (!m_own)
            return;
        // A commit the disk refused leaves the transaction open: leaving the scope rolls it back.
        m_conn.endWrite(true);
        m_own = false;
    }

private:
    const ConnectionState& m_conn;
    bool m_own = false;
};

} // namespace

void EditBuffer::beginEdit(const Row& row, int fieldCount)
{
    values = row.values.toList();
    changed = QList<bool>(fieldCount, false);
    mode = adEditInProgress;
}

void EditBuffer::beginNew(int fieldCount, qsizetype positionBefore)
{
    positionBeforeAdd = positionBefore;
    values = QVariantList(fieldCount);
    changed = QList<bool>(fieldCount, false);
    mode = adEditAdd;
}

void EditBuffer::set(int field, const QVariant& value)
{
    values[field] = value;
    changed[field] = true;
}

void EditBuffer::end()
{
    mode = adEditNone;
    values.clear();
    changed.clear();
}

QStringList primaryKeyColumns(const ConnectionState& conn, const QString& table)
{
    QStringList columns;
    // The MySQL driver's own answer would hide a server that did not answer: the information
    // schema's statement tells.
    QSqlIndex pk;
    if (!conn.mysql)
        conn.beside([&conn, &table, &pk] {
            pk = conn.db.primaryIndex(table);
            return true;
        });
    for (int i = 0; i < pk.count(); ++i)
        columns << pk.fieldName(i);
    if (!columns.isEmpty() || conn.isLocal())
        return columns;
    // Not every ODBC driver answers for primary keys; the information schema does.
    QSqlQuery q =
        conn.run("SELECT k.COLUMN_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS t "
                 "JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.CONSTRAINT_NAME = t.CONSTRAINT_NAME "
                 "AND k.TABLE_NAME = t.TABLE_NAME AND k.TABLE_SCHEMA = t.TABLE_SCHEMA "
                 "WHERE t.CONSTRAINT_TYPE = 'PRIMARY KEY' AND t.TABLE_NAME = ?" +
                     QString(conn.mysql ? " AND t.TABLE_SCHEMA = DATABASE()" : "") + " ORDER BY k.ORDINAL_POSITION",
                 {table}, false);
    while (q.next())
        columns << q.value(0).toString();
    return columns;
}

// The WHERE condition that finds a row in its table, with its values appended to `where`.
QString RowWriter::rowCondition(const Row& r, QVariantList& where) const
{
    if (m_store.hasRowid()) {
        where << r.rowid();
        return "rowid = ?";
    }
    QList<int> fields = m_store.keyFields();
    if (fields.isEmpty())
        for (int i = 0; i < m_store.fieldCount(); ++i)
            fields << i;
    QStringList parts;
    for (int f : fields) {
        const QString name = m_conn.quoteName(m_store.names()[f]);
        if (r.values[f].isNull()) {
            parts << name + " IS NULL";
        } else {
            parts << name + " = ?";
            where << r.values[f];
        }
    }
    return parts.join(" AND ");
}

// Without a key a server row is found by all its values; only one of equal rows may change.
QString RowWriter::oneRowLimit() const
{
    return !m_store.hasRowid() && m_store.keyFields().isEmpty() && m_conn.mysql ? " LIMIT 1" : "";
}

QString RowWriter::tableName() const
{
    return m_conn.quoteName(m_shape.table);
}

// A row someone else deleted is an error, not a silent loss of the change. Servers that count
// only changed rows (MySQL) cannot tell, so only SQLite's count is trusted.
void RowWriter::checkRowFound(const QSqlQuery& q) const
{
    if (m_store.hasRowid() && q.numRowsAffected() == 0)
        throw DbError(Err::RowNotFound);
}

// The row is found by its rowid or key alone; without either, the write's own condition holds
// every value read, so a changed row is not found.
bool RowWriter::findsRowByKey() const
{
    return m_store.hasRowid() || !m_store.keyFields().isEmpty();
}

QString RowWriter::keyCondition(const Row& r, QVariantList& where) const
{
    if (m_store.hasRowid()) {
        where << r.rowid();
        return m_shape.qualifier + ".rowid = ?";
    }
    QStringList parts;
    for (int f : m_store.keyFields()) {
        parts << m_conn.quoteName(m_store.names()[f]) + " = ?";
        where << r.values[f];
    }
    return parts.join(" AND ");
}

// The statement's columns (and the rowid) of the rows of its table meeting the condition.
QString RowWriter::storedRowSelect(const QString& condition) const
{
    return "SELECT " + m_shape.selectList +
           (m_store.hasRowid() ? QString(", %1.rowid").arg(m_shape.qualifier) : QString()) + " FROM " +
           m_shape.fromClause + " WHERE " + condition;
}

// The row as its table holds it now (locked on a server until the write ends); false when gone.
bool RowWriter::fetchStored(const Row& r, QVariantList* values) const
{
    QVariantList where;
    const QString condition = keyCondition(r, where);
    QSqlQuery q = m_conn.run(storedRowSelect(condition) + (m_conn.mysql ? " FOR UPDATE" : ""), where, false);
    if (!q.next())
        return false;
    *values = valuesOf(q, m_store.fieldCount());
    return true;
}

// Someone else changed or deleted the row since it was read: the write would undo their change
// without a word, so it is refused with the write-conflict error.
void RowWriter::ensureUnchanged(const Row& r) const
{
    if (!findsRowByKey())
        return;
    QVariantList stored;
    if (!fetchStored(r, &stored))
        throw DbError(Err::RowNotFound);
    for (int i = 0; i < m_store.fieldCount(); ++i)
        if (stored[i].isNull() != r.values[i].isNull() || (!stored[i].isNull() && stored[i] != r.values[i]))
            throw DbError(Err::RowNotFound);
}

// After our own write the row holds what the table made of the values (types, defaults, trims),
// which the next write compares against.
void RowWriter::refreshStored(Row& r) const
{
    QVariantList stored;
    if (findsRowByKey() && fetchStored(r, &stored))
        r.values = stored;
}

// The quoted names and the values of the fields the pending edit set.
QStringList RowWriter::changedColumns(const EditBuffer& edit, QVariantList& values) const
{
    QStringList columns;
    for (int i = 0; i < m_store.fieldCount(); ++i)
        if (edit.changed[i]) {
            columns << m_conn.quoteName(m_store.names()[i]);
            values << edit.values[i];
        }
    return columns;
}

void RowWriter::writeEdit(const EditBuffer& edit)
{
    QVariantList values;
    QStringList sets = changedColumns(edit, values);
    for (QString& column : sets)
        column += " = ?";
    // The current row is asked for anew at each step: taking the write lock may read lists' rests.
    if (sets.isEmpty()) {
        m_store.row().values = edit.values;
        return;
    }
    WriteScope scope(m_conn);
    ensureUnchanged(m_store.row());
    const QString where = rowCondition(m_store.row(), values);
    const QSqlQuery q = m_conn.run(
        "UPDATE " + tableName() + " SET " + sets.join(", ") + " WHERE " + where + oneRowLimit(), values, false);
    checkRowFound(q);
    Row written = m_store.row();
    written.values = edit.values;
    refreshStored(written);
    scope.commit();
    m_store.row() = written;
}

void RowWriter::writeNew(const EditBuffer& edit)
{
    QVariantList values;
    const QStringList columns = changedColumns(edit, values);
    const QStringList marks(columns.size(), "?");
    QString insert = "INSERT INTO " + tableName();
    if (columns.isEmpty())
        insert += m_conn.mysql ? " () VALUES ()" : " DEFAULT VALUES";
    else
        insert += " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")";
    Row r;
    r.serial = nextRowSerial();
    r.values = edit.values;
    if (takeLandedInsert(columns, values, r)) {
        m_store.appendCurrent(std::move(r));
        return;
    }
    QSqlQuery q;
    try {
        q = m_conn.run(insert, values, false);
    } catch (const DbError& e) {
        if (e.number == Err::WriteUnanswered)
            m_conn.unansweredInserts.push_back({tableName(), columns, values});
        throw;
    }
    reread(r, m_store.hasRowid() ? q.lastInsertId() : QVariant());
    m_store.appendCurrent(std::move(r));
}

// The row sent before without an answer, when it is the same row and the server stored it: found
// by what was written (the newest such row), once the lost session has ended for good.
bool RowWriter::takeLandedInsert(const QStringList& columns, const QVariantList& values, Row& r) const
{
    std::vector<UnansweredInsert>& sent = m_conn.unansweredInserts;
    const QString table = tableName();
    const auto isThisRow = [&](const UnansweredInsert& u) {
        return u.table == table && u.columns == columns && u.values == values;
    };
    if (std::none_of(sent.begin(), sent.end(), isThisRow) || columns.isEmpty())
        return false;
    QStringList parts;
    for (const QString& column : columns)
        parts << column + " <=> ?";
    QStringList newest;
    for (int f : m_store.keyFields())
        newest << m_conn.quoteName(m_store.names()[f]) + " DESC";
    const QString sql = storedRowSelect(parts.join(" AND ")) +
                        (newest.isEmpty() ? QString() : " ORDER BY " + newest.join(", ")) + " LIMIT 1";
    QSqlQuery q = m_conn.run(sql, values, false);
    // Looked for on a connection that answers: stored or not, the old write is settled.
    const auto settled = std::find_if(sent.begin(), sent.end(), isThisRow);
    if (settled != sent.end())
        sent.erase(settled);
    if (!q.next())
        return false;
    r.values = valuesOf(q, m_store.fieldCount());
    return true;
}

// Fetches the stored row, with the values the table filled in (key, defaults).
void RowWriter::reread(Row& r, const QVariant& insertId) const
{
    QString where;
    QVariant key;
    const QList<int>& keyFields = m_store.keyFields();
    if (m_store.hasRowid()) {
        key = insertId;
        where = m_shape.qualifier + ".rowid = ?";
    } else if (keyFields.size() == 1) {
        key = r.values[keyFields[0]].isNull() ? serverInsertId() : r.values[keyFields[0]];
        where = m_conn.quoteName(m_store.names()[keyFields[0]]) + " = ?";
    }
    if (!key.isValid() || key.isNull())
        return;
    QSqlQuery q = m_conn.run(storedRowSelect(where), {key}, false);
    if (!q.next())
        return;
    r.values = valuesOf(q, m_store.fieldCount());
    if (m_store.hasRowid())
        r.setRowid(q.value(m_store.fieldCount()));
}

QVariant RowWriter::serverInsertId() const
{
    const QString ask = m_conn.mysql ? "SELECT LAST_INSERT_ID()" : "SELECT @@IDENTITY";
    QSqlQuery q = m_conn.run(ask, {}, false);
    return q.next() ? normalised(q.value(0)) : QVariant();
}

void RowWriter::deleteCurrent()
{
    QVariantList where;
    const QString condition = rowCondition(m_store.row(), where);
    WriteScope scope(m_conn);
    ensureUnchanged(m_store.row());
    checkRowFound(m_conn.run("DELETE FROM " + tableName() + " WHERE " + condition + oneRowLimit(), where, false));
    scope.commit();
    m_store.removeCurrent();
}

} // namespace rolvek::detail
