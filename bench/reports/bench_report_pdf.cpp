// The address list of 10,000 and of 100,000 generated contacts written as a PDF file by rolvek's
// report engine and, in the same run, by a ReportLab script that draws the same rows in the same
// layout, the two taking turns. Each writer runs as a process of its own, so that time, peak memory
// and file size are measured alike. Each size runs on two books: the benchmark's own, and one from an
// independent generator (independent_contacts.py) with names, streets and phone numbers of the
// lengths a real book holds. The time ratio is the median of the ratios of each pair of runs,
// printed with the load average.
//
//   cmake --build build --target bench_report_pdf && build/bench/bench_report_pdf
//   (ROLVEK_BENCH_OUT=<folder> keeps the databases and the PDF files there;
//    ROLVEK_BENCH_RUNS=<n> runs each writer n times per size, 5 by default)

#include "DatabaseMaker.h"
#include "PairedRuns.h"
#include "data/modOpenControlDB.h"
#include "platform/db/Connection.h"
#include "reports/ActiveReport.h"
#include "reports/ReportOutput.h"
#include "reports/modPrintReports.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace rolvek;

namespace {

constexpr int ContactCounts[] = {10000, 100000};

// The books the lists are drawn from: the benchmark's own generator, and the independent one.
const char* const Books[] = {"own", "independent"};

QString connectionString(const QString& db)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db;
}

void makeEmptyBook(const QString& db)
{
    mkdb::makeLocalDatabase(db, {}, {QString(ROLVEK_SOURCE_DIR) + "/tests/fixtures/reports/contacts.sql"},
                            {"rolvek", "1.00.0001"});
}

// Contacts of made-up names and places, each with a street and one to four numbers.
void generateContacts(const QString& db, int contactCount)
{
    makeEmptyBook(db);
    Connection c;
    c.Open(connectionString(db));
    QRandomGenerator random(20261215);
    const QStringList last{"Smith", "Jones", "Miller", "Davis", "Garcia", "Wilson", "Moore", "Taylor", "Clark"};
    const QStringList first{"Ann", "Bob", "Carla", "Dan", "Eve", "Frank", "Gina", "Hal", "Ida", "Joe"};
    const auto number = [&] { return QString("555-%1").arg(random.bounded(10000), 4, 10, QChar('0')); };
    const auto maybe = [&](int percent, const QString& value) {
        return random.bounded(100) < percent ? QVariant(value) : QVariant();
    };
    Transaction t(c);
    for (int i = 0; i < contactCount; ++i) {
        c.Execute("INSERT INTO Contacts (LastName, FirstName, Street, City, State, Zip, HomeAreaCode, HomePhone, "
                  "WorkAreaCode, WorkPhone, WorkExtension, PagerPhone, CarPhoneAreaCode, CarPhone, Codes) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {last[random.bounded(last.size())] + QString::number(i), first[random.bounded(first.size())],
                   QString("%1 Main Street").arg(random.bounded(1, 9999)), "Springfield", "IL",
                   QString::number(62700 + random.bounded(99)), "217", number(), maybe(60, "312"), maybe(60, number()),
                   maybe(30, QString::number(random.bounded(100, 999))), maybe(20, number()), maybe(50, "309"),
                   maybe(50, number()), random.bounded(1, 10)});
    }
    t.commit();
    c.Close();
}

// One writer's run: seconds, peak resident memory of its process and the file it wrote.
struct Run
{
    double seconds = 0;
    double peakMegabytes = 0;
    double fileKilobytes = 0;
};

Run runProcess(const std::vector<std::string>& args, const QString& pdf)
{
    QFile::remove(pdf);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss / 1024.0,
            QFileInfo(pdf).size() / 1024.0};
}

// The databases and PDF files, in a temporary folder, or in ROLVEK_BENCH_OUT to look at them.
struct Fixture
{
    QTemporaryDir temporary;
    QDir dir{qEnvironmentVariableIsEmpty("ROLVEK_BENCH_OUT") ? temporary.path()
                                                             : qEnvironmentVariable("ROLVEK_BENCH_OUT")};
    QString db(const std::string& book, int contacts) const
    {
        return dir.filePath(QString("contacts-%1-%2.mdb").arg(QString::fromStdString(book)).arg(contacts));
    }
    std::string self;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The figures of each writer, book and size over all its runs: highest peak, file size.
std::map<std::string, Run>& results()
{
    static std::map<std::string, Run> r;
    return r;
}

// The paired times of each book and size.
std::map<std::string, bench::PairedTimes>& pairedTimes()
{
    static std::map<std::string, bench::PairedTimes> t;
    return t;
}

std::string key(const std::string& book, int contacts)
{
    return book + "/" + std::to_string(contacts);
}

std::vector<std::string> writerArgs(const std::string& writer, const QString& db, const QString& pdf)
{
    if (writer == "rolvek")
        return {fixture().self, "--write-pdf", db.toStdString(), pdf.toStdString()};
    return {"/usr/bin/python3", REPORTLAB_SCRIPT, db.toStdString(), pdf.toStdString()};
}

// One run of one writer, added to its figures; the time the run took, 0 when the writer failed.
double runWriter(const std::string& writer, const std::string& book, int contacts)
{
    const QString pdf = fixture().dir.filePath(
        QString("%1-%2-%3.pdf").arg(QString::fromStdString(writer), QString::fromStdString(book)).arg(contacts));
    const Run run = runProcess(writerArgs(writer, fixture().db(book, contacts), pdf), pdf);
    if (run.seconds == 0)
        return 0;
    Run& total = results()[writer + "/" + key(book, contacts)];
    total.peakMegabytes = std::max(total.peakMegabytes, run.peakMegabytes);
    total.fileKilobytes = run.fileKilobytes;
    return run.seconds;
}

// Each iteration runs both writers, ours and ReportLab's in turn, so that the machine's load falls
// alike on both; the benchmark reports ours.
void BM_AddressListPdf(benchmark::State& state)
{
    const int contacts = int(state.range(0));
    const std::string book = Books[state.range(1)];
    bench::PairedTimes& times = pairedTimes()[key(book, contacts)];
    for (auto _ : state) {
        const double ours = runWriter("rolvek", book, contacts);
        const double theirs = runWriter("reportlab", book, contacts);
        if (ours == 0 || theirs == 0) {
            state.SkipWithError("a writer failed");
            return;
        }
        state.SetIterationTime(ours);
        times.add(ours, theirs);
    }
    const Run& ours = results()["rolvek/" + key(book, contacts)];
    const Run& theirs = results()["reportlab/" + key(book, contacts)];
    state.SetLabel(book + " book");
    state.counters["peak_MB"] = ours.peakMegabytes;
    state.counters["file_KB"] = ours.fileKilobytes;
    state.counters["reportlab_s"] = times.peer();
    state.counters["reportlab_peak_MB"] = theirs.peakMegabytes;
    state.counters["reportlab_file_KB"] = theirs.fileKilobytes;
    state.counters["ratio"] = times.ratio();
    state.counters["load"] = times.load();
}

// The book of the independent generator, in a database of the same tables.
bool generateIndependentContacts(const QString& db, int contactCount)
{
    makeEmptyBook(db);
    const std::string file = db.toStdString();
    const std::string count = std::to_string(contactCount);
    const Run filled = runProcess({"/usr/bin/python3", INDEPENDENT_BOOK_SCRIPT, file, count}, db + ".none");
    return filled.seconds > 0;
}

// The child: one address list into one PDF file.
int writePdf(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    settings().DataConnString = connectionString(QString::fromLocal8Bit(argv[2]));
    std::shared_ptr<ActiveReport> report = prepareReport(0, "Address List");
    if (!report->Run(false))
        return 1;
    exportReportPdf(*report, QString::fromLocal8Bit(argv[3]));
    std::printf("%d pages\n", report->pageCount());
    return 0;
}

int runsPerSize()
{
    const int runs = qEnvironmentVariableIntValue("ROLVEK_BENCH_RUNS");
    return runs > 0 ? runs : 5;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--write-pdf")
        return writePdf(argc, argv);
    QCoreApplication app(argc, argv);
    fixture().self = QCoreApplication::applicationFilePath().toStdString();
    for (int contacts : ContactCounts) {
        for (int book = 0; book < 2; ++book) {
            const QString db = fixture().db(Books[book], contacts);
            QFile::remove(db);
            if (book == 0)
                generateContacts(db, contacts);
            else if (!generateIndependentContacts(db, contacts))
                return 1;
            benchmark::RegisterBenchmark("BM_AddressListPdf", BM_AddressListPdf)
                ->Args({contacts, book})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(runsPerSize());
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n| book | contacts | rolvek | ReportLab | rolvek / ReportLab (time: median of paired ratios) | load "
                "|\n|---|---|---|---|---|---|\n");
    for (int contacts : ContactCounts) {
        for (const char* book : Books) {
            const bench::PairedTimes& times = pairedTimes()[key(book, contacts)];
            const Run ours = results()["rolvek/" + key(book, contacts)];
            const Run theirs = results()["reportlab/" + key(book, contacts)];
            if (times.pairs() == 0)
                continue;
            std::printf("| %s | %d | %.2f s, %.0f MiB, %.2f MB | %.2f s, %.0f MiB, %.2f MB | time %.2f, memory %.2f, "
                        "file %.2f | %.2f-%.2f |\n",
                        book, contacts, times.ours(), ours.peakMegabytes, ours.fileKilobytes * 1024 / 1e6, times.peer(),
                        theirs.peakMegabytes, theirs.fileKilobytes * 1024 / 1e6, times.ratio(),
                        ours.peakMegabytes / theirs.peakMegabytes, ours.fileKilobytes / theirs.fileKilobytes,
                        times.loadAtStart(), times.loadAtEnd());
        }
    }
    return 0;
}
