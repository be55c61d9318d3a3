#pragma once

// A contacts database of the installation filled with generated contacts (50,000 unless the run
// is given --contacts=N or ROLVEK_BENCH_CONTACTS=N), shared by the benchmarks over the contacts. One
// contact in 103 is a "Smith"; every contact has a home, a work and a mobile number and a street;
// every third a company with its address.

#include "DatabaseMaker.h"
#include "PairedRuns.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/system/Pause.h"
#include "platform/db/Connection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace rolvek::bench {

constexpr int DefaultContactCount = 50000;

// The number of contacts in the book, set once by runBenchmarks from the run's argument or
// variable.
inline int& contactCountSetting()
{
    static int count = DefaultContactCount;
    return count;
}

inline int contactCount()
{
    return contactCountSetting();
}

struct ContactBook
{
    QTemporaryDir dir;
    QString file;
};

// Made once and opened as DataConn.
// A number written in letters ("b", "c", … "ba"), so that the names are all letters, as real names are.
inline QString lettersFor(int n)
{
    QString letters;
    do {
        letters.prepend(QChar(u'a' + n % 26));
        n /= 26;
    } while (n > 0);
    return letters;
}

inline ContactBook& contactBook()
{
    static ContactBook b = [] {
        ContactBook made;
        made.file = made.dir.filePath("RolvekDB.mdb");
        QStringList scripts;
        const QDir sql(QString(ROLVEK_SOURCE_DIR) + "/install/sql/contacts");
        for (const QString& name : sql.entryList({"*.sql"}, QDir::Files, QDir::Name))
            scripts << sql.filePath(name);
        mkdb::makeLocalDatabase(made.file, {}, scripts, {"rolvek", "1.00.0001"});
        DataConn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + made.file);
        const QStringList surnames{"Adams", "Baker", "Clark", "Davis", "Evans", "Ölund", "García", "de la Cruz"};
        Transaction t(DataConn);
        const int count = contactCount();
        for (int i = 0; i < count; ++i) {
            const QString n = QString("%1").arg(i % 10000, 4, 10, QChar('0'));
            const QString last = i % 103 == 0 ? QString("Smith") : surnames[i % surnames.size()] + lettersFor(i);
            const bool company = i % 3 == 0;
            DataConn.Execute(
                "INSERT INTO Contacts (LastName, FirstName, Salutation, Street, City, State, Zip, "
                "CompanyName, CompanyAddr1, CompanyCity, CompanyState, CompanyZip, HomeAreaCode, "
                "HomePhone, WorkAreaCode, WorkPhone, CarPhoneAreaCode, CarPhone, IsInactive) "
                "VALUES (?, ?, 'Mr.', ?, 'Springfield', 'IL', '62701', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                {last, "First" + lettersFor(i), QString("%1 Main Street").arg(i),
                 company ? QVariant(QString("Firm %1").arg(i)) : QVariant(),
                 company ? QVariant(QString("%1 Lake Shore Drive").arg(i)) : QVariant(),
                 company ? QVariant("Chicago") : QVariant(), company ? QVariant("IL") : QVariant(),
                 company ? QVariant("60601") : QVariant(), "217", "555-" + n, "312", "556-" + n, "773", "557-" + n});
        }
        t.commit();
        return made;
    }();
    return b;
}

// The installation's control database beside the contacts, opened as ControlDb, for the windows
// that read their field rules.
inline void openControlDatabase()
{
    static const QString file = [] {
        const QString made = contactBook().dir.filePath("rolvek.CFG");
        QStringList scripts;
        const QDir sql(QString(ROLVEK_SOURCE_DIR) + "/install/sql/control");
        for (const QString& name : sql.entryList({"*.sql"}, QDir::Files, QDir::Name))
            scripts << sql.filePath(name);
        mkdb::makeLocalDatabase(made, {}, scripts, {"rolvek", "1.00.0001"});
        return made;
    }();
    if (!ControlDb.isOpen())
        ControlDb.OpenLocal(file, {});
}

// The resident memory of the process in MiB.
inline double residentMiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

// The bytes the program's heap hands out now, in every thread's arena: unlike the resident memory,
// it does not depend on what pages the allocator had touched before.
inline double heapInUseBytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd);
}

inline double median(std::vector<double> v)
{
    return medianOf(std::move(v));
}

// Ours and the limit in turn in every iteration, each timed alone; a check after each, untimed.
// The counters give both medians, the median of the pairs' ratios and the load average.
template <class Ours, class Limit, class AfterOurs = void (*)(), class AfterLimit = void (*)()>
void alternate(
    benchmark::State& state, Ours ours, Limit limit, AfterOurs afterOurs = [] {}, AfterLimit afterLimit = [] {})
{
    contactBook();
    PairedTimes times;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ours();
        const double a = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(a / 1e3);
        afterOurs();
        t.restart();
        limit();
        times.add(a, t.nsecsElapsed() / 1e6);
        afterLimit();
    }
    state.counters["ours_ms"] = times.ours();
    state.counters["limit_ms"] = times.peer();
    state.counters["ratio"] = times.ratio();
    state.counters["load"] = times.load();
}

// The book's size from --contacts=N (taken out of the arguments) or ROLVEK_BENCH_CONTACTS.
inline void takeContactCount(int& argc, char** argv)
{
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("ROLVEK_BENCH_CONTACTS", &ok);
    if (ok && fromEnvironment > 0)
        contactCountSetting() = fromEnvironment;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--contacts=")) {
            const int n = arg.mid(11).toInt(&ok);
            if (ok && n > 0)
                contactCountSetting() = n;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
}

// Runs the registered benchmarks with the program's identity of a benchmark run; benchmarks of
// windows give QApplication. The book's size is printed first.
template <class Application = QCoreApplication> int runBenchmarks(int argc, char** argv)
{
    takeContactCount(argc, argv);
    std::printf("contact book: %d contacts\n", contactCount());
    std::fflush(stdout);
    Application app(argc, argv);
    program().AppFolder = QDir::tempPath() + "/";
    program().ExeName = "rolvek-bench";
    setPausesEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connections go before the application object does.
    DataConn.Close();
    DataConn = Connection();
    ControlDb.Close();
    ControlDb = Connection();
    return 0;
}

} // namespace rolvek::bench
