// The stamp-combination search against the plain walk over every selection of at most n stamps.
#include "postage/StampSearch.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace rolvek;

namespace {

std::vector<qint64> oneToThirtyCents()
{
    std::vector<qint64> values;
    for (int c = 1; c <= 30; ++c)
        values.push_back(c);
    return values;
}

// Every non-decreasing sequence of n indices 0 .. S, i(1) changing slowest, each summed in full:
// C(S + n, n) sequences. The matches are kept as the search keeps them.
StampCombinations plainWalk(const std::vector<qint64>& values, int n, qint64 postage)
{
    StampCombinations rows(n);
    const int s = int(values.size());
    std::vector<int> seq(std::size_t(n), 0);
    for (;;) {
        qint64 sum = 0;
        for (int i : seq)
            sum += i > 0 ? values[std::size_t(i - 1)] : 0;
        if (sum == postage)
            rows.append(seq.data());
        // The next sequence: raise the last slot that can rise, and level the ones after it.
        int k = n - 1;
        while (k >= 0 && seq[std::size_t(k)] == s)
            --k;
        if (k < 0)
            break;
        const int next = seq[std::size_t(k)] + 1;
        for (int j = k; j < n; ++j)
            seq[std::size_t(j)] = next;
    }
    return rows;
}

void BM_Search(benchmark::State& state)
{
    const std::vector<qint64> values = oneToThirtyCents();
    const qint64 postage = state.range(0);
    std::size_t rows = 0;
    for (auto _ : state) {
        StampCombinations found = SearchStampCombinations(values, 7, postage);
        rows = found.rowCount();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(rows);
}

// The walk alone, each row counted and not kept.
void BM_SearchCountOnly(benchmark::State& state)
{
    const std::vector<qint64> values = oneToThirtyCents();
    const qint64 postage = state.range(0);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        forEachStampCombination(values, 7, postage, [&rows](const int*) { ++rows; });
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_PlainWalk(benchmark::State& state)
{
    const std::vector<qint64> values = oneToThirtyCents();
    const qint64 postage = state.range(0);
    std::size_t rows = 0;
    for (auto _ : state) {
        StampCombinations found = plainWalk(values, 7, postage);
        rows = found.rowCount();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(rows);
}

} // namespace

BENCHMARK(BM_Search)->Arg(100)->Arg(105)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCountOnly)->Arg(100)->Arg(105)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWalk)->Arg(100)->Arg(105)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
