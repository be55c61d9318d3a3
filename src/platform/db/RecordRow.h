#pragma once

#include "platform/db/PackedValues.h"

#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace rolvek::detail {

// A row of a recordset's list: its values packed in one block, so that a long list holds little.
struct Row
{
    // The row's bookmark, never reused in the program's run.
    quint64 serial = 0;
    PackedValues values;
    // SQLite's rowid (SQLite only), kept as a number: a QVariant would take three times the room.
    qint64 rowidNumber = 0;
    bool hasRowidNumber = false;

    QVariant rowid() const { return hasRowidNumber ? QVariant(qlonglong(rowidNumber)) : QVariant(); }
    void setRowid(const QVariant& v)
    {
        hasRowidNumber = v.isValid() && !v.isNull();
        rowidNumber = hasRowidNumber ? v.toLongLong() : 0;
    }
};

inline quint64 nextRowSerial()
{
    static std::atomic<quint64> serial{0};
    return ++serial;
}

// A driver's null of any type is the one null of a field.
inline QVariant normalised(const QVariant& v)
{
    return v.isNull() ? QVariant() : v;
}

inline QVariantList valuesOf(const QSqlQuery& q, int fieldCount)
{
    QVariantList values;
    values.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        values.append(normalised(q.value(i)));
    return values;
}

// The values of the row a query stands on; the rowid column, where there is one, comes last.
inline Row rowOf(const QSqlQuery& q, int fieldCount, bool hasRowid)
{
    Row r;
    r.values = valuesOf(q, fieldCount);
    if (hasRowid)
        r.setRowid(q.value(fieldCount));
    return r;
}

} // namespace rolvek::detail
