// The address lookup window of the addressing and label windows opened over 50,000 generated
// contacts: from the call to its grid painted with the first rows, and the memory it takes while
// open; against the lookup's statement stepped to its last row in the sqlite3 C API on the same
// file, alternating in every iteration. Run offscreen:
//
//   cmake --build build --target bench_lookup && QT_QPA_PLATFORM=offscreen build/bench/bench_lookup

#include "DatabaseMaker.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenDatabases.h"
#include "envelopes/frmLookup.h"
#include "framework/modFormControls.h"
#include "platform/Pause.h"
#include "platform/db/Connection.h"
#include "platform/db/JetSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace rolvek;

namespace {

constexpr int ContactCount = 50000;

// The lookup's statement, as the window opens it.
const QString LookupSql = "SELECT * FROM Contacts WHERE (Street IS NOT NULL OR CompanyAddr1 IS NOT NULL) "
                          "AND (IsInactive = 0 OR IsInactive IS NULL) ORDER BY LastName, FirstName";

struct Book
{
    QTemporaryDir dir;
    QString file;
};

// A contacts database of the installation with the generated contacts, open as DataConn.
Book& book()
{
    static Book b = [] {
        Book made;
        made.file = made.dir.filePath("RolvekDB.mdb");
        QStringList scripts;
        const QDir sql(QString(ROLVEK_SOURCE_DIR) + "/install/sql/contacts");
        for (const QString& name : sql.entryList({"*.sql"}, QDir::Files, QDir::Name))
            scripts << sql.filePath(name);
        mkdb::makeLocalDatabase(made.file, {}, scripts, {"rolvek", "1.00.0001"});
        DataConn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + made.file);
        const QStringList surnames{"Adams", "Baker", "Clark", "Davis", "Evans", "Ölund", "García", "de la Cruz"};
        Transaction t(DataConn);
        for (int i = 0; i < ContactCount; ++i) {
            const QString last = i % 103 == 0 ? QString("Smith") : surnames[i % surnames.size()] + QString::number(i);
            DataConn.Execute("INSERT INTO Contacts (LastName, FirstName, Salutation, Street, City, State, Zip, "
                             "CompanyName, CompanyAddr1, CompanyCity, CompanyState, CompanyZip, HomeAreaCode, "
                             "HomePhone, IsInactive) VALUES (?, ?, 'Mr.', ?, 'Springfield', 'IL', '627011234', "
                             "?, ?, 'Chicago', 'IL', '60601', '217', '555-0100', 0)",
                             {last, QString("First%1").arg(i), QString("%1 Main Street").arg(i),
                              i % 3 == 0 ? QVariant(QString("Firm %1").arg(i)) : QVariant(),
                              i % 3 == 0 ? QVariant(QString("%1 Lake Shore Drive").arg(i)) : QVariant()});
        }
        t.commit();
        return made;
    }();
    return b;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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
// the growth of the resident memory while it is open goes to shownMiB.
double openLookup(double& shownMiB)
{
    const double before = residentMiB();
    QElapsedTimer t;
    double ms = 0;
    QTimer::singleShot(0, [&] {
        frmLookup* lookup = formSlot<frmLookup>();
        lookup->grab(); // paints what the grid shows
        ms = t.nsecsElapsed() / 1e6;
        shownMiB = residentMiB() - before;
        lookup->ReturnToMainMenu();
    });
    t.start();
    frmLookup::showModal();
    QApplication::processEvents(); // the unloaded window goes
    return ms;
}

// The statement stepped to its last row, every column read.
double stepStatement()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(book().file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = jetToSqlite(LookupSql).toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            sqlite3_column_text(st, i);
        ++rows;
    }
    sqlite3_finalize(st);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    benchmark::DoNotOptimize(rows);
    return ms;
}

void BM_LookupOpen(benchmark::State& state)
{
    book();
    std::vector<double> ours, limit, memory;
    for (auto _ : state) {
        double shown = 0;
        ours.push_back(openLookup(shown));
        memory.push_back(shown);
        state.SetIterationTime(ours.back() / 1e3);
        limit.push_back(stepStatement());
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["sqlite3_ms"] = median(limit);
    state.counters["ratio"] = median(ours) / median(limit);
    state.counters["open_MiB"] = median(memory);
}

} // namespace

BENCHMARK(BM_LookupOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    AppFolder = QDir::tempPath() + "/";
    ExeName = "rolvek-bench";
    setPausesEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connection goes before the application object does.
    DataConn.Close();
    DataConn = Connection();
    return 0;
}
