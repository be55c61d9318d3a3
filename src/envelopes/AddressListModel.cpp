#include "envelopes/AddressListModel.h"

#include <QFont>

namespace rolvek {

namespace {

constexpr int ColumnCount = 3;
const char* const Headings[ColumnCount] = {"Name", "Home Address", "Work Address"};

} // namespace

AddressListModel::AddressListModel(QObject* parent) : QAbstractTableModel(parent) {}

void AddressListModel::setRecords(const Recordset& contacts)
{
    beginResetModel();
    m_contacts = contacts;
    m_columns.emplace(m_contacts);
    m_count = m_contacts.RecordCount();
    endResetModel();
}

int AddressListModel::entryCount() const
{
    return m_count;
}

bool AddressListModel::standOn(int n) const
{
    if (n < 1 || n > m_count)
        return false;
    m_contacts.setAbsolutePosition(n);
    return true;
}

AddressEntry AddressListModel::entry(int n) const
{
    return standOn(n) ? lookupEntry(m_contacts, *m_columns) : AddressEntry();
}

QString AddressListModel::lastName(int n) const
{
    return standOn(n) ? lookupLastName(m_contacts, *m_columns) : QString();
}

QString AddressListModel::text(int row, int column) const
{
    if (row == 0)
        return column >= 0 && column < ColumnCount ? QString::fromLatin1(Headings[column]) : QString();
    if (!standOn(row))
        return {};
    switch (column) {
    case 0:
        return lookupDisplayName(m_contacts, *m_columns);
    case 1:
        return lookupHomeOneLine(m_contacts, *m_columns);
    case 2:
        return lookupWorkOneLine(m_contacts, *m_columns);
    default:
        return {};
    }
}

int AddressListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1 + std::max(m_count, 1);
}

int AddressListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AddressListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::FontRole && index.row() == 0) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

Qt::ItemFlags AddressListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The headings row is fixed: it shows, but cannot be chosen.
    return index.row() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace rolvek
