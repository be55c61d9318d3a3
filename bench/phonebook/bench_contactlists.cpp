// The data layer under the windows over the contact book (50,000 contacts unless given
// --contacts=N), each against the same work through the sqlite3 C API on the same file (with the
// same name order registered), alternating in each iteration: the contact editor's browse
// recordset, the address lookup's and the dialer's as they open (the same statement with the same
// LIMIT, and the count of all rows) and read whole (those and the whole statement), and the
// editor's search for "Smith" with Find Next over every hit. Each checks that it read what its
// limit read. And the book's opening as the program opens it (with its check of the file's pages),
// against a plain open of the file through the C API that reads its schema and its page count.
//
//   cmake --build build-rel --target bench_contactlists && build-rel/bench/bench_contactlists

#include "SqliteLimit.h"
#include "data/SqlDialect.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetStatement.h"

#include <benchmark/benchmark.h>

using namespace rolvek;

namespace {

const QString BrowseSql = "SELECT * FROM Contacts" + nameOrder();
const QString SearchSql = "SELECT ID FROM Contacts WHERE " + nameText("LastName") + " LIKE ? ESCAPE '!'" + nameOrder();
const QString LookupSql = "SELECT * FROM Contacts WHERE (Street IS NOT NULL OR CompanyAddr1 IS NOT NULL) AND " +
                          ActiveContactsCondition + nameOrder();
const QString DialerSql =
    "SELECT LastName, FirstName, HomeAreaCode, HomePhone, WorkAreaCode, WorkPhone, WorkExtension, "
    "CarPhoneAreaCode, CarPhone FROM Contacts WHERE (HomePhone <> '' OR WorkPhone <> '' OR "
    "CarPhone <> '') AND " +
    ActiveContactsCondition + nameOrder();

using Limit = bench::SqliteLimit;

// A window's recordset opened, its first row and its count read; with `whole`, every row read too.
struct Opened
{
    int count = 0;
    QString firstColumn, firstValue;
};

Opened openList(const QString& sql, CursorType cursor, LockType lock, bool whole)
{
    Recordset rs = DataConn.OpenRecordset(sql, cursor, lock);
    rs.MoveFirst();
    Opened opened{rs.RecordCount(), rs.fieldName(0).toLower(), rs.field(0).toString()};
    if (whole)
        rs.readRest();
    return opened;
}

// A window's recordset opened and its first row read (and with `whole` every row), against the
// same statements stepped in the sqlite3 C API: the statement with the first part's LIMIT and the
// count (and then the whole statement, as the rest is read).
void BM_List(benchmark::State& state, const QString& sql, CursorType cursor, LockType lock, bool whole)
{
    Limit limit;
    const bench::OpeningStatements opening = bench::openingStatements(sql, DataConn, cursor, lock);
    detail::RecordsetStatement statement{sql, {}, cursor, lock};
    statement.prepare(*detail::stateOf(DataConn));
    const QByteArray wholeStatement = statement.runSql.toUtf8();
    Opened ours;
    bench::FirstPart theirs;
    int limitRows = 0;
    bench::alternate(
        state, [&] { ours = openList(sql, cursor, lock, whole); },
        [&] {
            theirs = limit.firstPart(opening);
            if (whole)
                limitRows = limit.runSqlite(wholeStatement);
        });
    state.counters["rows"] = ours.count;
    if (ours.count != theirs.count || ours.firstValue != theirs.firstRow.value(ours.firstColumn) ||
        (whole && limitRows != ours.count))
        state.SkipWithError("the list reads other rows than its statements");
}

// The editor's search: Find from the top and Find Next over every hit with the editor's criterion
// (the last name holds the text, case and accents aside), on the browse recordset already open;
// against the search's statement for the hits' keys in name order.
void BM_EditorSearchSmith(benchmark::State& state)
{
    Limit limit;
    Recordset browse = DataConn.OpenRecordset(BrowseSql, CursorType::Keyset, LockType::Optimistic);
    browse.readRest(); // as the editor does once it is shown
    int hits = 0;
    int limitHits = 0;
    bench::alternate(
        state,
        [&] {
            const Criterion found{"LastName", CompareOp::NameLike, "%Smith%"};
            hits = 0;
            for (bool hit = browse.Find(found, 0, SearchDirection::Forward, FindStart::First); hit;
                 hit = browse.Find(found, 1, SearchDirection::Forward, FindStart::Current))
                ++hits;
        },
        [&] { limitHits = limit.run(SearchSql, "%Smith%"); });
    state.counters["hits"] = hits;
    if (hits != limitHits)
        state.SkipWithError("the search finds other contacts than its statement");
}

// The contacts file opened as the start and the reopening after a moved file open it: the schema,
// the password, the tables and SQLite's check of every page.
void BM_OpenBook(benchmark::State& state)
{
    const QString connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + bench::contactBook().file;
    int pages = 0;
    bench::alternate(
        state,
        [&] {
            DataConn.Close();
            DataConn.Open(connection, {"Contacts"});
        },
        [&] {
            Limit limit;
            pages = limit.runSqlite("SELECT name FROM sqlite_master");
            pages = limit.runSqlite("PRAGMA page_count");
        });
    if (!DataConn.isOpen() || pages != 1)
        state.SkipWithError("the book did not open");
}

} // namespace

BENCHMARK(BM_OpenBook)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK_CAPTURE(BM_List, editor_opened, BrowseSql, CursorType::Keyset, LockType::Optimistic, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK_CAPTURE(BM_List, editor_read_whole, BrowseSql, CursorType::Keyset, LockType::Optimistic, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_EditorSearchSmith)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK_CAPTURE(BM_List, lookup_opened, LookupSql, CursorType::Static, LockType::ReadOnly, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK_CAPTURE(BM_List, lookup_read_whole, LookupSql, CursorType::Static, LockType::ReadOnly, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_List, dialer_opened, DialerSql, CursorType::Static, LockType::ReadOnly, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK_CAPTURE(BM_List, dialer_read_whole, DialerSql, CursorType::Static, LockType::ReadOnly, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
