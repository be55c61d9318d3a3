// The phonebook's windows over the contact book (50,000 contacts unless given --contacts=N) as a
// user opens them (offscreen), each against the same work through the sqlite3 C API on the same
// file, alternating in each iteration: the contact editor from its opening until it shows the first
// contact, and the dialer from its construction until it is shown with its list, each against the
// statements its list runs as it opens (its statement with the first part's LIMIT, and the count of
// all rows). BM_EditorRest: the longest the windows go without painting while the editor reads the
// rest of its list after its first paint, and the closing of the window, which frees the list,
// against the same rest read and the same rows freed on the user-interface thread, in turn; with
// the memory the list takes a contact and what stays taken once the window has closed.
// BM_EditorLongRun: the resident memory of a long run that opens the editor, reads its whole list
// and closes it, again and again, against the same rows read into memory and freed.
// BM_FindAfterOpen: the longest paint wait of a Find right after the editor opens, against the
// 50 ms a window may be held, and the Find's time against the whole list stepped and walked for the
// same contact. BM_Save: Modify and Save of the contact shown, against the same UPDATE and the log
// emptied after it, as the program writes a row.
//
//   cmake --build build-rel --target bench_phonewindows && build-rel/bench/bench_phonewindows

#include "PaintWait.h"
#include "FindAfterOpen.h"
#include "MainWindowStandIn.h"
#include "SqliteLimit.h"
#include "WorkAside.h"
#include "data/SqlDialect.h"
#include "phonebook/frmDial.h"
#include "framework/RecordState.h"
#include "framework/SetToolBar.h"
#include "phonebook/frmPersonal.h"
#include "platform/windows/ProgramClose.h"
#include "platform/db/RecordsetStatement.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QDate>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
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
    const bench::OpeningStatements opening = bench::openingStatements(BrowseSql, DataConn);
    QPointer<frmPersonal> editor;
    QString shown;
    bench::FirstPart theirs;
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
        [&] { theirs = limit.firstPart(opening); },
        [&] {
            shown = editor->findChild<QLineEdit*>("txtLastName")->text();
            closeByProgram(editor);
            delete editor;
            sharedRecordsets().ContactsRecordset = Recordset();
        });
    state.counters["open_ms"] = bench::median(opened);
    state.SetLabel(shown.toStdString());
    if (shown.isEmpty() || shown != theirs.firstRow.value("lastname"))
        state.SkipWithError("the editor shows another first contact than its statement's");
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
        const double ours = bench::longestPaintWait(restSpanMs(), [] {});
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
        const double inlineWait = bench::longestPaintWait(restSpanMs(), [&] { list.readRest(); });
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

// Every row of the statement read into memory as text, the plainest list; the rows.
std::vector<QStringList> rowsOf(bench::SqliteLimit& limit, const QByteArray& sql)
{
    std::vector<QStringList> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(limit.handle(), sql.constData(), int(sql.size()), &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        rows.push_back(std::move(values));
    }
    sqlite3_finalize(st);
    return rows;
}

QByteArray wholeBrowseStatement()
{
    detail::RecordsetStatement statement{BrowseSql, {}, CursorType::Keyset, LockType::Optimistic};
    statement.prepare(*detail::stateOf(DataConn));
    return statement.runSql.toUtf8();
}

// The program's long run: the editor opened, its whole list read and the window closed, again and
// again; the resident memory once each window has gone, against the memory before the first
// opening, and the highest with a list open. Against the limit in turn: the statements the list
// runs as it opens and the whole statement, its rows read into memory and freed.
void BM_EditorLongRun(benchmark::State& state)
{
    bench::contactBook();
    bench::openControlDatabase();
    bench::SqliteLimit limit;
    const bench::OpeningStatements opening = bench::openingStatements(BrowseSql, DataConn);
    const QByteArray whole = wholeBrowseStatement();
    const std::unique_ptr<QWidget> mainWindow = bench::mainWindowStandIn();
    const double before = bench::residentMiB();
    std::vector<double> kept, limitKept;
    bench::PairedTimes cycles;
    double peak = 0, limitPeak = 0;
    int counted = 0;
    std::size_t limitRows = 0;
    for (auto _ : state) {
        const double cycle = millisecondsOf([&] {
            QPointer<frmPersonal> editor = frmPersonal::open(mainWindow.get());
            editor->grab();
            sharedRecordsets().ContactsRecordset.MoveLast(); // the whole list
            counted = sharedRecordsets().ContactsRecordset.AbsolutePosition();
            peak = std::max(peak, bench::residentMiB() - before);
            closeByProgram(editor);
            delete editor;
            QCoreApplication::processEvents();
            test::waitForWorkAside();
        });
        kept.push_back(bench::residentMiB() - before);
        state.SetIterationTime(cycle / 1e3);
        const double limitCycle = millisecondsOf([&] {
            limit.firstPart(opening);
            std::vector<QStringList> rows = rowsOf(limit, whole);
            limitRows = rows.size();
            limitPeak = std::max(limitPeak, bench::residentMiB() - before);
        });
        limitKept.push_back(bench::residentMiB() - before);
        cycles.add(cycle, limitCycle);
    }
    if (counted != bench::contactCount() || limitRows != std::size_t(counted))
        state.SkipWithError("the editor's whole list does not hold every contact");
    state.counters["ours_ms"] = cycles.ours();
    state.counters["limit_ms"] = cycles.peer();
    state.counters["ratio"] = cycles.ratio();
    state.counters["open_peak_MiB"] = peak;
    state.counters["limit_peak_MiB"] = limitPeak;
    state.counters["kept_first_MiB"] = kept.front();
    state.counters["kept_last_MiB"] = kept.back();
    state.counters["kept_max_MiB"] = *std::max_element(kept.begin(), kept.end());
    state.counters["limit_kept_last_MiB"] = limitKept.back();
    state.counters["load"] = cycles.load();
}

// The first Smith of the whole list in the editor's order, the plainest way: the statements the
// list runs as it opens, then the whole statement stepped until a row's last name is Smith; its
// place in the order (1 …), 0 for none.
int firstSmithOf(bench::SqliteLimit& limit, const bench::OpeningStatements& opening, const QByteArray& whole)
{
    limit.firstPart(opening);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(limit.handle(), whole.constData(), int(whole.size()), &st, nullptr);
    int lastName = -1;
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        if (sqlite3_stricmp(sqlite3_column_name(st, i), "LastName") == 0)
            lastName = i;
    int found = 0;
    for (int row = 1; !found && sqlite3_step(st) == SQLITE_ROW; ++row) {
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            sqlite3_column_text(st, i);
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, lastName));
        if (name && sqlite3_stricmp(name, "Smith") == 0)
            found = row;
    }
    sqlite3_finalize(st);
    return found;
}

// A Find right after the editor opens, while the rest of its list is still read beside it: the
// longest the windows go without painting while the rest joins and the Find runs, against the 50 ms
// a window may be held; the Find's whole time against its limit.
void BM_FindAfterOpen(benchmark::State& state)
{
    bench::contactBook();
    bench::openControlDatabase();
    bench::SqliteLimit limit;
    const bench::OpeningStatements opening = bench::openingStatements(BrowseSql, DataConn);
    const QByteArray whole = wholeBrowseStatement();
    const std::unique_ptr<QWidget> mainWindow = bench::mainWindowStandIn();
    bench::FindAfterOpen findAfterOpen([&] { return firstSmithOf(limit, opening, whole); });
    for (auto _ : state) {
        findAfterOpen.run(state, mainWindow.get());
        test::waitForWorkAside();
        malloc_trim(0);
    }
    findAfterOpen.report(state, "local file");
}

void BM_OpenDialer(benchmark::State& state)
{
    bench::SqliteLimit limit;
    const bench::OpeningStatements opening =
        bench::openingStatements(DialerSql, DataConn, CursorType::Static, LockType::ReadOnly);
    std::unique_ptr<frmDial> window;
    int listed = 0;
    bench::FirstPart theirs;
    bench::alternate(
        state,
        [&] {
            window = std::make_unique<frmDial>();
            window->show();
            QCoreApplication::processEvents(); // laid out and painted
        },
        [&] { theirs = limit.firstPart(opening); },
        [&] {
            listed = window->findChild<QTableView*>("Grid1")->model()->rowCount();
            window.reset();
        });
    state.counters["rows"] = listed;
    if (listed == 0 || listed != theirs.count)
        state.SkipWithError("the dialer lists another number of contacts than its statement counts");
}

// The columns the editor writes at a save, in its order.
const QStringList SavedColumns = {"Salutation",
                                  "DateOfLastUpdate",
                                  "IsInactive",
                                  "FirstName",
                                  "MiddleName",
                                  "LastName",
                                  "HomeAreaCode",
                                  "HomePhone",
                                  "PagerAreaCode",
                                  "PagerPhone",
                                  "CarPhoneAreaCode",
                                  "CarPhone",
                                  "VoiceMailAreaCode",
                                  "VoiceMail",
                                  "WorkAreaCode",
                                  "WorkPhone",
                                  "WorkExtension",
                                  "Street",
                                  "City",
                                  "State",
                                  "Zip",
                                  "EMailAddress",
                                  "Spouse",
                                  "Family",
                                  "BirthDate",
                                  "Codes",
                                  "CompanyName",
                                  "CompanyAddr1",
                                  "CompanyAddr2",
                                  "CompanyCity",
                                  "CompanyState",
                                  "CompanyZip",
                                  "Title",
                                  "FAXAreaCode",
                                  "FAXNumber",
                                  "FAXExtension",
                                  "EMailWork"};

// The limit of a save: the UPDATE of every column the editor writes, by the row's rowid, and the
// log emptied after it, as the program writes a row; on a copy of the book made by SQLite, so that
// the program's own file is written by the program alone.
class SaveLimit
{
public:
    explicit SaveLimit(const QString& copy)
    {
        bench::SqliteLimit source;
        const QByteArray into = ("VACUUM INTO '" + copy + "'").toUtf8();
        sqlite3_exec(source.handle(), into.constData(), nullptr, nullptr, nullptr);
        sqlite3_open_v2(copy.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // The second contact in rowid order, with the values it holds.
        const QByteArray read =
            ("SELECT rowid, " + SavedColumns.join(", ") + " FROM Contacts LIMIT 1 OFFSET 1").toUtf8();
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(m_db, read.constData(), -1, &row, nullptr);
        if (sqlite3_step(row) == SQLITE_ROW) {
            m_rowid = sqlite3_column_int64(row, 0);
            for (int i = 1; i < sqlite3_column_count(row); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, i));
                m_values.push_back(text ? text : "");
            }
        }
        sqlite3_finalize(row);
        QStringList sets;
        for (const QString& column : SavedColumns)
            sets << column + " = ?";
        const QByteArray update = ("UPDATE Contacts SET " + sets.join(", ") + " WHERE rowid = ?").toUtf8();
        sqlite3_prepare_v2(m_db, update.constData(), -1, &m_update, nullptr);
    }
    ~SaveLimit()
    {
        sqlite3_finalize(m_update);
        sqlite3_close(m_db);
    }
    SaveLimit(const SaveLimit&) = delete;
    SaveLimit& operator=(const SaveLimit&) = delete;

    // The row written with its street as given; whether one row was.
    bool save(const std::string& street)
    {
        for (int i = 0; i < int(m_values.size()); ++i) {
            const std::string& value = SavedColumns[i] == "Street" ? street : m_values[i];
            sqlite3_bind_text(m_update, i + 1, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_int64(m_update, int(m_values.size()) + 1, m_rowid);
        const bool written = sqlite3_step(m_update) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
        sqlite3_reset(m_update);
        sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        return written;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_update = nullptr;
    qint64 m_rowid = 0;
    std::vector<std::string> m_values;
};

// What the program's file holds in the contact's column, read through SQLite.
QString storedColumn(bench::SqliteLimit& reader, const QString& column, const QVariant& id)
{
    const QByteArray sql = ("SELECT " + column + " FROM Contacts WHERE ID = " + id.toString()).toUtf8();
    QHash<QString, QString> row;
    reader.runSqlite(sql, nullptr, &row);
    return row.value(column.toLower());
}

// One Save of the contact shown as the user makes it: Modify, its street typed anew, Save, until
// the editor shows it stored and locked again; against its limit, the two in turn.
void BM_Save(benchmark::State& state)
{
    bench::contactBook();
    bench::openControlDatabase();
    const std::unique_ptr<QWidget> mainWindow = bench::mainWindowStandIn();
    QPointer<frmPersonal> editor = frmPersonal::open(mainWindow.get());
    editor->grab();
    // The whole list joined first, so the save meets nothing of its reading.
    sharedRecordsets().ContactsRecordset.MoveLast();
    sharedRecordsets().ContactsRecordset.MoveFirst();
    QCoreApplication::processEvents();
    auto* street = editor->findChild<QLineEdit*>("txtStreet");
    const QVariant id = sharedRecordsets().ContactsRecordset.field("ID");
    const QTemporaryDir copyFolder;
    SaveLimit limit(copyFolder.filePath("limit.mdb"));
    bench::SqliteLimit reader;
    int saves = 0;
    bool limitWrote = true;
    QString typed, problem;
    bench::alternate(
        state,
        [&] {
            typed = QString("%1 Saved Street").arg(++saves);
            ToolbarButton(editor, "modify")->trigger();
            street->setText(typed);
            ToolbarButton(editor, "save")->trigger();
        },
        [&] { limitWrote = limit.save(QString("%1 Limit Street").arg(saves).toStdString()) && limitWrote; },
        [&] {
            if (editor->mode(editor->CurrentTab) != RecordMode::Browse || street->text() != typed ||
                editor->findChild<QLineEdit*>("txtDateOfLastUpdate")->text() !=
                    QDate::currentDate().toString("MM/dd/yyyy"))
                problem = "the editor does not show the contact saved, in browse mode";
            else if (storedColumn(reader, "Street", id) != typed)
                problem = "the save did not store the street typed";
        });
    QCoreApplication::processEvents(); // the window paints once the step is over
    if (!limitWrote)
        problem = "the limit wrote no row";
    if (!problem.isEmpty())
        state.SkipWithError(problem.toStdString().c_str());
    closeByProgram(editor);
    delete editor;
    sharedRecordsets().ContactsRecordset = Recordset();
}

} // namespace

BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_EditorRest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_EditorLongRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_FindAfterOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_OpenDialer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(argc, argv);
}
