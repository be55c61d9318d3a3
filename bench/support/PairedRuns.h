#pragma once

// Ours and a peer timed in turn in one run: the two halves of a pair run back to back, so a change
// in the machine's load falls on both, and the ratio is the median of the pairs' own ratios rather
// than a ratio of medians taken at different moments. The load average goes with every figure.

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace rolvek::bench {

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The load average over the last minute, as uptime shows it first; -1 where it cannot be read.
inline double loadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = file.readAll().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

class PairedTimes
{
public:
    PairedTimes() : m_loadAtStart(loadAverage()) {}

    // One pair, in any unit, the same for both.
    void add(double ours, double peer)
    {
        m_ours.push_back(ours);
        m_peer.push_back(peer);
        if (peer > 0)
            m_ratios.push_back(ours / peer);
        m_loadAtEnd = loadAverage();
    }

    std::size_t pairs() const { return m_ours.size(); }
    double ours() const { return medianOf(m_ours); }
    double peer() const { return medianOf(m_peer); }
    // ours / peer: below 1 where ours is faster.
    double ratio() const { return medianOf(m_ratios); }
    double loadAtStart() const { return m_loadAtStart; }
    double loadAtEnd() const { return m_loadAtEnd < 0 ? m_loadAtStart : m_loadAtEnd; }
    double load() const { return std::max(loadAtStart(), loadAtEnd()); }

    // "ours 12.3 ms, peer 45.6 ms, ratio 0.27 (median of 9 pairs), load 1.20-1.35"
    void print(const char* what, const char* peerName, const char* unit = "ms") const
    {
        std::printf("%s: ours %.3f %s, %s %.3f %s, ours/%s %.3f (median of %zu paired ratios), load %.2f-%.2f\n", what,
                    ours(), unit, peerName, peer(), unit, peerName, ratio(), pairs(), loadAtStart(), loadAtEnd());
    }

private:
    std::vector<double> m_ours, m_peer, m_ratios;
    double m_loadAtStart = -1;
    double m_loadAtEnd = -1;
};

} // namespace rolvek::bench
