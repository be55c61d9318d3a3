// The phone directory rebuilt from the contact book (50,000 generated contacts unless given
// --contacts=N, each with a home, a work and a mobile number, so three rows a contact), against its
// bulk limit: the three indexes dropped, the same rows written by INSERT … SELECT and each index
// built once after, in one transaction through the sqlite3 C API on the same file. The two alternate
// in each iteration; both must leave the same table, byte for byte.
//
//   cmake --build build-rel --target bench_phonedirectory && build-rel/bench/bench_phonedirectory

#include "ContactBook.h"
#include "data/modOpenDatabases.h"
#include "phonebook/PhoneDirectory.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace rolvek;

namespace {

// The directory's rows, every column with its type, as one digest.
QByteArray directoryDigest()
{
    Recordset rs = DataConn.OpenRecordset(
        "SELECT quote(LastName) || quote(FirstName) || quote(FullName) || quote(PhoneNumber) || quote(Type) || "
        "quote(TypeID) AS r FROM PhoneDirectory ORDER BY rowid",
        CursorType::ForwardOnly, LockType::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (; !rs.atEOF(); rs.MoveNext())
        hash.addData(rs.field(0).toString().toUtf8());
    return hash.result().toHex().left(16);
}

// The rebuild's rules in SQL for one phone kind of Contacts: "-", "." and blanks removed, ten digits
// that read as a number above 0 given a leading "1", only numbers of more than 2 characters.
QString kindInsert(const char* country, const char* area, const char* number, const char* kind, int typeId)
{
    const QString joined =
        QString("replace(replace(replace(ifnull(%1,'') || ifnull(%2,'') || ifnull(%3,''), '-', ''), '.', ''), ' ', '')")
            .arg(country, area, number);
    return QString("INSERT INTO PhoneDirectory (LastName, FirstName, FullName, PhoneNumber, Type, TypeID) "
                   "SELECT ifnull(LastName,''), ifnull(FirstName,''), trim(ifnull(FirstName,'') || ' ' || "
                   "ifnull(LastName,'')), CASE WHEN length(d) = 10 AND CAST(d AS INTEGER) > 0 THEN '1' || d ELSE d "
                   "END, '%1', %2 FROM (SELECT *, %3 AS d FROM Contacts WHERE length(trim(ifnull(%4,''))) > 2) "
                   "ORDER BY rowid")
        .arg(kind)
        .arg(typeId)
        .arg(joined, number);
}

void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        sqlite3_free(error);
        std::exit(1);
    }
}

void sqlLimit(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "PRAGMA synchronous=FULL");
    exec(db, "BEGIN");
    for (const char* column : {"PhoneNumber", "LastName", "FirstName"})
        exec(db, QString("DROP INDEX IF EXISTS PhoneDirectory_%1").arg(column));
    exec(db, "DELETE FROM PhoneDirectory");
    exec(db, kindInsert("HomeCountryCode", "HomeAreaCode", "HomePhone", "Home Phone", 1));
    exec(db, kindInsert("WorkCountryCode", "WorkAreaCode", "WorkPhone", "Work Phone", 2));
    exec(db, kindInsert("FAXCountryCode", "FAXAreaCode", "FAXNumber", "FAX Number", 3));
    exec(db, kindInsert("PagerCountryCode", "PagerAreaCode", "PagerPhone", "Pager Number", 4));
    exec(db, kindInsert("CarPhoneCountryCode", "CarPhoneAreaCode", "CarPhone", "Mobile Number", 5));
    exec(db, kindInsert("VoiceMailCountryCode", "VoiceMailAreaCode", "VoiceMail", "Voice Mail", 6));
    for (const char* column : {"PhoneNumber", "LastName", "FirstName"})
        exec(db, QString("CREATE INDEX PhoneDirectory_%1 ON PhoneDirectory (%1 ASC)").arg(column));
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void BM_RebuildAgainstSqlLimit(benchmark::State& state)
{
    const QString file = bench::contactBook().file;
    QByteArray ourDigest, limitDigest;
    bench::alternate(
        state, [] { UpdatePhoneDirectory(); }, [&] { sqlLimit(file); }, [&] { ourDigest = directoryDigest(); },
        [&] { limitDigest = directoryDigest(); });
    state.counters["same_table"] = ourDigest == limitDigest ? 1 : 0;
    if (ourDigest != limitDigest)
        state.SkipWithError("the rebuild leaves another table than its limit");
    Recordset rs =
        DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM PhoneDirectory", CursorType::Static, LockType::ReadOnly);
    state.counters["rows"] = rs.fieldInt("n");
}

} // namespace

BENCHMARK(BM_RebuildAgainstSqlLimit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
