#include "reports/ReportDataControl.h"

#include "data/SqlDialect.h"
#include "platform/db/Connection.h"

#include <QSqlRecord>

namespace rolvek {

namespace {

const QVariant& noValue()
{
    static const QVariant none;
    return none;
}

} // namespace

ReportDataControl::ReportDataControl() = default;

ReportDataControl::~ReportDataControl() = default;

void ReportDataControl::addComputedColumn(const QString& name, const QStringList& inputs, ComputedColumn compute)
{
    m_computed.push_back({name, inputs, std::move(compute), {}});
}

void ReportDataControl::Open()
{
    Close();
    execute();
    m_open = true;
}

void ReportDataControl::execute()
{
    const std::optional<SqlDialect> dialect = dialectOfConnection(ConnectionString);
    const QString statement = dialect ? cleanSqlFor(dialect->sqlType, Source) : Source;
    m_query = QSqlQuery();
    if (!m_connection) {
        auto connection = std::make_unique<Connection>();
        connection->Open(ConnectionString);
        m_connection = std::move(connection);
    }
    m_query = m_connection->Query(statement);
    ++m_runs;
    const QSqlRecord record = m_query.record();
    m_stored = record.count();
    m_columns.clear();
    for (int i = 0; i < m_stored; ++i)
        m_columns.insert(record.fieldName(i).toUpper(), i);
    for (std::size_t i = 0; i < m_computed.size(); ++i) {
        Computed& c = m_computed[i];
        m_columns.insert(c.name.toUpper(), m_stored + int(i));
        c.inputs.clear();
        for (const QString& input : c.inputNames) {
            const int at = m_columns.value(input.toUpper(), -1);
            c.inputs.push_back(at >= 0 && at < m_stored ? at : -1);
        }
    }
    m_row.fill(QVariant(), m_stored + int(m_computed.size()));
    m_moved = false;
    readRow();
}

void ReportDataControl::readRow()
{
    m_onRow = m_query.next();
    if (!m_onRow) {
        // Everything is read: the statement and the connection are let go until the next run.
        m_query = QSqlQuery();
        if (m_connection)
            m_connection->Close();
        m_connection.reset();
        return;
    }
    for (int i = 0; i < m_stored; ++i) {
        const QVariant v = m_query.value(i);
        m_row[i] = v.isNull() ? QVariant() : v;
    }
    // The computed columns are worked out when the row's value is first asked for.
    m_worked.assign(m_computed.size(), false);
}

void ReportDataControl::workOut(std::size_t computed) const
{
    const Computed& c = m_computed[computed];
    m_inputs.resize(c.inputs.size());
    for (std::size_t k = 0; k < c.inputs.size(); ++k)
        m_inputs[k] = c.inputs[k] >= 0 ? m_row[c.inputs[k]] : QVariant();
    m_row[m_stored + int(computed)] = c.compute(m_inputs);
    m_worked[computed] = true;
}

void ReportDataControl::Close()
{
    m_query = QSqlQuery();
    if (m_connection)
        m_connection->Close();
    m_connection.reset();
    m_columns.clear();
    m_row.clear();
    m_onRow = false;
    m_moved = false;
    m_open = false;
}

bool ReportDataControl::atEOF() const
{
    return !m_onRow;
}

void ReportDataControl::MoveFirst()
{
    if (m_open && m_moved)
        execute();
}

void ReportDataControl::MoveNext()
{
    if (atEOF())
        return;
    m_moved = true;
    readRow();
}

int ReportDataControl::columnIndex(const QString& name) const
{
    return m_columns.value(name.toUpper(), -1);
}

bool ReportDataControl::hasColumn(const QString& name) const
{
    return columnIndex(name) >= 0;
}

const QVariant& ReportDataControl::field(int column) const
{
    if (column < 0 || column >= m_row.size() || atEOF())
        return noValue();
    if (column >= m_stored && !m_worked[std::size_t(column - m_stored)])
        workOut(std::size_t(column - m_stored));
    return m_row[column];
}

QVariant ReportDataControl::field(const QString& name) const
{
    return field(columnIndex(name));
}

QString ReportDataControl::text(int column) const
{
    const QVariant& v = field(column);
    return v.isNull() ? QString() : v.toString();
}

QString ReportDataControl::text(const QString& name) const
{
    return text(columnIndex(name));
}

const QVariant& ReportDataControl::Column::value() const
{
    if (m_run != m_data.runs()) {
        m_index = m_data.columnIndex(m_name);
        m_run = m_data.runs();
    }
    return m_data.field(m_index);
}

} // namespace rolvek
