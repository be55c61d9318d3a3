// The data layer under the windows over 50,000 contacts, each against the same statement stepped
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

// The editor's search: the hits' keys by the indexed query, then Find from the top and Find Next
// over every hit, on the browse recordset already open.
void BM_EditorSearchSmith(benchmark::State& state)
{
    Limit limit;
    Recordset browse = DataConn.OpenRecordset(BrowseSql, CursorType::Keyset, LockType::Optimistic);
    browse.readRest(); // as the editor does once it is shown
    int hits = 0;
    bench::alternate(
        state,
        [&] {
            Recordset ids = DataConn.OpenRecordset(SearchSql, CursorType::ForwardOnly, LockType::ReadOnly, {"%Smith%"});
            QVariantList keys;
            for (; !ids.atEOF(); ids.MoveNext())
                keys << ids.field(0);
            const Criterion found{"ID", CompareOp::In, keys};
            hits = 0;
            for (bool hit = browse.Find(found, 0, SearchDirection::Forward, FindStart::First); hit;
                 hit = browse.Find(found, 1, SearchDirection::Forward, FindStart::Current))
                ++hits;
        },
        [&] { limit.run(SearchSql, "%Smith%"); });
    state.counters["hits"] = hits;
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
