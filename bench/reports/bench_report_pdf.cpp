// The three lists of 10,000 and of 100,000 generated contacts written as a PDF file by rolvek's
// report engine and, in the same run, by the limit: a small program that runs the same statement on
// the same file with the same ICU name order through the sqlite3 C API and writes the same pages'
// texts through zlib, and nothing else. The address list is also drawn by a ReportLab script in the
// same layout. The writers take turns; each runs as a process of its own, so that time, peak memory
// and file size are measured alike. Each size runs on two books: the benchmark's own, and one from an
// independent generator (independent_contacts.py) with names, streets and phone numbers of the
// lengths a real book holds. Each time ratio is the median of the ratios of each pair of runs,
// printed with the load average.
//
//   cmake --build build --target bench_report_pdf && build/bench/bench_report_pdf [--contacts=N[,N...]]
//   (--contacts, or ROLVEK_BENCH_CONTACTS=N[,N...], sets the book sizes, 10000,100000 by default;
//    ROLVEK_BENCH_OUT=<folder> keeps the databases and the PDF files there;
//    ROLVEK_BENCH_RUNS=<n> runs each writer n times per size, 5 by default)

#include "DatabaseMaker.h"
#include "PairedRuns.h"
#include "PdfText.h"
#include "data/modOpenControlDB.h"
#include "platform/windows/DesignedLook.h"
#include "platform/db/Connection.h"
#include "platform/db/JetSql.h"
#include "platform/db/NameCollation.h"
#include "reports/ActiveReport.h"
#include "reports/ReportOutput.h"
#include "reports/modPrintReports.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zlib.h>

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

// The book sizes: --contacts=N[,N...] or ROLVEK_BENCH_CONTACTS, else 10,000 and 100,000.
std::vector<int>& contactCounts()
{
    static std::vector<int> counts{10000, 100000};
    return counts;
}

bool setContactCounts(const QString& list)
{
    std::vector<int> counts;
    for (const QString& item : list.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok || n <= 0)
            return false;
        counts.push_back(n);
    }
    if (counts.empty())
        return false;
    contactCounts() = counts;
    return true;
}

// The lists, by report number, and their layouts' heights in twips (report header, page header,
// detail, page footer) on a Letter page with the margins the program sets (360 top, 720 bottom).
struct ListLayout
{
    const char* name;
    double pageHeader, detail, pageFooter;
};
constexpr ListLayout Lists[] = {
    {"Address List", 345, 1095, 600}, {"Phone List", 705, 270, 600}, {"Christmas List", 705, 360, 1290}};
constexpr double ReportHeaderHeight = 810, TopMargin = 360, BottomMargin = 720, LetterHeight = 15840;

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

std::string key(int list, const std::string& book, int contacts)
{
    return std::to_string(list) + "/" + book + "/" + std::to_string(contacts);
}

std::vector<std::string> writerArgs(const std::string& writer, int list, const QString& db, const QString& pdf)
{
    if (writer == "rolvek")
        return {fixture().self, "--write-pdf", std::to_string(list), db.toStdString(), pdf.toStdString()};
    if (writer == "limit")
        return {fixture().self, "--write-limit", std::to_string(list), db.toStdString(), pdf.toStdString()};
    return {"/usr/bin/python3", REPORTLAB_SCRIPT, db.toStdString(), pdf.toStdString()};
}

// The file a writer writes for a list, book and size.
QString pdfOf(const std::string& writer, int list, const std::string& book, int contacts)
{
    return fixture().dir.filePath(QString("%1-%2-%3-%4.pdf")
                                      .arg(QString::fromStdString(writer))
                                      .arg(list)
                                      .arg(QString::fromStdString(book))
                                      .arg(contacts));
}

// One run of one writer, added to its figures; the time the run took, 0 when the writer failed.
double runWriter(const std::string& writer, int list, const std::string& book, int contacts)
{
    const QString pdf = pdfOf(writer, list, book, contacts);
    const Run run = runProcess(writerArgs(writer, list, fixture().db(book, contacts), pdf), pdf);
    if (run.seconds == 0)
        return 0;
    Run& total = results()[writer + "/" + key(list, book, contacts)];
    total.peakMegabytes = std::max(total.peakMegabytes, run.peakMegabytes);
    total.fileKilobytes = run.fileKilobytes;
    return run.seconds;
}

// The paired times against the limit of each list, book and size.
std::map<std::string, bench::PairedTimes>& limitTimes()
{
    static std::map<std::string, bench::PairedTimes> t;
    return t;
}

// Whether the ReportLab script can run here (Debian python3-reportlab); without it the address list
// is measured against the limit alone.
bool reportLabInstalled()
{
    static const bool installed = runProcess({"/usr/bin/python3", "-c", "import reportlab"}, QString()).seconds > 0;
    return installed;
}

// Each iteration runs the writers in turn, ours, the limit and (for the address list) ReportLab's, so
// that the machine's load falls alike on all; the benchmark reports ours.
void BM_ListPdf(benchmark::State& state)
{
    const int contacts = int(state.range(0));
    const std::string book = Books[state.range(1)];
    const int list = int(state.range(2));
    const bool reportLab = list == 0 && reportLabInstalled();
    const std::string k = key(list, book, contacts);
    for (auto _ : state) {
        const double ours = runWriter("rolvek", list, book, contacts);
        const double limit = runWriter("limit", list, book, contacts);
        const double theirs = reportLab ? runWriter("reportlab", list, book, contacts) : 1;
        if (ours == 0 || limit == 0 || theirs == 0) {
            state.SkipWithError("a writer failed");
            return;
        }
        state.SetIterationTime(ours);
        limitTimes()[k].add(ours, limit);
        if (reportLab)
            pairedTimes()[k].add(ours, theirs);
    }
    // Both wrote the same texts on each page.
    if (!bench::samePageTexts(pdfOf("rolvek", list, book, contacts).toStdString(),
                              pdfOf("limit", list, book, contacts).toStdString()))
        state.SkipWithError("the limit's file holds other texts than ours");
    const Run& ours = results()["rolvek/" + k];
    state.SetLabel(std::string(Lists[list].name) + ", " + book + " book");
    state.counters["peak_MB"] = ours.peakMegabytes;
    state.counters["file_KB"] = ours.fileKilobytes;
    state.counters["limit_s"] = limitTimes()[k].peer();
    state.counters["ratio_limit"] = limitTimes()[k].ratio();
    if (reportLab) {
        state.counters["reportlab_s"] = pairedTimes()[k].peer();
        state.counters["ratio_reportlab"] = pairedTimes()[k].ratio();
    }
    state.counters["load"] = limitTimes()[k].load();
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

// The child: one list into one PDF file.
int writePdf(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program starts: the font configuration is read while the application object is made.
    readFontConfigurationAhead();
    QGuiApplication app(argc, argv);
    awaitFontConfiguration();
    settings().DataConnString = connectionString(QString::fromLocal8Bit(argv[3]));
    const short list = short(std::atoi(argv[2]));
    // As the report window passes it: the period ending today, whose year the Christmas list names.
    std::shared_ptr<ActiveReport> report = prepareReport(list, Lists[list].name, QDate::currentDate());
    if (!report->Run(false))
        return 1;
    exportReportPdf(*report, QString::fromLocal8Bit(argv[4]));
    std::printf("%d pages\n", report->pageCount());
    return 0;
}

// The title the report header shows, as ours writes it.
std::string headerTitle(int list, const char* name)
{
    if (list != ReportNumbers::ChristmasList)
        return name;
    return " " + std::to_string(QDate::currentDate().year()) + " " + name;
}

// The limit's output, a PDF file written the plainest way: each page's texts in Helvetica as one
// content stream compressed by zlib (one z_stream reset per page), the page count drawn on every
// page from one form written once the count is known, and the file's table of objects at the end.
class LimitWriter
{
public:
    explicit LimitWriter(FILE* out) : m_out(out)
    {
        deflateInit(&m_zip, Z_DEFAULT_COMPRESSION);
        write("%PDF-1.4\n");
        startObject(FontObject);
        write("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n");
    }
    ~LimitWriter() { deflateEnd(&m_zip); }
    // A text at a place in twips from the page's top left corner.
    void text(double x, double y, const std::string& s)
    {
        char place[64];
        m_page.append(place, std::snprintf(place, sizeof place, "BT /F1 9 Tf %.2f %.2f Td (", x / 20,
                                           LetterHeight / 20 - y / 20 - 9));
        for (const char c : QString::fromUtf8(s.data(), qsizetype(s.size())).toLatin1()) {
            if (c == '(' || c == ')' || c == '\\')
                m_page.push_back('\\');
            m_page.push_back(c);
        }
        m_page.append(") Tj ET\n");
    }
    // The page count, written on this page where it will be known.
    void pageCountAt(double x, double y)
    {
        char place[64];
        m_page.append(place, std::snprintf(place, sizeof place, "q 1 0 0 1 %.2f %.2f cm /Count Do Q\n", x / 20,
                                           LetterHeight / 20 - y / 20 - 9));
    }
    void endPage()
    {
        const int content = nextObject();
        startObject(content);
        writeStream(m_page, "");
        const int page = nextObject();
        startObject(page);
        std::fprintf(m_out,
                     "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 %d 0 R >> "
                     "/XObject << /Count %d 0 R >> >> /Contents %d 0 R >>\nendobj\n",
                     PagesObject, FontObject, CountObject, content);
        m_pages.push_back(page);
        m_page.clear();
    }
    // The count drawn on every page, the page tree, the catalogue and the table of objects.
    void finish()
    {
        startObject(CountObject);
        const std::string count = "BT /F1 9 Tf 0 0 Td (" + std::to_string(m_pages.size()) + ") Tj ET\n";
        writeStream(count, "/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /F1 " +
                               std::to_string(FontObject) + " 0 R >> >> ");
        startObject(PagesObject);
        write("<< /Type /Pages /Count " + std::to_string(m_pages.size()) + " /Kids [");
        for (const int page : m_pages)
            write(std::to_string(page) + " 0 R ");
        write("] >>\nendobj\n");
        startObject(CatalogObject);
        write("<< /Type /Catalog /Pages " + std::to_string(PagesObject) + " 0 R >>\nendobj\n");
        const long table = std::ftell(m_out);
        std::fprintf(m_out, "xref\n0 %zu\n0000000000 65535 f \n", m_offsets.size() + 1);
        for (const long offset : m_offsets)
            std::fprintf(m_out, "%010ld 00000 n \n", offset);
        std::fprintf(m_out, "trailer\n<< /Size %zu /Root %d 0 R >>\nstartxref\n%ld\n%%%%EOF\n", m_offsets.size() + 1,
                     CatalogObject, table);
    }

private:
    static constexpr int CatalogObject = 1, PagesObject = 2, FontObject = 3, CountObject = 4;

    int nextObject() { return int(std::max<std::size_t>(m_offsets.size(), CountObject)) + 1; }
    void startObject(int number)
    {
        if (m_offsets.size() < std::size_t(number))
            m_offsets.resize(std::size_t(number));
        m_offsets[std::size_t(number) - 1] = std::ftell(m_out);
        std::fprintf(m_out, "%d 0 obj\n", number);
    }
    void write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), m_out); }
    void writeStream(const std::string& content, const std::string& dictionary)
    {
        deflateReset(&m_zip);
        m_packed.resize(deflateBound(&m_zip, uLong(content.size())));
        m_zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        m_zip.avail_in = uInt(content.size());
        m_zip.next_out = reinterpret_cast<Bytef*>(m_packed.data());
        m_zip.avail_out = uInt(m_packed.size());
        deflate(&m_zip, Z_FINISH);
        const std::size_t packed = m_packed.size() - m_zip.avail_out;
        std::fprintf(m_out, "<< %s/Filter /FlateDecode /Length %zu >>\nstream\n", dictionary.c_str(), packed);
        std::fwrite(m_packed.data(), 1, packed, m_out);
        write("\nendstream\nendobj\n");
    }

    FILE* m_out;
    z_stream m_zip{};
    std::string m_page;
    std::string m_packed;
    std::vector<long> m_offsets; // of objects 1 …
    std::vector<int> m_pages;
};

// A column's text trimmed of blanks, as the lists print it.
std::string columnText(sqlite3_stmt* row, int column)
{
    const char* s = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    if (!s)
        return {};
    std::string t(s, std::size_t(sqlite3_column_bytes(row, column)));
    const std::size_t from = t.find_first_not_of(' ');
    if (from == std::string::npos)
        return {};
    return t.substr(from, t.find_last_not_of(' ') - from + 1);
}

std::string joined(const std::string& a, const char* separator, const std::string& b)
{
    if (a.empty())
        return b;
    return b.empty() ? a : a + separator + b;
}

// The limit: the list's statement on the file through the sqlite3 C API with the program's name
// order, each row's texts joined as the list prints them and written page by page through zlib; the
// page count is written once at the end, as ours does.
int writeLimit(char** argv)
{
    const int list = std::atoi(argv[2]);
    const QString statement = detail::withNameCollation(jetToSqlite(reportStatement(short(list))));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[3], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    detail::registerNameCollation(db);
    sqlite3_stmt* row = nullptr;
    const QByteArray sql = statement.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &row, nullptr) != SQLITE_OK)
        return 1;
    FILE* out = std::fopen(argv[4], "wb");
    if (!out)
        return 1;
    const ListLayout& layout = Lists[list];
    const double footerTop = LetterHeight - BottomMargin - layout.pageFooter;
    int page = 1;
    int pages = 0;
    {
        LimitWriter writer(out);
        double y = TopMargin + ReportHeaderHeight + layout.pageHeader;
        int onPage = 0;
        const std::string printedOn = "Report Printed on " + QDate::currentDate().toString("MM/dd/yyyy").toStdString();
        // The column captions each page of the phone and Christmas lists shows at its top.
        const auto pageHeader = [&](double top) {
            static const char* const captions[][5] = {{},
                                                      {"NAME", "HOME PHONE", "WORK PHONE/EXT", "PAGER", "MOBILE"},
                                                      {"Code", "Received", "Sent", "Name", nullptr}};
            for (int c = 0; c < 5 && captions[list][c]; ++c)
                writer.text(1440 * c + 90, top + 360, captions[list][c]);
        };
        writer.text(0, TopMargin, headerTitle(list, layout.name));
        pageHeader(TopMargin + ReportHeaderHeight);
        const auto finishPage = [&] {
            if (list == ReportNumbers::ChristmasList) {
                writer.text(540, footerTop, "S = Signature Only");
                writer.text(3240, footerTop, "L = Letter");
                writer.text(5940, footerTop, "G = Gift");
                writer.text(540, footerTop + 270, "N = Note");
                writer.text(3240, footerTop + 270, "P = Photograph");
            }
            const double bottom = LetterHeight - BottomMargin - 270;
            writer.text(90, bottom, std::string("Report - ") + layout.name);
            writer.text(4500, bottom, "Page " + std::to_string(page) + " of ");
            writer.pageCountAt(5760, bottom);
            writer.text(7920, bottom, printedOn);
            writer.endPage();
            ++page;
            y = TopMargin + layout.pageHeader;
            onPage = 0;
            pageHeader(TopMargin);
        };
        const auto column = [&](const char* name) {
            for (int c = 0; c < sqlite3_column_count(row); ++c)
                if (qstricmp(sqlite3_column_name(row, c), name) == 0)
                    return c;
            return -1;
        };
        const int last = column("LastName"), first = column("FirstName");
        const int street = column("Street"), city = column("City"), state = column("State"), zip = column("Zip");
        const int codes = column("Codes"), ext = column("WorkExtension");
        const char* const phones[][2] = {{"HomeAreaCode", "HomePhone"},
                                         {"WorkAreaCode", "WorkPhone"},
                                         {"PagerAreaCode", "PagerPhone"},
                                         {"CarPhoneAreaCode", "CarPhone"}};
        int phoneColumns[4][2];
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 2; ++k)
                phoneColumns[p][k] = column(phones[p][k]);
        const char* const captions[] = {"Home Phone:", "Work Phone:", "Pager:", "Mobile Phone:"};
        while (sqlite3_step(row) == SQLITE_ROW) {
            if (onPage > 0 && y + layout.detail > footerTop)
                finishPage();
            writer.text(1440, y, joined(columnText(row, last), ", ", columnText(row, first)));
            std::string numbers[4];
            for (int p = 0; p < 4; ++p) {
                const std::string number =
                    phoneColumns[p][1] >= 0 ? columnText(row, phoneColumns[p][1]) : std::string();
                if (!number.empty())
                    numbers[p] = joined(columnText(row, phoneColumns[p][0]), " ", number);
            }
            if (ext >= 0 && !numbers[1].empty() && !columnText(row, ext).empty())
                numbers[1] += " X" + columnText(row, ext);
            if (list == 0) {
                writer.text(1440, y + 270, columnText(row, street));
                writer.text(
                    1440, y + 540,
                    joined(joined(columnText(row, city), ", ", columnText(row, state)), "  ", columnText(row, zip)));
                int slot = 0;
                for (int p = 0; p < 4; ++p) {
                    if (numbers[p].empty())
                        continue;
                    writer.text(7110, y + 270 * slot, captions[p]);
                    writer.text(8640, y + 270 * slot, numbers[p]);
                    ++slot;
                }
            } else if (list == 1) {
                for (int p = 0; p < 4; ++p)
                    writer.text(3780 + 1800 * p, y, numbers[p]);
            } else {
                writer.text(540, y, columnText(row, codes));
            }
            y += layout.detail;
            ++onPage;
        }
        finishPage();
        pages = page - 1;
        writer.finish();
    }
    std::fclose(out);
    sqlite3_finalize(row);
    sqlite3_close(db);
    std::printf("%d pages\n", pages);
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
    if (argc == 5 && std::string(argv[1]) == "--write-pdf")
        return writePdf(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--write-limit")
        return writeLimit(argv);
    if (!qEnvironmentVariableIsEmpty("ROLVEK_BENCH_CONTACTS") &&
        !setContactCounts(qEnvironmentVariable("ROLVEK_BENCH_CONTACTS"))) {
        std::fprintf(stderr, "ROLVEK_BENCH_CONTACTS: a list of contact counts, such as 1000,10000\n");
        return 2;
    }
    // --contacts=N[,N...] is ours; every other argument goes to the benchmark library.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--contacts=", 0) == 0) {
            if (!setContactCounts(QString::fromStdString(a.substr(11)))) {
                std::fprintf(stderr, "--contacts=N[,N...]: a list of contact counts\n");
                return 2;
            }
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = int(args.size());
    QCoreApplication app(count, args.data());
    fixture().self = QCoreApplication::applicationFilePath().toStdString();
    if (!QDir().mkpath(fixture().dir.path())) {
        std::fprintf(stderr, "ROLVEK_BENCH_OUT: the folder %s cannot be made\n", qPrintable(fixture().dir.path()));
        return 2;
    }
    for (int contacts : contactCounts()) {
        for (int book = 0; book < 2; ++book) {
            const QString db = fixture().db(Books[book], contacts);
            QFile::remove(db);
            if (book == 0)
                generateContacts(db, contacts);
            else if (!generateIndependentContacts(db, contacts))
                return 1;
            for (int list = 0; list < 3; ++list)
                benchmark::RegisterBenchmark("BM_ListPdf", BM_ListPdf)
                    ->Args({contacts, book, list})
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(runsPerSize());
        }
    }
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\n| list | book | contacts | rolvek | limit | ReportLab | rolvek / limit | rolvek / ReportLab | memory "
        "rolvek / ReportLab | load |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (int contacts : contactCounts()) {
        for (int list = 0; list < 3; ++list) {
            for (const char* book : Books) {
                const std::string k = key(list, book, contacts);
                const bench::PairedTimes& limit = limitTimes()[k];
                if (limit.pairs() == 0)
                    continue;
                const Run ours = results()["rolvek/" + k];
                const Run limitRun = results()["limit/" + k];
                std::printf("| %s | %s | %d | %.2f s, %.0f MiB, %.2f MB | %.2f s, %.0f MiB | ", Lists[list].name, book,
                            contacts, limit.ours(), ours.peakMegabytes, ours.fileKilobytes * 1024 / 1e6, limit.peer(),
                            limitRun.peakMegabytes);
                const bench::PairedTimes& reportLab = pairedTimes()[k];
                const Run theirs = results()["reportlab/" + k];
                if (reportLab.pairs() > 0)
                    std::printf("%.2f s, %.0f MiB | %.2f | %.2f | %.2f | %.2f-%.2f |\n", reportLab.peer(),
                                theirs.peakMegabytes, limit.ratio(), reportLab.ratio(),
                                ours.peakMegabytes / theirs.peakMegabytes, limit.loadAtStart(), limit.loadAtEnd());
                else
                    std::printf("- | %.2f | - | - | %.2f-%.2f |\n", limit.ratio(), limit.loadAtStart(),
                                limit.loadAtEnd());
            }
        }
    }
    return 0;
}
