#pragma once

#include "postage/StampSearch.h"

#include <QAbstractTableModel>

#include <vector>

namespace rolvek {

// The calculator's grid of stamp combinations: one column per stamp of the limit, headed
// "Stamp # 1" ..., and an empty last column; each row holds its stamps from the largest value to
// the smallest. The search only counts its rows; a row is made when the view draws it, so the
// grid shows its first rows as soon as they are counted, however many follow.
class StampCombinationModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The grid with its header row alone, for a limit of stampLimit stamps.
    void clear(int stampLimit);
    // The rows of a search.
    void setCombinations(StampCombinationRows rows);

    int stampLimit() const { return m_rows.stampLimit(); }
    // Every row counted, also past the rows a view can hold.
    quint64 combinationCount() const { return m_rows.rowCount(); }
    // A row as the grid's row text has it: each stamp, largest first, followed by a Tab.
    QString rowText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(int row, int column) const;
    // The slots of a row; a view asks for each of its cells in turn, so the last row made is kept.
    const std::vector<int>& slotsOf(int row) const;

    StampCombinationRows m_rows;
    mutable int m_madeRow = -1;
    mutable std::vector<int> m_madeSlots;
};

} // namespace rolvek
