#include "postage/StampCombinationModel.h"

#include "postage/PostageMath.h"

namespace rolvek {

void StampCombinationModel::clear(int stampLimit)
{
    beginResetModel();
    m_stampLimit = stampLimit;
    m_rows = StampCombinations(stampLimit);
    m_cents.clear();
    endResetModel();
}

void StampCombinationModel::setCombinations(StampCombinations rows, std::vector<qint64> valueCents)
{
    beginResetModel();
    m_stampLimit = rows.stampLimit();
    m_rows = std::move(rows);
    m_cents = std::move(valueCents);
    endResetModel();
}

QString StampCombinationModel::cellText(int row, int column) const
{
    if (column >= m_stampLimit)
        return {};
    const int index = m_rows.cellIndex(std::size_t(row), column);
    return index > 0 ? centsText(m_cents[std::size_t(index - 1)]) : QString();
}

QString StampCombinationModel::rowText(int row) const
{
    QString text;
    for (int column = 0; column < m_stampLimit; ++column) {
        const QString cell = cellText(row, column);
        if (!cell.isEmpty())
            text += cell + '\t';
    }
    return text;
}

int StampCombinationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rowCount());
}

int StampCombinationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_stampLimit + 1;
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
        return section < m_stampLimit ? "Stamp #" + QString(" %1").arg(section + 1) : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace rolvek
