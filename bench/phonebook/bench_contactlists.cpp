// The data layer under the windows over the contact book (50,000 contacts unless given
// --contacts=N), each against the same statement stepped
// through the sqlite3 C API on the same file (with the same name order registered), alternating in
// each iteration: the contact editor's browse recordset, its search for "Smith" with Find Next over
// every hit, and the statements of the address lookup and the dialer.
//
//   cmake --build build-rel --target bench_contactlists && build-rel/bench/bench_contactlists

#include "SqliteLimit.h"
#include "data/SqlDialect.h"
#include "platform/db/Recordset.h"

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

void openAndShowFirst(const QString& sql, CursorType cursor, LockType lock)
{
    Recordset rs = DataConn.OpenRecordset(sql, cursor, lock);
    rs.MoveFirst();
    benchmark::DoNotOptimize(rs.field(0));
    benchmark::DoNotOptimize(rs.RecordCount());
}

// A window's recordset opened and its first row read, against the statement stepped to its end
// (or to its first row only).
void BM_List(benchmark::State& state, const QString& sql, CursorType cursor, LockType lock, bool firstRowOnly)
{
    Limit limit;
    bench::alternate(
        state, [&] { openAndShowFirst(sql, cursor, lock); }, [&] { limit.run(sql, nullptr, firstRowOnly); });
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

} // namespace

BENCHMARK_CAPTURE(BM_List, editor_browse, BrowseSql, CursorType::Keyset, LockType::Optimistic, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK_CAPTURE(BM_List, editor_against_first_row, BrowseSql, CursorType::Keyset, LockType::Optimistic, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_EditorSearchSmith)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK_CAPTURE(BM_List, lookup, LookupSql, CursorType::Static, LockType::ReadOnly, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK_CAPTURE(BM_List, dialer, DialerSql, CursorType::Static, LockType::ReadOnly, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
