#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <vector>

namespace rolvek {

// The ways of paying a postage exactly with at most a number of stamps, as rows of stamp indices.
// A row is a selection of stampLimit slots i(1) <= ... <= i(stampLimit), each an index into the
// values (1 .. S) or 0 for an empty slot; empty slots come first. Rows stand in the order of
// the lexicographic walk over those slots, i(1) changing slowest: fewer stamps first, then by the
// smallest stamp, the next smallest and so on.
class StampCombinations
{
public:
    StampCombinations() = default;
    explicit StampCombinations(int stampLimit) : m_stampLimit(stampLimit) {}

    int stampLimit() const { return m_stampLimit; }
    std::size_t rowCount() const { return m_stampLimit > 0 ? m_slots.size() / std::size_t(m_stampLimit) : 0; }
    // Slot k (0-based, 0 .. stampLimit - 1) of a row: 0 empty, else the value's index from 1.
    int slot(std::size_t row, int k) const { return m_slots[row * std::size_t(m_stampLimit) + std::size_t(k)]; }
    // The index shown in a cell, counted from the left: the largest stamp first, 0 past the last.
    int cellIndex(std::size_t row, int column) const { return slot(row, m_stampLimit - 1 - column); }

    void append(const int* selection) { m_slots.insert(m_slots.end(), selection, selection + m_stampLimit); }

private:
    int m_stampLimit = 0;
    std::vector<int> m_slots;
};

// The same rows, counted at once and each made when it is asked for: from the number of ways every
// remainder can still be paid, row r is found without making the rows before it, so a list of
// hundreds of thousands of rows is ready as soon as it is counted. valueCents holds the values of
// indices 1 .. S in ascending order (valueCents[0] is index 1); a value below nothing pays nothing.
// A postage of 0 is paid by the selection of empty slots alone.
class StampCombinationRows
{
public:
    StampCombinationRows() = default;
    StampCombinationRows(std::vector<qint64> valueCents, int stampLimit, qint64 postageCents);

    int stampLimit() const { return m_limit; }
    const std::vector<qint64>& valueCents() const { return m_values; }
    // Past 2^62 the count stops rising; every row below it is still found exactly.
    quint64 rowCount() const { return m_rowCount; }
    // The stampLimit slots of a row (0-based, below rowCount), numbered as StampCombinations does.
    void rowSlots(quint64 row, int* selection) const;
    // Every row in order, faster than asking for each.
    void forEachRow(const std::function<void(const int* selection)>& visit) const;

private:
    // The ways t stamps of the indices j .. S (repeats allowed) add up to exactly r cents.
    quint64 ways(int j, int t, qint64 r) const
    {
        return m_ways[(std::size_t(j) * std::size_t(m_limit + 1) + std::size_t(t)) * std::size_t(m_postage + 1) +
                      std::size_t(r)];
    }
    quint64 waysWithFirst(int j, int t, qint64 r) const;
    void fill(std::vector<int>& selection, int position, int lowest, int left, qint64 remainder,
              const std::function<void(const int*)>& visit) const;

    std::vector<qint64> m_values;
    int m_limit = 0;
    qint64 m_postage = -1;
    std::vector<quint64> m_ways;
    quint64 m_rowCount = 0;
};

// Visits every selection of at most stampLimit stamps whose values, in whole cents, add up to
// the postage, in the order StampCombinations describes. Only selections that can still be
// completed are followed, so the work grows with the rows found rather than with the C(S + n, n)
// selections there are.
void forEachStampCombination(const std::vector<qint64>& valueCents, int stampLimit, qint64 postageCents,
                             const std::function<void(const int* selection)>& visit);

// The same rows, collected.
StampCombinations SearchStampCombinations(const std::vector<qint64>& valueCents, int stampLimit, qint64 postageCents);

} // namespace rolvek
