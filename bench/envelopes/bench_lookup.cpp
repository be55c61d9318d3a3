// The address lookup window of the addressing and label windows opened over the 50,000 contacts
// of the contact book: from the call to its grid painted with the first rows, and the memory it
// takes while open; against the lookup's statement stepped to its last row in the sqlite3 C API on
// the same file (with the same name order), alternating in every iteration. Run offscreen:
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
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace rolvek;

namespace {

// The lookup's statement, as the window opens it.
const QString LookupSql = "SELECT * FROM Contacts WHERE (Street IS NOT NULL OR CompanyAddr1 IS NOT NULL) AND " +
                          ActiveContactsCondition + nameOrder();

// The resident memory of the process in MiB.
double residentMiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

// Opens the lookup and stops the clock once the grid has painted its first rows;
// the growth of the resident memory while it is open goes to shownMiB, its entries to listed.
double openLookup(double& shownMiB, int& listed)
{
    const double before = residentMiB();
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
        shownMiB = residentMiB() - before;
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
    std::vector<double> ours, sqlite, memory;
    int rows = 0;
    int listed = 0;
    for (auto _ : state) {
        double shown = 0;
        ours.push_back(openLookup(shown, listed));
        memory.push_back(shown);
        state.SetIterationTime(ours.back() / 1e3);
        QElapsedTimer t;
        t.start();
        rows = limit.run(LookupSql);
        sqlite.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["ours_ms"] = bench::median(ours);
    state.counters["limit_ms"] = bench::median(sqlite);
    state.counters["ratio"] = bench::median(ours) / bench::median(sqlite);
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
