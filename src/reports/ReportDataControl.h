#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

namespace rolvek {

// The data control of a report: it opens its own connection from ConnectionString, runs Source
// through the connected database's SQL dialect and hands the rows to the report one at a time.
// Columns are found by name without regard to case; computed columns are worked out from the
// columns of each row as it is read.
class ReportDataControl
{
public:
    // The value of a column of the row being read.
    using ColumnValue = std::function<QVariant(const QString& column)>;
    using ComputedColumn = std::function<QVariant(const ColumnValue& row)>;

    QString ConnectionString; // holds secrets: never log or show it
    QString Source;
    // Settings of the connection the program never uses; the runner empties them.
    QString UserName;
    QString Password;
    QString DatabaseName;
    QString Filter;
    QString Sort;

    void addComputedColumn(const QString& name, ComputedColumn compute);

    // Runs the statement and stands on the first row. Errors of the database come as RtError.
    void Open();
    bool isOpen() const { return m_open; }
    void Close();
    bool atEOF() const;
    void MoveFirst();
    void MoveNext();
    int RecordCount() const { return int(m_rows.size()); }

    // The current row's value of a column; an invalid QVariant for a column the statement lacks.
    QVariant field(const QString& name) const;
    bool hasColumn(const QString& name) const;
    // The current row's value as text; empty for Null.
    QString text(const QString& name) const;

private:
    int columnIndex(const QString& name) const;

    struct Computed
    {
        QString name;
        ComputedColumn compute;
    };
    std::vector<Computed> m_computed;
    QHash<QString, int> m_columns; // upper-cased name to position
    std::vector<QVector<QVariant>> m_rows;
    std::size_t m_current = 0;
    bool m_open = false;
};

} // namespace rolvek
