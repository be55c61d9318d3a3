#include "postage/StampSearch.h"

#include <algorithm>

namespace rolvek {

namespace {

// Counts stop here, far past any list a grid can show, so that adding them never overflows.
constexpr quint64 ManyWays = quint64(1) << 62;

quint64 addWays(quint64 a, quint64 b)
{
    return std::min(a + b, ManyWays);
}

} // namespace

StampCombinationRows::StampCombinationRows(std::vector<qint64> valueCents, int stampLimit, qint64 postageCents)
    : m_values(std::move(valueCents)), m_limit(std::max(stampLimit, 0))
{
    if (stampLimit < 1 || postageCents < 0)
        return;
    const qint64 largest = m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
    if (postageCents > largest * stampLimit)
        return; // out of reach of even the largest stamps
    m_postage = postageCents;
    const int count = int(m_values.size());
    const std::size_t stride = std::size_t(m_postage + 1);
    m_ways.assign(std::size_t(count + 2) * std::size_t(m_limit + 1) * stride, 0);
    auto at = [&](int j, int t) { return m_ways.data() + (std::size_t(j) * std::size_t(m_limit + 1) + t) * stride; };
    at(count + 1, 0)[0] = 1;
    for (int j = count; j >= 1; --j) {
        const qint64 v = m_values[std::size_t(j - 1)];
        for (int t = 0; t <= m_limit; ++t) {
            quint64* here = at(j, t);
            const quint64* without = at(j + 1, t);
            std::copy(without, without + stride, here);
            if (t == 0 || v < 0)
                continue;
            const quint64* oneFewer = at(j, t - 1);
            for (qint64 r = v; r <= m_postage; ++r)
                here[r] = addWays(here[r], oneFewer[r - v]);
        }
    }
    for (int t = 0; t <= m_limit; ++t)
        m_rowCount = addWays(m_rowCount, ways(1, t, m_postage));
}

// The ways of t stamps of the indices j .. S, the smallest of them index j, to add up to r.
quint64 StampCombinationRows::waysWithFirst(int j, int t, qint64 r) const
{
    const qint64 v = m_values[std::size_t(j - 1)];
    return v >= 0 && v <= r ? ways(j, t - 1, r - v) : 0;
}

void StampCombinationRows::rowSlots(quint64 row, int* selection) const
{
    std::fill(selection, selection + m_limit, 0);
    if (row >= m_rowCount)
        return;
    int stamps = 0;
    for (; stamps < m_limit && row >= ways(1, stamps, m_postage); ++stamps)
        row -= ways(1, stamps, m_postage);
    const int count = int(m_values.size());
    int lowest = 1;
    qint64 remainder = m_postage;
    for (int position = m_limit - stamps; position < m_limit; ++position) {
        const int left = m_limit - position;
        for (int j = lowest; j <= count; ++j) {
            const quint64 n = waysWithFirst(j, left, remainder);
            if (row < n) {
                selection[position] = j;
                remainder -= m_values[std::size_t(j - 1)];
                lowest = j;
                break;
            }
            row -= n;
        }
    }
}

void StampCombinationRows::forEachRow(const std::function<void(const int*)>& visit) const
{
    if (m_rowCount == 0)
        return;
    std::vector<int> selection(std::size_t(m_limit), 0);
    for (int stamps = 0; stamps <= m_limit; ++stamps)
        if (ways(1, stamps, m_postage) > 0)
            fill(selection, m_limit - stamps, 1, stamps, m_postage, visit);
}

void StampCombinationRows::fill(std::vector<int>& selection, int position, int lowest, int left, qint64 remainder,
                                const std::function<void(const int*)>& visit) const
{
    if (left == 0) {
        visit(selection.data());
        return;
    }
    const int count = int(m_values.size());
    for (int j = lowest; j <= count; ++j) {
        const qint64 v = m_values[std::size_t(j - 1)];
        if (v * left > remainder)
            break; // this stamp and the ones after it, none smaller, already pass the postage
        if (waysWithFirst(j, left, remainder) == 0)
            continue;
        selection[std::size_t(position)] = j;
        fill(selection, position + 1, j, left - 1, remainder - v, visit);
    }
    selection[std::size_t(position)] = 0;
}

void forEachStampCombination(const std::vector<qint64>& valueCents, int stampLimit, qint64 postageCents,
                             const std::function<void(const int* selection)>& visit)
{
    StampCombinationRows(valueCents, stampLimit, postageCents).forEachRow(visit);
}

StampCombinations SearchStampCombinations(const std::vector<qint64>& valueCents, int stampLimit, qint64 postageCents)
{
    StampCombinations rows(stampLimit);
    forEachStampCombination(valueCents, stampLimit, postageCents,
                            [&rows](const int* selection) { rows.append(selection); });
    return rows;
}

} // namespace rolvek
