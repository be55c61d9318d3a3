#include "postage/StampCombinationModel.h"

#include "postage/PostageMath.h"

#include <limits>

namespace rolvek {

void StampCombinationModel::clear(int stampLimit)
{
    setCombinations(StampCombinationRows({}, stampLimit, -1));
}

void StampCombinationModel::setCombinations(StampCombinationRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_madeRow = -1;
    m_madeSlots.assign(std::size_t(m_rows.stampLimit()), 0);
    endResetModel();
}

const std::vector<int>& StampCombinationModel::slotsOf(int row) const
{
    if (row != m_madeRow) {
        m_rows.rowSlots(quint64(row), m_madeSlots.data());
        m_madeRow = row;
    }
    return m_madeSlots;
}

QString StampCombinationModel::cellText(int row, int column) const
{
    const int limit = m_rows.stampLimit();
    if (column >= limit)
        return {};
    const int index = slotsOf(row)[std::size_t(limit - 1 - column)];
    return index > 0 ? centsText(m_rows.valueCents()[std::size_t(index - 1)]) : QString();
}

QString StampCombinationModel::rowText(int row) const
{
    QString text;
    for (int column = 0; column < m_rows.stampLimit(); ++column) {
        const QString cell = cellText(row, column);
        if (!cell.isEmpty())
            text += cell + '\t';
    }
    return text;
}

int StampCombinationModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(std::min<quint64>(m_rows.rowCount(), std::numeric_limits<int>::max()));
}

int StampCombinationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.stampLimit() + 1;
}

QVariant StampCombinationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant StampCombinationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section < m_rows.stampLimit() ? "Stamp #" + QString(" %1").arg(section + 1) : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace rolvek
