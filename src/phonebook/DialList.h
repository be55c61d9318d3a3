#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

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
// fixed. The entries are held by value and drawn only as they scroll into view, so a long list
// costs no widget item per cell. Without entries the grid shows one blank row.
class DialList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Home, Work, Extension, Mobile, ColumnCount };

    explicit DialList(QObject* parent = nullptr);

    void setEntries(QList<DialEntry> entries);
    const QList<DialEntry>& entries() const { return m_entries; }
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
    QList<DialEntry> m_entries;
};

} // namespace rolvek
