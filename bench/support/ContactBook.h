#pragma once

// A contacts database of the installation filled with 50,000 generated contacts, shared by the
// benchmarks over the contacts. One contact in 100 (plus a few) is a "Smith"; every contact has a
// home, a work and a mobile number and a street; every third a company with its address.

#include "DatabaseMaker.h"
#include "PairedRuns.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/Pause.h"
#include "platform/db/Connection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace rolvek::bench {

constexpr int ContactCount = 50000;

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
        for (int i = 0; i < ContactCount; ++i) {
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

// Runs the registered benchmarks with the program's identity of a benchmark run; benchmarks of
// windows give QApplication.
template <class Application = QCoreApplication> int runBenchmarks(int argc, char** argv)
{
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
