#pragma once

#include "postage/StampSearch.h"

#include <QAbstractTableModel>

#include <vector>

namespace rolvek {

// The calculator's grid of stamp combinations: one column per stamp of the limit, headed
// "Stamp # 1" ..., and an empty last column; each row holds its stamps from the largest value to
// the smallest. The rows are kept as the search found them and drawn only when the view shows
// them, so a list of hundreds of thousands of rows costs the view no more than a short one.
class StampCombinationModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The grid with its header row alone, for a limit of stampLimit stamps.
    void clear(int stampLimit);
    // The rows of a search over stamp values in whole cents (index 1 is valueCents[0]).
    void setCombinations(StampCombinations rows, std::vector<qint64> valueCents);

    int stampLimit() const { return m_stampLimit; }
    // A row as the grid's row text has it: each stamp, largest first, followed by a Tab.
    QString rowText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(int row, int column) const;

    int m_stampLimit = 0;
    StampCombinations m_rows;
    std::vector<qint64> m_cents;
};

} // namespace rolvek
