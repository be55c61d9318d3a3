// The phonebook's windows over 100,000 contacts on a MariaDB server of the benchmark's own
// (scripts/test-servers/mariadb-start, as `make test` starts it), beside the same book in a local
// file and the same statements run by the server's own `mariadb` client (those the list runs as it
// opens: its statement with the first part's LIMIT, and the count of all rows), in turn in every
// iteration: the contact editor until it shows its first contact, the address lookup and the dialer
// until they are shown with their lists; then the longest the windows go without painting while the
// editor reads the rest of its list from the server, and while a Find right after the editor opens
// joins it (against the 50 ms a window may be held, its time against the client reading the whole
// list for the same contact); then Modify + Save, Delete and the address list on the server stopped
// (SIGSTOP) just before, each with its longest paint wait beside its time. 100,000 contacts unless
// ROLVEK_BENCH_CONTACTS gives another number. Run as root or as the user the server may run as.
//
//   cmake --build build --target bench_serverbook && build/bench/bench_serverbook

#include "DatabaseMaker.h"
#include "PaintWait.h"
#include "FindAfterOpen.h"
#include "MainWindowStandIn.h"
#include "OpeningStatements.h"
#include "PairedRuns.h"
#include "common/ProgramIdentity.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/frmLookup.h"
#include "framework/ServerWaitNotice.h"
#include "framework/modFormControls.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "platform/system/Pause.h"
#include "platform/windows/ProgramClose.h"
#include "common/ServerOutage.h"
#include "framework/SetToolBar.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/ConnectionString.h"
#include "reports/modPrintReports.h"
#include "reports/modReports.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

using namespace rolvek;

namespace {

// 100,000 contacts unless ROLVEK_BENCH_CONTACTS gives another number.
const int ContactCount = [] {
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("ROLVEK_BENCH_CONTACTS", &ok);
    return ok && given > 0 ? given : 100000;
}();

// The bound of a step on a server that does not answer, in the connection string as a user may
// give it (the default is 15 s): short, so the stopped server's steps take little of the run.
constexpr int OutageBound = 5;

QStringList scriptsOf(const QString& folder)
{
    QStringList scripts;
    const QDir sql(QString(ROLVEK_SOURCE_DIR) + "/install/sql/" + folder);
    for (const QString& name : sql.entryList({"*.sql"}, QDir::Files, QDir::Name))
        scripts << sql.filePath(name);
    return scripts;
}

// The contacts, made by the database itself from a run of numbers: one in 100 a "Smith", every
// one with a street and three numbers, every third a company.
QString contactsFrom(const QString& numbers, const QString& n, bool mysql)
{
    const QString cat = mysql ? "CONCAT(%1)" : "(%1)";
    const auto join = [&](const QStringList& parts) { return cat.arg(parts.join(mysql ? ", " : " || ")); };
    const QString pad =
        mysql ? QString("LPAD(%1 MOD 10000, 4, '0')").arg(n) : QString("substr('0000' || (%1 % 10000), -4)").arg(n);
    return "INSERT INTO Contacts (LastName, FirstName, Salutation, Street, City, State, Zip, CompanyName, "
           "CompanyAddr1, CompanyCity, HomeAreaCode, HomePhone, WorkAreaCode, WorkPhone, CarPhoneAreaCode, "
           "CarPhone, IsInactive) SELECT CASE WHEN " +
           n + " % 100 = 0 THEN 'Smith' ELSE " + join({"'Name'", n}) + " END, " + join({"'First'", n}) + ", 'Mr.', " +
           join({n, "' Main Street'"}) + ", 'Springfield', 'IL', '62701', CASE WHEN " + n + " % 3 = 0 THEN " +
           join({"'Firm '", n}) + " END, CASE WHEN " + n + " % 3 = 0 THEN " + join({n, "' Lake Shore Drive'"}) +
           " END, CASE WHEN " + n + " % 3 = 0 THEN 'Chicago' END, '217', " + join({"'555-'", pad}) + ", '312', " +
           join({"'556-'", pad}) + ", '773', " + join({"'557-'", pad}) + ", 0 FROM " + numbers;
}

struct Books
{
    QTemporaryDir scratch{QDir::tempPath() + "/rolvek-serverbook-XXXXXX"};
    QString socket, database, user, password;
    QString serverString, localString, boundedString;
    Connection server, local;

    Books()
    {
        QProcess script;
        script.start(QString(ROLVEK_SOURCE_DIR) + "/scripts/test-servers/mariadb-start", {scratch.path()});
        script.waitForFinished(120000);
        for (const QString& line : QString::fromLocal8Bit(script.readAllStandardOutput()).split('\n')) {
            const QString pair = line.section("export ", 1);
            QString value = pair.section('=', 1);
            if (value.startsWith('\'') && value.endsWith('\''))
                value = value.mid(1, value.size() - 2);
            const QString key = pair.section('=', 0, 0);
            if (key == "ROLVEK_MARIADB_SOCKET")
                socket = value;
            else if (key == "ROLVEK_MARIADB_DATABASE")
                database = value;
            else if (key == "ROLVEK_MARIADB_USER")
                user = value;
            else if (key == "ROLVEK_MARIADB_PASSWORD")
                password = value;
        }
        // The string the database window makes for a server of this machine named by its socket.
        serverString = "DRIVER=MySQL ODBC Driver;SERVER=localhost;SOCKET=" + socket + ";DATABASE=" + database +
                       ";UID=" + user + ";PWD=" + password + ";OPTION=165932";
        boundedString = serverString + QString(";READ_TIMEOUT=%1;WRITE_TIMEOUT=%1").arg(OutageBound);
        server.Open(serverString);
        mkdb::runScripts(server, scriptsOf("mariadb"), {"rolvek", "1.00.0001"});
        server.Execute(contactsFrom("seq_1_to_" + QString::number(ContactCount), "seq", true));

        const QString file = scratch.filePath("RolvekDB.mdb");
        mkdb::makeLocalDatabase(file, {}, scriptsOf("contacts"), {"rolvek", "1.00.0001"});
        localString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
        local.Open(localString);
        QSqlQuery fill(local.database());
        fill.exec("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " +
                  QString::number(ContactCount) + ") " + contactsFrom("s", "n", false));

        const QString control = scratch.filePath("rolvek.CFG");
        mkdb::makeLocalDatabase(control, {}, scriptsOf("control"), {"rolvek", "1.00.0001"});
        ControlDb.OpenLocal(control, {});
    }
    ~Books()
    {
        server.Close();
        local.Close();
        QProcess::execute(QString(ROLVEK_SOURCE_DIR) + "/scripts/test-servers/mariadb-stop", {scratch.path()});
    }

    // The program on one of the two books, as its start-up leaves it.
    void use(bool onServer)
    {
        sharedRecordsets().ContactsRecordset = Recordset();
        settings().DataConnString = onServer ? serverString : localString;
        SetSQLGlobals();
        DataConn = onServer ? server : local;
    }

    // The program on the server through a string with a short bound on a step, as for an outage.
    void useBounded()
    {
        sharedRecordsets().ContactsRecordset = Recordset();
        settings().DataConnString = boundedString;
        SetSQLGlobals();
        DataConn = Connection();
        DataConn.Open(boundedString);
    }

    // The server stops answering and keeps its connections, as behind a dropped network.
    bool pause() const { return signal(SIGSTOP); }
    bool resume() const { return signal(SIGCONT); }
    bool signal(int number) const
    {
        QFile file(scratch.filePath("mariadb/pid"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
        return pid > 0 && ::kill(pid, number) == 0;
    }

    // The statements run by the server's client, their rows written out and thrown away; the
    // time, negative when the client failed.
    double client(const QString& statements) const
    {
        QElapsedTimer t;
        t.start();
        QProcess mariadb;
        mariadb.setStandardOutputFile(QProcess::nullDevice());
        mariadb.start("mariadb", clientArguments(statements));
        mariadb.waitForFinished(120000);
        const double ms = t.nsecsElapsed() / 1e6;
        return mariadb.exitStatus() == QProcess::NormalExit && mariadb.exitCode() == 0 ? ms : -ms;
    }

    // The statement run by the client, its rows read back: the place (1 …) of the first whose
    // column holds the text, 0 for none.
    int clientFirstRowWith(const QString& statement, const QString& column, const QString& text) const
    {
        QProcess mariadb;
        mariadb.start("mariadb", clientArguments(statement));
        mariadb.waitForFinished(120000);
        const QList<QByteArray> lines = mariadb.readAllStandardOutput().split('\n');
        const qsizetype at = lines.value(0).split('\t').indexOf(column.toUtf8());
        for (qsizetype row = 1; at >= 0 && row < lines.size(); ++row)
            if (lines[row].split('\t').value(at) == text.toUtf8())
                return int(row);
        return 0;
    }

    QStringList clientArguments(const QString& statements) const
    {
        return {"--no-defaults", "--socket=" + socket, "--user=" + user, "--password=" + password, database, "-e",
                statements};
    }

    // What the list of the statement (made for the server's dialect) runs as it opens on the
    // server, for the client.
    QString openingOnServer(const std::function<QString()>& sql, CursorType cursor, LockType lock)
    {
        use(true);
        const bench::OpeningStatements opening = bench::openingStatements(sql(), server, cursor, lock);
        return opening.count.isEmpty() ? opening.run : opening.run + "; " + opening.count;
    }
};

Books& books()
{
    static Books b;
    return b;
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// One step three ways in every iteration: on the server, on the local file, in the client.
void threeWays(benchmark::State& state, const char* step, const std::function<void()>& open,
               const std::function<void()>& close, const QString& statement)
{
    Books& b = books();
    bench::PairedTimes serverToClient, localToClient;
    for (auto _ : state) {
        b.use(true);
        const double onServer = millisecondsOf(open);
        state.SetIterationTime(onServer / 1e3);
        close();
        b.use(false);
        const double onFile = millisecondsOf(open);
        close();
        const double byClient = b.client(statement);
        if (byClient < 0)
            state.SkipWithError("the client could not run the statements");
        serverToClient.add(onServer, byClient);
        localToClient.add(onFile, byClient);
    }
    serverToClient.print((std::string(step) + ", server").c_str(), "client");
    localToClient.print((std::string(step) + ", local file").c_str(), "client");
    state.counters["server_ms"] = serverToClient.ours();
    state.counters["local_ms"] = localToClient.ours();
    state.counters["client_ms"] = serverToClient.peer();
    state.counters["server_ratio"] = serverToClient.ratio();
    state.counters["load"] = serverToClient.load();
}

std::unique_ptr<QWidget>& mainWindow()
{
    static std::unique_ptr<QWidget> window = bench::mainWindowStandIn();
    return window;
}

void BM_EditorFirstRecord(benchmark::State& state)
{
    QPointer<frmPersonal> editor;
    threeWays(
        state, "editor, first record",
        [&] {
            editor = frmPersonal::open(mainWindow().get());
            editor->grab();
        },
        [&] {
            if (editor->findChild<QLineEdit*>("txtLastName")->text().isEmpty())
                state.SkipWithError("no first contact shown");
            closeByProgram(editor);
            delete editor;
            sharedRecordsets().ContactsRecordset = Recordset();
        },
        books().openingOnServer([] { return CleanSQL("SELECT * FROM Contacts" + nameOrder()); }, CursorType::Keyset,
                                LockType::Optimistic));
}

void BM_Lookup(benchmark::State& state)
{
    mainWindow(); // the icon store its frame takes its buttons from
    // Opened modally as the windows open it, and closed by the user once it shows its list.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible())
            formSlot<frmLookup>()->ReturnToMainMenu();
    });
    threeWays(
        state, "lookup",
        [&] {
            closer.start();
            frmLookup::showModal();
            closer.stop();
        },
        [] {},
        books().openingOnServer(
            [] {
                return CleanSQL("SELECT * FROM Contacts WHERE (Street IS NOT NULL OR CompanyAddr1 IS NOT NULL) AND " +
                                ActiveContactsCondition + nameOrder());
            },
            CursorType::Static, LockType::ReadOnly));
}

void BM_Dialer(benchmark::State& state)
{
    std::unique_ptr<frmDial> window;
    threeWays(
        state, "dialer",
        [&] {
            window = std::make_unique<frmDial>();
            window->show();
            QCoreApplication::processEvents();
        },
        [&] { window.reset(); },
        books().openingOnServer(
            [] {
                return CleanSQL("SELECT LastName, FirstName, HomeAreaCode, HomePhone, WorkAreaCode, WorkPhone, "
                                "WorkExtension, CarPhoneAreaCode, CarPhone FROM Contacts WHERE (HomePhone <> '' OR "
                                "WorkPhone <> '' OR CarPhone <> '') AND " +
                                ActiveContactsCondition + nameOrder());
            },
            CursorType::Static, LockType::ReadOnly));
}

// The editor on the server once it is up: the longest paint wait while the rest of its list is
// read beside it and joins it.
void BM_EditorRestOnServer(benchmark::State& state)
{
    Books& b = books();
    std::vector<double> waits;
    int counted = 0;
    for (auto _ : state) {
        b.use(true);
        QPointer<frmPersonal> editor = frmPersonal::open(mainWindow().get());
        editor->grab();
        const double wait = bench::longestPaintWait(8000, [] {});
        state.SetIterationTime(wait / 1e3);
        waits.push_back(wait);
        counted = sharedRecordsets().ContactsRecordset.RecordCount();
        closeByProgram(editor);
        delete editor;
        sharedRecordsets().ContactsRecordset = Recordset();
    }
    if (counted != ContactCount)
        state.SkipWithError("the editor's list does not count every contact");
    std::printf("editor on the server, longest paint wait while the rest is read: %.1f ms (median), load %.2f\n",
                bench::medianOf(waits), bench::loadAverage());
    state.counters["wait_ms"] = bench::medianOf(waits);
}

// A Find right after the editor opens on the server, while the rest of its list is still read
// beside it: the longest the windows go without painting while the rest joins and the Find runs,
// beside its time.
void BM_FindAfterOpenOnServer(benchmark::State& state)
{
    Books& b = books();
    b.use(true);
    detail::RecordsetStatement browse{
        CleanSQL("SELECT * FROM Contacts" + nameOrder()), {}, CursorType::Keyset, LockType::Optimistic};
    browse.prepare(*detail::stateOf(b.server));
    bench::FindAfterOpen findAfterOpen([&] { return b.clientFirstRowWith(browse.runSql, "LastName", "Smith"); });
    for (auto _ : state) {
        b.use(true);
        findAfterOpen.run(state, mainWindow().get());
    }
    findAfterOpen.report(state, "server");
}

// A step of the user's on a server stopped (SIGSTOP) just before it: Modify + Save of the contact
// shown, its Delete, the address list to a text file. The longest paint wait during the step,
// beside the step's time, against its bound: no wait over 50 ms, and the outage told within the
// bound and a second.
void BM_StepOnStoppedServer(benchmark::State& state)
{
    static const char* const steps[] = {"Modify + Save", "Delete", "address list"};
    const int step = int(state.range(0));
    Books& b = books();
    MsgBoxScript::enable();
    CommonDialogScript::enable();
    std::vector<double> waits, totals;
    int told = 0;
    for (auto _ : state) {
        b.useBounded();
        QPointer<frmPersonal> editor;
        if (step < 2) {
            editor = frmPersonal::open(mainWindow().get());
            editor->grab();
            // The whole list first, so the step meets the stopped server and nothing else.
            sharedRecordsets().ContactsRecordset.MoveLast();
            sharedRecordsets().ContactsRecordset.MoveFirst();
            if (step == 0) {
                ToolbarButton(editor, "modify")->trigger();
                editor->findChild<QLineEdit*>("txtStreet")->setText("2 Paused Street");
            }
        }
        const QString file = b.scratch.filePath("addresses.txt");
        CommonDialogScript::clear();
        CommonDialogScript::queueFile(file);
        MsgBoxScript::clear();
        b.pause();
        const bench::StepWait wait = bench::paintWaitOfStep([&] {
            if (step == 0)
                ToolbarButton(editor, "save")->trigger();
            else if (step == 1)
                ToolbarButton(editor, "delete")->trigger();
            else
                PrintReports(ReportNumbers::AddressList, "Address List",
                             {ReportOutput::Text, QDate(1900, 1, 1), QDate::currentDate()});
        });
        b.resume();
        state.SetIterationTime(wait.totalMs / 1e3);
        waits.push_back(wait.longestMs);
        totals.push_back(wait.totalMs);
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            told += box.text == serverUnreachableMessage();
        QCoreApplication::processEvents();
        if (editor) {
            closeByProgram(editor);
            delete editor;
        }
        sharedRecordsets().ContactsRecordset = Recordset();
    }
    if (told != int(state.iterations()))
        state.SkipWithError("the outage was not told once a step");
    MsgBoxScript::disable();
    CommonDialogScript::disable();
    b.use(true);
    std::printf("%s on a stopped server: longest paint wait %.1f ms, the step %.1f ms (medians; bound %d s), "
                "load %.2f\n",
                steps[step], bench::medianOf(waits), bench::medianOf(totals), OutageBound, bench::loadAverage());
    state.SetLabel(steps[step]);
    state.counters["wait_ms"] = bench::medianOf(waits);
    state.counters["step_ms"] = bench::medianOf(totals);
    state.counters["bound_ms"] = OutageBound * 1000;
}

} // namespace

BENCHMARK(BM_EditorFirstRecord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Lookup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Dialer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_EditorRestOnServer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FindAfterOpenOnServer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_StepOnStoppedServer)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows wait for the server as the program's do.
    registerServerWaitNotice();
    program().AppFolder = QDir::tempPath() + "/";
    program().ExeName = "rolvek";
    setPausesEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedRecordsets().ContactsRecordset = Recordset();
    DataConn = Connection();
    ControlDb.Close();
    return 0;
}
