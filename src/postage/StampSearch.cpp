#include "postage/StampSearch.h"

#include <algorithm>

namespace rolvek {

namespace {

// Which remainders can still be made: reachable(j, t, r) is true when t stamps of the indices
// j .. S (repeats allowed) add up to exactly r cents.
class Reachability
{
public:
    Reachability(const std::vector<qint64>& values, int slotCount, qint64 target)
        : m_count(int(values.size())), m_slots(slotCount), m_target(target),
          m_bits(std::size_t(m_count + 2) * std::size_t(slotCount + 1) * std::size_t(target + 1), 0)
    {
        set(m_count + 1, 0, 0, true);
        for (int j = m_count; j >= 1; --j) {
            const qint64 v = values[std::size_t(j - 1)];
            for (int t = 0; t <= slotCount; ++t) {
                for (qint64 r = 0; r <= target; ++r) {
                    bool can = t == 0 ? r == 0 : at(j + 1, t, r);
                    if (!can && t > 0 && v >= 0 && v <= r)
                        can = at(j, t - 1, r - v);
                    set(j, t, r, can);
                }
            }
        }
    }

    bool at(int j, int t, qint64 r) const { return m_bits[index(j, t, r)] != 0; }

private:
    std::size_t index(int j, int t, qint64 r) const
    {
        return (std::size_t(j) * std::size_t(m_slots + 1) + std::size_t(t)) * std::size_t(m_target + 1) +
               std::size_t(r);
    }
    void set(int j, int t, qint64 r, bool on) { m_bits[index(j, t, r)] = on ? 1 : 0; }

    int m_count;
    int m_slots;
    qint64 m_target;
    std::vector<char> m_bits;
};

template <class Visit> class Walk
{
public:
    Walk(const std::vector<qint64>& values, int stampLimit, qint64 target, Visit& visit)
        : m_values(values), m_limit(stampLimit), m_largest(values.empty() ? 0 : values.back()),
          m_reach(values, stampLimit, target), m_slots(std::size_t(stampLimit)), m_visit(visit)
    {
    }

    // All rows of `stamps` stamps: the first stampLimit - stamps slots stay empty.
    void rowsOf(int stamps, qint64 target)
    {
        if (!m_reach.at(1, stamps, target))
            return;
        std::fill(m_slots.begin(), m_slots.end(), 0);
        fill(m_limit - stamps, 1, stamps, target);
    }

private:
    void fill(int position, int lowest, int left, qint64 remainder)
    {
        if (left == 0) {
            m_visit(m_slots.data());
            return;
        }
        const int count = int(m_values.size());
        // Stamps too small for the others, however large, to make up the rest are passed over.
        const qint64 smallest = remainder - (left - 1) * m_largest;
        while (lowest <= count && m_values[std::size_t(lowest - 1)] < smallest)
            ++lowest;
        for (int j = lowest; j <= count; ++j) {
            const qint64 v = m_values[std::size_t(j - 1)];
            if (v * left > remainder)
                break; // this stamp and the ones after it, none smaller, already pass the postage
            if (v < 0 || !m_reach.at(j, left - 1, remainder - v))
                continue;
            m_slots[std::size_t(position)] = j;
            fill(position + 1, j, left - 1, remainder - v);
        }
        m_slots[std::size_t(position)] = 0;
    }

    const std::vector<qint64>& m_values;
    int m_limit;
    qint64 m_largest;
    Reachability m_reach;
    std::vector<int> m_slots;
    Visit& m_visit;
};

template <class Visit> void walkAll(const std::vector<qint64>& values, int stampLimit, qint64 postage, Visit& visit)
{
    if (stampLimit < 1 || postage < 0)
        return;
    const qint64 largest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    if (postage > largest * stampLimit)
        return; // out of reach of even the largest stamps
    Walk<Visit> walk(values, stampLimit, postage, visit);
    for (int stamps = 0; stamps <= stampLimit; ++stamps)
        walk.rowsOf(stamps, postage);
}

} // namespace

void forEachStampCombination(const std::vector<qint64>& valueCents, int stampLimit, qint64 postageCents,
                             const std::function<void(const int* selection)>& visit)
{
    walkAll(valueCents, stampLimit, postageCents, visit);
}

StampCombinations SearchStampCombinations(const std::vector<qint64>& valueCents, int stampLimit, qint64 postageCents)
{
    StampCombinations rows(stampLimit);
    auto keep = [&rows](const int* selection) { rows.append(selection); };
    walkAll(valueCents, stampLimit, postageCents, keep);
    return rows;
}

} // namespace rolvek
