// The phonebook's windows over the contact book (50,000 contacts unless given --contacts=N) as a
// user opens them (offscreen), each against its statement stepped through the sqlite3 C API on the
// same file, alternating in each iteration: the contact editor from its opening until it shows the
// first contact (against the browse statement's first row), and the dialer from its construction
// until it is shown with its list (against its statement stepped to the end). BM_EditorRest: the
// longest any event waits while the editor reads the rest of its list after its first paint, and
// the closing of the window, which frees the list, against the same rest read and the same rows
// freed on the user-interface thread, in turn; with the memory the list takes a contact and what
// stays taken once the window has closed. BM_EditorLongRun: the resident memory of a long run that
// opens the editor, reads its whole list and closes it, again and again. BM_FindAfterOpen: the
// longest event wait of a Find right after the editor opens, beside the Find's time.
//
//   cmake --build build-rel --target bench_phonewindows && build-rel/bench/bench_phonewindows

#include "EventWait.h"
#include "FindAfterOpen.h"
#include "MainWindowStandIn.h"
#include "SqliteLimit.h"
#include "WorkAside.h"
#include "data/SqlDialect.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "platform/windows/ProgramClose.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <cstdio>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace rolvek;

namespace {

const QString DialerSql =
    "SELECT LastName, FirstName, HomeAreaCode, HomePhone, WorkAreaCode, WorkPhone, WorkExtension, "
    "CarPhoneAreaCode, CarPhone FROM Contacts WHERE (HomePhone <> '' OR WorkPhone <> '' OR CarPhone <> '') AND " +
    ActiveContactsCondition + nameOrder();

const QString BrowseSql = "SELECT * FROM Contacts" + nameOrder();

void BM_OpenEditor(benchmark::State& state)
{
    bench::SqliteLimit limit;
    bench::openControlDatabase();
    const std::unique_ptr<QWidget> mainWindow = bench::mainWindowStandIn();
    QPointer<frmPersonal> editor;
    QString shown;
    std::vector<double> opened;
    bench::alternate(
        state,
        [&] {
            QElapsedTimer t;
            t.start();
            editor = frmPersonal::open(mainWindow.get());
            opened.push_back(t.nsecsElapsed() / 1e6);
            editor->grab(); // laid out and painted with the first contact
        },
        [&] { limit.run(BrowseSql, nullptr, true); },
        [&] {
            shown = editor->findChild<QLineEdit*>("txtLastName")->text();
            closeByProgram(editor);
            delete editor;
            sharedRecordsets().ContactsRecordset = Recordset();
        });
    state.counters["open_ms"] = bench::median(opened);
    state.SetLabel(shown.toStdString());
}

// Longer than the rest of the book takes to be read and to join the list, on a busy machine too
// (2.5 s for 50,000 contacts); movelast_ms, near nothing, shows that it had joined.
int restSpanMs()
{
    return std::max(1000, int(bench::contactCount() * 0.05));
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void BM_EditorRest(benchmark::State& state)
{
    bench::contactBook();
    bench::openControlDatabase();
    const std::unique_ptr<QWidget> mainWindow = bench::mainWindowStandIn();
    bench::PairedTimes waits, frees;
    std::vector<double> lastMoves, listBytes, heapBytes, keptMiB;
    int counted = 0;
    for (auto _ : state) {
        const double before = bench::residentMiB();
        const double heapBefore = bench::heapInUseBytes();
        QPointer<frmPersonal> editor = frmPersonal::open(mainWindow.get());
        editor->grab();
        // The editor's own read of the rest, started once it is up.
        const double ours = bench::longestEventWait(restSpanMs(), [] {});
        state.SetIterationTime(ours / 1e3);
        lastMoves.push_back(millisecondsOf([] { sharedRecordsets().ContactsRecordset.MoveLast(); })); // all there
        counted = sharedRecordsets().ContactsRecordset.RecordCount();
        listBytes.push_back((bench::residentMiB() - before) * 1024 * 1024 / counted);
        heapBytes.push_back((bench::heapInUseBytes() - heapBefore) / counted);
        closeByProgram(editor);
        // The window goes, and its list with it.
        const double oursFree = millisecondsOf([&] { delete editor; });
        QCoreApplication::processEvents();
        test::waitForWorkAside(); // the list freed beside this thread meanwhile
        keptMiB.push_back(bench::residentMiB() - before);

        // The same rest read on this thread, as one event, and the same rows freed here.
        Recordset list;
        list.Open(BrowseSql, DataConn);
        const double inlineWait = bench::longestEventWait(restSpanMs(), [&] { list.readRest(); });
        std::vector<QVariantList> rows;
        for (list.MoveFirst(); !list.atEOF(); list.MoveNext()) {
            QVariantList values;
            for (int f = 0; f < list.fieldCount(); ++f)
                values << list.field(f);
            rows.push_back(std::move(values));
        }
        list = Recordset();
        const double inlineFree = millisecondsOf([&] { rows = {}; });
        // The list freed beside this thread has gone before the next opening is timed.
        test::waitForWorkAside();
        // The rows freed here leave hundreds of megabytes free at the top of the heap, which the
        // program's own frees beside its thread give back; left there, the next opening's first
        // small free on this thread would pay for giving them back inside its timing.
        malloc_trim(0);
        waits.add(ours, inlineWait);
        frees.add(oursFree, inlineFree);
    }
    if (counted != bench::contactCount())
        state.SkipWithError("the editor's list does not count every contact");
    state.counters["wait_ms"] = waits.ours();
    state.counters["inline_wait_ms"] = waits.peer();
    state.counters["wait_ratio"] = waits.ratio();
    state.counters["free_ms"] = frees.ours();
    state.counters["inline_free_ms"] = frees.peer();
    state.counters["free_ratio"] = frees.ratio();
    state.counters["movelast_ms"] = bench::median(lastMoves);
    // The growth of the resident memory with the whole list read, a contact, and what is left of it
    // once the window has closed (the first iteration's, before the allocator reuses its memory).
    state.counters["list_bytes_per_contact"] = listBytes.empty() ? 0 : listBytes.front();
    // The heap the list holds a contact, whatever pages the allocator had touched before.
    state.counters["list_heap_bytes_per_contact"] = bench::median(heapBytes);
    state.counters["kept_after_close_MiB"] = keptMiB.empty() ? 0 : keptMiB.front();
    state.counters["load"] = std::max(waits.load(), frees.load());
}

// The program's long run: the editor opened, its whole list read and the window closed, again and
// again; the resident memory once each window has gone, against the memory before the first
// opening, and the highest with a list open.
void BM_EditorLongRun(benchmark::State& state)
{
    bench::contactBook();
    bench::openControlDatabase();
    const std::unique_ptr<QWidget> mainWindow = bench::mainWindowStandIn();
    const double before = bench::residentMiB();
    std::vector<double> kept;
    double peak = 0;
    for (auto _ : state) {
        const double cycle = millisecondsOf([&] {
            QPointer<frmPersonal> editor = frmPersonal::open(mainWindow.get());
            editor->grab();
            sharedRecordsets().ContactsRecordset.MoveLast(); // the whole list
            peak = std::max(peak, bench::residentMiB() - before);
            closeByProgram(editor);
            delete editor;
            QCoreApplication::processEvents();
            test::waitForWorkAside();
        });
        kept.push_back(bench::residentMiB() - before);
        state.SetIterationTime(cycle / 1e3);
    }
    state.counters["open_peak_MiB"] = peak;
    state.counters["kept_first_MiB"] = kept.front();
    state.counters["kept_last_MiB"] = kept.back();
    state.counters["kept_max_MiB"] = *std::max_element(kept.begin(), kept.end());
}

// A Find right after the editor opens, while the rest of its list is still read beside it: the
// longest any event waits while the rest joins and the Find runs, beside the Find's whole time.
void BM_FindAfterOpen(benchmark::State& state)
{
    bench::contactBook();
    bench::openControlDatabase();
    const std::unique_ptr<QWidget> mainWindow = bench::mainWindowStandIn();
    bench::FindAfterOpen findAfterOpen;
    for (auto _ : state) {
        findAfterOpen.run(state, mainWindow.get());
        test::waitForWorkAside();
        malloc_trim(0);
    }
    findAfterOpen.report(state, "local file");
    state.counters["load"] = bench::loadAverage();
}

void BM_OpenDialer(benchmark::State& state)
{
    bench::SqliteLimit limit;
    std::unique_ptr<frmDial> window;
    int listed = 0;
    bench::alternate(
        state,
        [&] {
            window = std::make_unique<frmDial>();
            window->show();
            QCoreApplication::processEvents(); // laid out and painted
        },
        [&] { limit.run(DialerSql); },
        [&] {
            listed = window->findChild<QTableView*>("Grid1")->model()->rowCount();
            window.reset();
        });
    state.counters["rows"] = listed;
}

} // namespace

BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_EditorRest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_EditorLongRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_FindAfterOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_OpenDialer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(argc, argv);
}
