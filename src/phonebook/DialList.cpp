#include "phonebook/DialList.h"

namespace rolvek {

namespace {

const char* const Headers[] = {"Name", "Home Phone", "Work Phone", "Ext.", "Mobile Phone"};

} // namespace

DialList::DialList(QObject* parent) : QAbstractTableModel(parent) {}

void DialList::setEntries(QList<DialEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

QString DialList::gridName(const DialEntry& entry)
{
    return entry.firstName.size() > 1 ? entry.firstName + " " + entry.lastName : entry.lastName;
}

QString DialList::cellText(int row, int column) const
{
    if (row < 0 || row >= m_entries.size())
        return {};
    const DialEntry& e = m_entries.at(row);
    switch (column) {
    case Name:
        return gridName(e);
    case Home:
        return e.home;
    case Work:
        return e.work;
    case Extension:
        return e.extension;
    case Mobile:
        return e.mobile;
    default:
        return {};
    }
}

int DialList::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_entries.isEmpty() ? 1 : int(m_entries.size());
}

int DialList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DialList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), index.column());
}

QVariant DialList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString(Headers[section]);
}

Qt::ItemFlags DialList::flags(const QModelIndex& index) const
{
    // The name column is fixed: never a selected cell.
    if (index.column() == Name)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace rolvek
