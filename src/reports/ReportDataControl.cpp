#include "reports/ReportDataControl.h"

#include "data/SqlDialect.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace rolvek {

void ReportDataControl::addComputedColumn(const QString& name, ComputedColumn compute)
{
    m_computed.push_back({name, std::move(compute)});
}

void ReportDataControl::Open()
{
    Close();
    const std::optional<SqlDialect> dialect = dialectOfConnection(ConnectionString);
    const QString statement = dialect ? cleanSqlFor(dialect->sqlType, Source) : Source;
    Connection connection;
    connection.Open(ConnectionString);
    Recordset rs = connection.OpenRecordset(statement, CursorType::ForwardOnly, LockType::ReadOnly);
    const int stored = rs.fieldCount();
    for (int i = 0; i < stored; ++i)
        m_columns.insert(rs.fieldName(i).toUpper(), i);
    for (std::size_t i = 0; i < m_computed.size(); ++i)
        m_columns.insert(m_computed[i].name.toUpper(), stored + int(i));
    QVector<QVariant> row(stored + int(m_computed.size()));
    const ColumnValue storedValue = [&](const QString& column) {
        const int at = m_columns.value(column.toUpper(), -1);
        return at >= 0 && at < stored ? row[at] : QVariant();
    };
    for (; !rs.atEOF(); rs.MoveNext()) {
        for (int i = 0; i < stored; ++i)
            row[i] = rs.field(i);
        for (std::size_t i = 0; i < m_computed.size(); ++i)
            row[stored + int(i)] = m_computed[i].compute(storedValue);
        m_rows.push_back(row);
    }
    rs.Close();
    connection.Close();
    m_current = 0;
    m_open = true;
}

void ReportDataControl::Close()
{
    m_columns.clear();
    m_rows.clear();
    m_current = 0;
    m_open = false;
}

bool ReportDataControl::atEOF() const
{
    return m_current >= m_rows.size();
}

void ReportDataControl::MoveFirst()
{
    m_current = 0;
}

void ReportDataControl::MoveNext()
{
    if (!atEOF())
        ++m_current;
}

int ReportDataControl::columnIndex(const QString& name) const
{
    return m_columns.value(name.toUpper(), -1);
}

bool ReportDataControl::hasColumn(const QString& name) const
{
    return columnIndex(name) >= 0;
}

QVariant ReportDataControl::field(const QString& name) const
{
    const int at = columnIndex(name);
    if (at < 0 || atEOF())
        return {};
    return m_rows[m_current][at];
}

QString ReportDataControl::text(const QString& name) const
{
    const QVariant v = field(name);
    return v.isNull() ? QString() : v.toString();
}

} // namespace rolvek
