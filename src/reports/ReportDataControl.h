#pragma once

#include "platform/db/Connection.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace rolvek {

// The data control of a report: it opens its own connection from ConnectionString, runs Source
// through the connected database's SQL dialect and hands the rows to the report one at a time, as
// the database delivers them: only the current row is held, and MoveFirst runs the statement again.
// Columns are found by name without regard to case; computed columns are worked out from the
// columns they name, found once per run of the statement, when a row's value is first read.
class ReportDataControl
{
public:
    // A computed column's value from the values of the columns it names, in that order.
    using ComputedColumn = std::function<QVariant(std::span<const QVariant> inputs)>;

    QString ConnectionString; // holds secrets: never log or show it
    QString Source;
    // Settings of the connection the program never uses; the runner empties them.
    QString UserName;
    QString Password;
    QString DatabaseName;
    QString Filter;
    QString Sort;

    ReportDataControl();
    ~ReportDataControl();
    ReportDataControl(const ReportDataControl&) = delete;
    ReportDataControl& operator=(const ReportDataControl&) = delete;

    void addComputedColumn(const QString& name, const QStringList& inputs, ComputedColumn compute);

    // Runs the statement and stands on the first row. Errors of the database come as RtError.
    void Open();
    bool isOpen() const { return m_open; }
    void Close();
    bool atEOF() const;
    // Back to the first row: the statement runs again.
    void MoveFirst();
    void MoveNext();

    // The position of a column in the rows (stored, then computed); -1 for one the statement lacks.
    // Valid until the statement runs again (see runs()).
    int columnIndex(const QString& name) const;
    // How many times the statement has run: a position found earlier holds while this is unchanged.
    int runs() const { return m_runs; }
    // The current row's value of a column by position or name; an invalid QVariant for a column the
    // statement lacks.
    const QVariant& field(int column) const;
    QVariant field(const QString& name) const;
    bool hasColumn(const QString& name) const;
    // The current row's value as text; empty for Null.
    QString text(int column) const;
    QString text(const QString& name) const;

    // A column found by name once per run of the statement, for code that reads it at every row.
    class Column
    {
    public:
        Column(const ReportDataControl& data, const QString& name) : m_data(data), m_name(name) {}
        const QVariant& value() const;

    private:
        const ReportDataControl& m_data;
        QString m_name;
        mutable int m_index = -1;
        mutable int m_run = -1;
    };

private:
    void execute();
    void readRow();
    void workOut(std::size_t computed) const;

    struct Computed
    {
        QString name;
        QStringList inputNames;
        ComputedColumn compute;
        std::vector<int> inputs; // positions of inputNames in the stored columns
    };
    std::vector<Computed> m_computed;
    QHash<QString, int> m_columns; // upper-cased name to position
    std::unique_ptr<Connection> m_connection;
    QSqlQuery m_query;
    int m_stored = 0;
    mutable QVector<QVariant> m_row;
    mutable std::vector<QVariant> m_inputs;
    mutable std::vector<bool> m_worked; // by computed column: worked out for the current row
    bool m_onRow = false;
    bool m_moved = false; // the cursor has left the first row
    bool m_open = false;
    int m_runs = 0;
};

} // namespace rolvek
