// The phone directory rebuilt from 50,000 generated contacts (each with a home, a work and a mobile
// number, so 150,000 rows), against the same rows written by a plain loop of single-statement
// inserts without a transaction, as the rebuild would write them without its transaction.
//
//   cmake --build build --target bench_phonedirectory && build/bench/bench_phonedirectory

#include "DatabaseMaker.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenDatabases.h"
#include "phonebook/PhoneDirectory.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace rolvek;

namespace {

constexpr int ContactCount = 50000;

struct Book
{
    QTemporaryDir dir;
    QString file;
};

// A contacts database of the installation with the generated contacts.
Book& book()
{
    static Book b = [] {
        Book made;
        made.file = made.dir.filePath("RolvekDB.mdb");
        QStringList scripts;
        const QDir sql(QString(ROLVEK_SOURCE_DIR) + "/install/sql/contacts");
        for (const QString& name : sql.entryList({"*.sql"}, QDir::Files, QDir::Name))
            scripts << sql.filePath(name);
        mkdb::makeLocalDatabase(made.file, {}, scripts, {"rolvek", "1.00.0001"});
        DataConn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + made.file);
        Transaction t(DataConn);
        for (int i = 0; i < ContactCount; ++i) {
            const QString n = QString("%1").arg(i % 10000, 4, 10, QChar('0'));
            DataConn.Execute("INSERT INTO Contacts (LastName, FirstName, HomeAreaCode, HomePhone, WorkAreaCode, "
                             "WorkPhone, CarPhoneAreaCode, CarPhone) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                             {QString("Last%1").arg(i), QString("First%1").arg(i), "217", "555-" + n, "312", "556-" + n,
                              "773", "557-" + n});
        }
        t.commit();
        return made;
    }();
    return b;
}

int directoryRows()
{
    Recordset rs =
        DataConn.OpenRecordset("SELECT COUNT(*) AS n FROM PhoneDirectory", CursorType::Static, LockType::ReadOnly);
    return rs.fieldInt("n");
}

void BM_Rebuild(benchmark::State& state)
{
    book();
    for (auto _ : state)
        UpdatePhoneDirectory();
    state.counters["rows"] = directoryRows();
}

void BM_PlainInsertLoop(benchmark::State& state)
{
    book();
    for (auto _ : state) {
        DataConn.Execute("DELETE FROM PhoneDirectory");
        Recordset rs = DataConn.OpenRecordset("SELECT * FROM Contacts", CursorType::ForwardOnly, LockType::ReadOnly);
        struct Kind
        {
            const char *area, *number, *word;
            int id;
        };
        const Kind kinds[] = {{"HomeAreaCode", "HomePhone", "Home Phone", 1},
                              {"WorkAreaCode", "WorkPhone", "Work Phone", 2},
                              {"CarPhoneAreaCode", "CarPhone", "Mobile Number", 5}};
        for (; !rs.atEOF(); rs.MoveNext()) {
            const QString last = rs.fieldTextOr("LastName");
            const QString first = rs.fieldTextOr("FirstName");
            for (const Kind& k : kinds)
                DataConn.Execute("INSERT INTO PhoneDirectory (LastName, FirstName, FullName, PhoneNumber, Type, "
                                 "TypeID) VALUES (?, ?, ?, ?, ?, ?)",
                                 {last, first, first + " " + last,
                                  directoryNumber(rs.fieldTextOr(k.area) + rs.fieldTextOr(k.number)), k.word, k.id});
        }
    }
    state.counters["rows"] = directoryRows();
}

} // namespace

BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainInsertLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AppFolder = QDir::tempPath() + "/";
    ExeName = "rolvek-bench";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connection goes before the application object does.
    DataConn.Close();
    DataConn = Connection();
    return 0;
}
