#pragma once

#include "platform/db/ConnectionState.h"
#include "platform/db/RowStore.h"
#include "platform/db/SelectShape.h"

#include <QList>
#include <QVariantList>

namespace rolvek::detail {

// The pending edit of a recordset: the row's values as edited, the fields set, and for a new row
// where the list stood before it.
struct EditBuffer
{
    int mode = adEditNone;
    QVariantList values;
    QList<bool> changed;
    qsizetype positionBeforeAdd = -1;

    void beginEdit(const Row& row, int fieldCount);
    void beginNew(int fieldCount, qsizetype positionBefore);
    void set(int field, const QVariant& value);
    void end();
};

// The primary key's columns of a table, in order (none where it has no key).
QStringList primaryKeyColumns(const ConnectionState& conn, const QString& table);

// Writes a recordset's edits to its one table and brings its rows up to what the table then holds.
// A row is found by SQLite's rowid, else by the table's key, else by all the values it was read
// with (one row at most). Where the row is found by its rowid or key, the write first checks that
// nobody else changed or deleted it since it was read, and fails with RowNotFound if so, so that
// their change is never overwritten without a word.
class RowWriter
{
public:
    RowWriter(const ConnectionState& conn, const SelectShape& shape, RowStore& store)
        : m_conn(conn), m_shape(shape), m_store(store)
    {
    }

    // The edit of the current row.
    void writeEdit(const EditBuffer& edit);
    // A new row: inserted, read back with what the table filled in, and current. The same row sent
    // before on the connection without an answer, and stored then, is taken rather than stored twice.
    void writeNew(const EditBuffer& edit);
    void deleteCurrent();

private:
    QString rowCondition(const Row& r, QVariantList& where) const;
    QString keyCondition(const Row& r, QVariantList& where) const;
    QString oneRowLimit() const;
    QString tableName() const;
    QString storedRowSelect(const QString& condition) const;
    void checkRowFound(const QSqlQuery& q) const;
    bool findsRowByKey() const;
    bool fetchStored(const Row& r, QVariantList* values) const;
    void ensureUnchanged(const Row& r) const;
    void refreshStored(Row& r) const;
    QStringList changedColumns(const EditBuffer& edit, QVariantList& values) const;
    void reread(Row& r, const QVariant& insertId) const;
    QVariant serverInsertId() const;
    bool takeLandedInsert(const QStringList& columns, const QVariantList& values, Row& r) const;

    const ConnectionState& m_conn;
    const SelectShape& m_shape;
    RowStore& m_store;
};

} // namespace rolvek::detail
