// The address lookup window of the addressing and label windows opened over the contact book
// (50,000 contacts unless given --contacts=N): from the call to its grid painted with the first rows,
// and the memory it takes while open; against the lookup's statement stepped to its last row in the
// sqlite3 C API on the same file (with the same name order), the two in turn in every iteration; the
// ratio is the median of the pairs' ratios. Run offscreen:
//
//   cmake --build build-rel --target bench_lookup && build-rel/bench/bench_lookup

#include "MainWindowStandIn.h"
#include "SqliteLimit.h"
#include "data/SqlDialect.h"
#include "envelopes/frmLookup.h"
#include "framework/modFormControls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace rolvek;

namespace {

// The lookup's statement, as the window opens it.
const QString LookupSql = "SELECT * FROM Contacts WHERE (Street IS NOT NULL OR CompanyAddr1 IS NOT NULL) AND " +
                          ActiveContactsCondition + nameOrder();

// Opens the lookup and stops the clock once the grid has painted its first rows;
// the growth of the resident memory while it is open goes to shownMiB, its entries to listed.
double openLookup(double& shownMiB, int& listed)
{
    const double before = bench::residentMiB();
    QElapsedTimer t;
    double ms = 0;
    // The window's load lets events through while it reads: the clock stops once it is shown.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmLookup* lookup = formSlot<frmLookup>();
        if (!lookup || !lookup->isVisible())
            return;
        poll.stop();
        lookup->grab(); // paints what the grid shows
        ms = t.nsecsElapsed() / 1e6;
        shownMiB = bench::residentMiB() - before;
        listed = lookup->AddressCount;
        lookup->ReturnToMainMenu();
    });
    poll.start(0);
    t.start();
    frmLookup::showModal();
    QApplication::processEvents(); // the unloaded window goes
    return ms;
}

void BM_LookupOpen(benchmark::State& state)
{
    bench::SqliteLimit limit;
    bench::openControlDatabase();
    const std::unique_ptr<QWidget> mainWindow = bench::mainWindowStandIn();
    bench::PairedTimes times;
    std::vector<double> memory;
    int rows = 0;
    int listed = 0;
    for (auto _ : state) {
        double shown = 0;
        const double ours = openLookup(shown, listed);
        memory.push_back(shown);
        state.SetIterationTime(ours / 1e3);
        QElapsedTimer t;
        t.start();
        rows = limit.run(LookupSql);
        times.add(ours, t.nsecsElapsed() / 1e6);
    }
    state.counters["ours_ms"] = times.ours();
    state.counters["limit_ms"] = times.peer();
    state.counters["ratio"] = times.ratio();
    state.counters["load"] = times.load();
    // Memory freed by one opening is taken again by the next: the first shows the growth.
    state.counters["open_MiB"] = *std::max_element(memory.begin(), memory.end());
    state.counters["rows"] = rows;
    state.counters["listed"] = listed;
}

} // namespace

BENCHMARK(BM_LookupOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(argc, argv);
}
