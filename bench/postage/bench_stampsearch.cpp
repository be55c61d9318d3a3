// "Show Stamps" on its largest list, thirty values of 1 to 30 cents paying a dollar or $1.05 with at
// most seven stamps (153,015 and 155,646 rows), against the plain walk over every selection of at
// most seven stamps that keeps its matches, the two taking turns in every iteration: the time to the
// grid's first paint (the rows counted, the grid drawn with its first rows, offscreen), to the last
// row (the grid scrolled to its end and drawn), and to every row's text made once (the walk making
// each of its rows' texts as the grid does). Every row's text is checked against the walk's. The
// ratio is the median of the pairs' ratios, with the load average beside it.
//
//   cmake --build build-rel --target bench_stampsearch && build-rel/bench/bench_stampsearch
#include "PairedRuns.h"
#include "postage/PostageMath.h"
#include "postage/StampCombinationModel.h"
#include "postage/StampSearch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace rolvek;

namespace {

constexpr int StampLimit = 7;

std::vector<qint64> oneToThirtyCents()
{
    std::vector<qint64> values;
    for (int c = 1; c <= 30; ++c)
        values.push_back(c);
    return values;
}

// Every non-decreasing sequence of n indices 0 .. S, i(1) changing slowest, each summed in full:
// C(S + n, n) sequences. The matches are kept as rows.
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

// A row of the walk as the grid's row text has it: each stamp, largest first, followed by a Tab.
QString walkRowText(const StampCombinations& rows, std::size_t row, const std::vector<qint64>& values)
{
    QString text;
    for (int column = 0; column < rows.stampLimit(); ++column) {
        const int index = rows.cellIndex(row, column);
        if (index > 0)
            text += centsText(values[std::size_t(index - 1)]) + '\t';
    }
    return text;
}

// The first row whose text differs from the walk's, -1 when every row is the same.
qint64 firstDifferentRow(const StampCombinationModel& model, const StampCombinations& walked,
                         const std::vector<qint64>& values)
{
    if (quint64(walked.rowCount()) != model.combinationCount())
        return qint64(std::min<quint64>(walked.rowCount(), model.combinationCount()));
    for (std::size_t r = 0; r < walked.rowCount(); ++r)
        if (model.rowText(int(r)) != walkRowText(walked, r, values))
            return qint64(r);
    return -1;
}

// The calculator's grid as it shows the list: fixed row heights, the designed size.
struct Grid
{
    StampCombinationModel model;
    QTableView view;

    Grid()
    {
        view.setModel(&model);
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.horizontalHeader()->setStretchLastSection(true);
        view.resize(610, 162);
        view.show();
    }
};

using Step = std::function<void(Grid&)>;
// What the walk does with its rows in the time it is measured for.
using WalkStep = std::function<void(const StampCombinations& rows, const std::vector<qint64>& values)>;

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// Ours and the plain walk in turn, each iteration a pair.
void paired(benchmark::State& state, const Step& ours, const WalkStep& walkStep = {})
{
    const std::vector<qint64> values = oneToThirtyCents();
    const qint64 postage = state.range(0);
    Grid grid;
    QCoreApplication::processEvents();
    bench::PairedTimes times;
    StampCombinations walked;
    for (auto _ : state) {
        grid.model.clear(StampLimit);
        QCoreApplication::processEvents();
        const double mine = millisecondsOf([&] {
            grid.model.setCombinations(StampCombinationRows(values, StampLimit, postage));
            ours(grid);
        });
        state.SetIterationTime(mine / 1e3);
        const double walk = millisecondsOf([&] {
            walked = plainWalk(values, StampLimit, postage);
            if (walkStep)
                walkStep(walked, values);
        });
        times.add(mine, walk);
    }
    const qint64 differs = firstDifferentRow(grid.model, walked, values);
    if (differs >= 0) {
        const std::string message = "row " + std::to_string(differs) + " differs from the plain walk's";
        state.SkipWithError(message.c_str());
    }
    state.counters["rows"] = double(walked.rowCount());
    state.counters["ours_ms"] = times.ours();
    state.counters["walk_ms"] = times.peer();
    state.counters["ratio"] = times.ratio();
    state.counters["load"] = times.load();
}

void BM_FirstPaint(benchmark::State& state)
{
    paired(state, [](Grid& grid) { grid.view.viewport()->repaint(); });
}

void BM_LastRow(benchmark::State& state)
{
    paired(state, [](Grid& grid) {
        grid.view.scrollToBottom();
        grid.view.viewport()->repaint();
    });
}

void BM_EveryRowText(benchmark::State& state)
{
    paired(
        state,
        [](Grid& grid) {
            qsizetype length = 0;
            for (int r = 0; r < grid.model.rowCount(); ++r)
                length += grid.model.rowText(r).size();
            benchmark::DoNotOptimize(length);
        },
        [](const StampCombinations& rows, const std::vector<qint64>& values) {
            qsizetype length = 0;
            for (std::size_t r = 0; r < rows.rowCount(); ++r)
                length += walkRowText(rows, r, values).size();
            benchmark::DoNotOptimize(length);
        });
}

} // namespace

BENCHMARK(BM_FirstPaint)->Arg(100)->Arg(105)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_LastRow)->Arg(100)->Arg(105)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_EveryRowText)->Arg(100)->Arg(105)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
