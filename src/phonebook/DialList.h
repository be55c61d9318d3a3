#pragma once

#include "platform/db/Recordset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace rolvek {

// One contact of the dialer's list: the names and the three numbers as the grid shows them.
struct DialEntry
{
    QString lastName;
    QString firstName;
    QString home;
    QString work;
    QString extension; // only beside a work number
    QString mobile;
};

// The dialer's grid: name, home, work, extension and mobile number of each entry, the name column
// fixed. The entries are read from the contacts' recordset in order as they are first asked for and
// drawn only as they scroll into view, so a long list opens with the rows it shows and costs no
// widget item per cell. Without entries the grid shows one blank row.
class DialList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Home, Work, Extension, Mobile, ColumnCount };

    explicit DialList(QObject* parent = nullptr);

    // The contacts of the dialer's statement, standing on the first; each entry is told to `read`
    // (its number from 1) as it is read. The recordset's first part is read at once: a short list
    // whole.
    void setRecords(const Recordset& contacts, std::function<void(int, const DialEntry&)> read = {});
    void setEntries(QList<DialEntry> entries);
    int entryCount() const { return m_count; }
    // Every entry, read to the end.
    const QList<DialEntry>& entries() const;
    // The text of a cell as the grid shows it; empty outside the list.
    QString cellText(int row, int column) const;
    // The name of a grid row: the first name and the last, or the last alone when the first name
    // is a single letter.
    static QString gridName(const DialEntry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Columns;
    // Reads the entries up to `row` (from 0); false when the list has no such row.
    bool readTo(int row) const;

    mutable QList<DialEntry> m_entries;
    mutable Recordset m_contacts;
    std::shared_ptr<const Columns> m_columns;
    std::function<void(int, const DialEntry&)> m_read;
    int m_count = 0;
};

} // namespace rolvek
