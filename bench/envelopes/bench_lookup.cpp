// The address lookup window of the addressing and label windows opened over the contact book
// (50,000 contacts unless given --contacts=N): from the call to its grid painted with the first rows,
// and the memory it takes while open; against the statements its list runs as it opens (its
// statement with the first part's LIMIT, and the count of all rows) stepped in the sqlite3 C API on
// the same file (with the same name order), the two in turn in every iteration; the ratio is the
// median of the pairs' ratios. It fails when the window lists another number of contacts than the
// count, or another first contact. Run offscreen:
//
//   cmake --build build-rel --target bench_lookup && build-rel/bench/bench_lookup

#include "MainWindowStandIn.h"
#include "SqliteLimit.h"
#include "data/SqlDialect.h"
#include "envelopes/AddressListModel.h"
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
// the growth of the resident memory while it is open goes to shownMiB, its entries to listed and
// the first entry's last name to first.
double openLookup(double& shownMiB, int& listed, QString& first)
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
        first = lookup->addressList()->lastName(1);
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
    const bench::OpeningStatements opening =
        bench::openingStatements(LookupSql, DataConn, CursorType::Static, LockType::ReadOnly);
    bench::PairedTimes times;
    std::vector<double> memory;
    bench::FirstPart theirs;
    int listed = 0;
    QString first;
    for (auto _ : state) {
        double shown = 0;
        const double ours = openLookup(shown, listed, first);
        memory.push_back(shown);
        state.SetIterationTime(ours / 1e3);
        QElapsedTimer t;
        t.start();
        theirs = limit.firstPart(opening);
        times.add(ours, t.nsecsElapsed() / 1e6);
    }
    state.counters["ours_ms"] = times.ours();
    state.counters["limit_ms"] = times.peer();
    state.counters["ratio"] = times.ratio();
    state.counters["load"] = times.load();
    // Memory freed by one opening is taken again by the next: the first shows the growth.
    state.counters["open_MiB"] = *std::max_element(memory.begin(), memory.end());
    state.counters["rows"] = theirs.count;
    state.counters["listed"] = listed;
    if (listed != theirs.count)
        state.SkipWithError("the lookup lists another number of contacts than its statement counts");
    else if (first.isEmpty() || first != theirs.firstRow.value("lastname"))
        state.SkipWithError("the lookup lists another first contact than its statement reads");
}

} // namespace

BENCHMARK(BM_LookupOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(argc, argv);
}
