// Prints the same addresses as sheets of ten labels twice, in separate processes timed in the same run:
// through rolvek's sheet printing into a PDF, and through glabels-3-batch merging them from a CSV file
// onto an equal 2 x 5 template, the two taking turns. Reports wall time, peak memory and file size of
// each; the time ratio is the median of the ratios of each pair of runs, printed with the load. The
// two print the same texts (the ZIP in the last address line and as bars): each page's words, read
// back with pdftotext, must be the same in both files, else the run fails.

#include "PairedRuns.h"
#include "PdfText.h"
#include "envelopes/FontSpec.h"
#include "labels/LabelSheet.h"
#include "labels/LabelZip.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/print/Printer.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. run() hands it on, so the children see the same
// environment, QT_QPA_PLATFORM included.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace rolvek;

// Sets the page breaks and the sheet count in the report. It has to agree with the ten-up stock
// and the 2 x 5 template, or the pages no longer match.
constexpr int LabelsPerSheet = 10;

struct Address
{
    std::string name, street, city, zip;
};

// Addresses of both kinds of ZIP, the same for every run.
std::vector<Address> addresses(int count)
{
    // Each city holds a comma, which is why writeCsv() puts that column in quotes.
    static const char* cities[] = {"Springfield, IL", "Boston, MA", "Chicago, IL", "Erie, PA", "Austin, TX"};
    std::vector<Address> out;
    for (int i = 0; i < count; ++i) {
        char zip[16];
        // Even entries get five digits, odd ones ZIP+4: i = 0 gives "10000", i = 1 gives 10000 +
        // 104729 % 89999 = 24730 and 31, so "24730-0031".
        if (i % 2 == 0)
            std::snprintf(zip, sizeof zip, "%05d", 10000 + (i * 7919) % 89999);
        else
            std::snprintf(zip, sizeof zip, "%05d-%04d", 10000 + (i * 104729) % 89999, (i * 31) % 10000);
        out.push_back(
            {"Addressee " + std::to_string(i + 1), std::to_string(100 + i) + " Main Street", cities[i % 5], zip});
    }
    return out;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The child that prints through rolvek: the installed ten-up stock, every sheet a page of one PDF.
int printSheets(const char* pdf, int count)
{
    // Must be set before the QApplication is built, which picks its platform then. A platform the
    // caller has chosen is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    int argc = 1;
    char name[] = "bench_labels";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    MsgBoxScript::enable();
    LabelStock stock;
    stock.Name = "Address Labels 4 x 2 in, 10 per Sheet";
    stock.RAddrRow = 6;
    stock.RAddrCol = 3;
    stock.AddrRow = 14;
    stock.AddrCol = 10;
    stock.BarCodeRow = 23;
    stock.BarCodeCol = 10;
    LabelContent label;
    label.returnLines = {QString(), "Rolvek Sender", "1 Return Way", "Springfield, IL  62704", QString()};
    label.fonts = {FontSpec{"Arial", 10}, FontSpec{"Arial", 10}};
    Printer& p = printer();
    p.setTarget(PrinterTarget::pdf(QString::fromLocal8Bit(pdf), QPageSize(QPageSize::Letter), 1200));
    p.setScaleMode(vbTwips);
    const std::vector<Address> list = addresses(count);
    for (size_t i = 0; i < list.size(); ++i) {
        // Places run downwards: i = 0 is place 10, i = 9 is place 1, and i = 10 is place 10 again.
        // Place 10 therefore marks the first label of a sheet, and starts a new page except for
        // the very first label.
        const int place = LabelsPerSheet - int(i % LabelsPerSheet);
        if (i > 0 && place == LabelsPerSheet)
            p.NewPage();
        const Address& a = list[i];
        label.entry = {QString(), q(a.name), q(a.street), q(a.city + "  " + a.zip), QString(), QString()};
        // The bar code is worked out from the entry, so the entry has to be filled first.
        label.code = rtnZipBarCode(label.entry, &stock);
        PrintLabel(stock, place, label);
    }
    p.EndDoc();
    // A message shown while printing makes the exit code 3, which run() in the parent reports as a
    // failed run.
    return MsgBoxScript::shown().isEmpty() ? 0 : 3;
}

// One child process's run. It keeps ok = false and zero figures when the child could not be
// started or waited for.
struct Measure
{
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs a program with its arguments, its output to /dev/null; wall time and the child's peak memory.
Measure run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which outlive the spawn; the list has to end in
    // a null pointer.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    Measure m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // Searches PATH, so glabels-3-batch can be given by its bare name. Failure comes back as the
    // return value, not through errno.
    const int spawned = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (spawned != 0)
        return m;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where getrusage(RUSAGE_CHILDREN) would give the
    // highest peak of all children so far. The time taken below covers the child's start and exit
    // too.
    if (wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKb = usage.ru_maxrss;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// The page count as text for the report only; "?" when pdfinfo is absent or prints no such line.
std::string pageCount(const fs::path& pdf)
{
    const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null | sed -n 's/^Pages: *//p'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "?";
    char buffer[64] = {};
    const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    pclose(pipe);
    std::string pages = read ? buffer : "?";
    pages.erase(std::remove(pages.begin(), pages.end(), '\n'), pages.end());
    return pages.empty() ? "?" : pages;
}

// All runs of one program. Each run writes to the same pdf path, so the file size and the texts
// compared come from the last one.
struct Result
{
    std::vector<Measure> runs;
    fs::path pdf;

    // Combines the runs rather than picking one: 1.2 s with 90 MB and 1.0 s with 95 MB give 1.0 s
    // and 95 MB. One failed run, or no run at all, makes ok false.
    Measure best() const
    {
        Measure b;
        b.seconds = 1e9;
        for (const Measure& m : runs) {
            b.seconds = std::min(b.seconds, m.seconds);
            b.peakKb = std::max(b.peakKb, m.peakKb);
        }
        b.ok = !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const Measure& m) { return m.ok; });
        return b;
    }
    double median() const
    {
        std::vector<double> s;
        for (const Measure& m : runs)
            s.push_back(m.seconds);
        std::sort(s.begin(), s.end());
        // With an even number of runs this is the upper of the two middle values: the third
        // smallest of four.
        return s.empty() ? 0 : s[s.size() / 2];
    }
};

// Takes its rows from the same addresses(count) as printSheets(), so both programs print the same
// labels.
void writeCsv(const fs::path& file, int count)
{
    std::ofstream out(file);
    out << "Name,Street,City,Zip\n";
    for (const Address& a : addresses(count))
        out << a.name << ',' << a.street << ",\"" << a.city << "\"," << a.zip << '\n';
}

void report(const char* what, const Result& r)
{
    const Measure b = r.best();
    const double mb = fs::exists(r.pdf) ? double(fs::file_size(r.pdf)) / 1e6 : 0;
    std::printf("%-22s %s  best %7.3f s  median %7.3f s  peak %7.1f MB  file %6.2f MB  pages %s\n", what,
                b.ok ? "ok    " : "FAILED", b.seconds, r.median(), b.peakKb / 1024.0, mb, pageCount(r.pdf).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // The benchmark starts itself with these arguments as the measured child, so this is checked
    // before any option is read or folder made.
    if (argc == 4 && std::strcmp(argv[1], "--print-sheets") == 0)
        return printSheets(argv[2], std::atoi(argv[3]));

    int count = 1000;
    int runs = 5;
    std::string glabelsTemplate = ROLVEK_GLABELS_TEMPLATE;
    // Options come in pairs: a last one without its value is ignored, and an unknown one is
    // skipped with its value. Text that is no number counts as 0 and is raised to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--labels") == 0)
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--template") == 0)
            glabelsTemplate = argv[i + 1];
    }
    // The process id keeps benchmarks running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("bench_labels." + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path csv = dir / "labels1k.csv";
    writeCsv(csv, count);
    // The running binary's full path on Linux, whatever name or folder it was started from.
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    Result ours{{}, dir / "rolvek.pdf"};
    Result glabels{{}, dir / "glabels.pdf"};
    // Without the template or a working glabels-3-batch, only rolvek is timed, and its runs alone
    // decide the exit code.
    const bool haveGlabels = fs::exists(glabelsTemplate) && run({"glabels-3-batch", "--help"}).ok;
    // Alternate the two, so that neither gets a warmer machine.
    rolvek::bench::PairedTimes times;
    for (int i = 0; i < runs; ++i) {
        ours.runs.push_back(run({self, "--print-sheets", ours.pdf.string(), std::to_string(count)}));
        if (!haveGlabels)
            continue;
        glabels.runs.push_back(
            run({"glabels-3-batch", "-i", csv.string(), "-o", glabels.pdf.string(), glabelsTemplate}));
        times.add(ours.runs.back().seconds, glabels.runs.back().seconds);
    }

    // Adding 9 rounds up to whole sheets: 1000 labels make 100 sheets, 1001 make 101.
    std::printf("%d labels (%d sheets of %d), %d runs each\n", count, (count + 9) / LabelsPerSheet, LabelsPerSheet,
                runs);
    report("rolvek sheet printing", ours);
    if (!haveGlabels) {
        std::printf("glabels-3-batch or %s not found: no comparison\n", glabelsTemplate.c_str());
        fs::remove_all(dir);
        return ours.best().ok ? 0 : 1;
    }
    report("glabels-3-batch", glabels);
    const Measure a = ours.best();
    const Measure b = glabels.best();
    const double sizeA = double(fs::file_size(ours.pdf));
    const double sizeB = fs::exists(glabels.pdf) ? double(fs::file_size(glabels.pdf)) : 0;
    times.print("wall time", "glabels", "s");
    // The line reads glabels over rolvek, so the paired ratio is inverted: 0.25 prints as 4.00x.
    // Above 1 means glabels needs more.
    std::printf("glabels / rolvek: wall time %.2fx (median of the paired ratios), peak memory %.2fx, file size %.2fx\n",
                times.ratio() > 0 ? 1 / times.ratio() : 0, double(b.peakKb) / double(a.peakKb), sizeB / sizeA);
    // The pages are compared only when every run succeeded, and before the folder is removed. A
    // failed run therefore also prints DIFFER and returns 1.
    const bool same = a.ok && b.ok && rolvek::bench::samePageTexts(ours.pdf.string(), glabels.pdf.string());
    std::printf("texts of every page: %s\n", same ? "the same" : "DIFFER");
    fs::remove_all(dir);
    return same ? 0 : 1;
}
