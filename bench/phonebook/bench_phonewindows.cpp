// The phonebook's windows over 50,000 contacts as a user opens them (offscreen), each against its
// statement stepped through the sqlite3 C API on the same file, alternating in each iteration: the
// contact editor from its opening until it shows the first contact (against the browse statement's
// first row; the reading of the rest after it is shown is rest_ms, the freeing of the list a
// reopening does first free_ms), and the dialer from its construction until it is
// shown with its list (against its statement stepped to the end).
//
//   cmake --build build-rel --target bench_phonewindows && build-rel/bench/bench_phonewindows

#include "MainWindowStandIn.h"
#include "SqliteLimit.h"
#include "data/SqlDialect.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "platform/ProgramClose.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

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
    std::vector<double> opened, rest, freed;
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
            // The rest of the list, read once the window is up.
            QElapsedTimer t;
            t.start();
            QCoreApplication::processEvents();
            rest.push_back(t.nsecsElapsed() / 1e6);
            closeByProgram(editor);
            delete editor;
            // The list stays in the global after the window; a reopening frees it first.
            t.restart();
            ContactsRecordset = Recordset();
            freed.push_back(t.nsecsElapsed() / 1e6);
        });
    state.counters["open_ms"] = bench::median(opened);
    state.counters["rest_ms"] = bench::median(rest);
    state.counters["free_ms"] = bench::median(freed);
    state.SetLabel(shown.toStdString());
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
BENCHMARK(BM_OpenDialer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(argc, argv);
}
