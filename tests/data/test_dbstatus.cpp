/*
 * Runs the start-up database check against a temporary local database and records how it reacts:
 * going on, showing a message, starting an update or ending the program. A Gate builds that world
 * for each test, with hooks in data::services that store what they are given and a counter for
 * program ends. A test fills the INIFile table, calls DatabaseStatusGate and then compares
 * settings, log, message boxes and recorded calls. The check works through globals such as
 * DataConn, settings() and MsgText, so the Gate must exist before it is called. The null-version
 * test has to stay the first one to call the gate.
 */
#include "ScopedValue.h"
#include "TestSupport.h"

#include "common/FatalError.h"
#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "data/Services.h"
#include "data/SqlDialect.h"
#include "data/modDbStatus.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/system/EndProgram.h"
#include "platform/windows/MainForm.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Registry.h"
#include "platform/RtError.h"
#include "platform/db/Connection.h"

#include <QAction>
#include <QMainWindow>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace rolvek;

namespace {

const QString CrLf = "\r\n";

// A contacts database outside the program folder, with the gate's hooks recording what they were asked.
struct Gate
{
    test::Seams seams;
    const test::ScopedValue<data::Services> services{data::services};
    test::TempProgramFolder program;
    QTemporaryDir shared;
    // Built from shared, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    QString file = shared.filePath("Shared.mdb");
    QStringList logoffTexts;
    QList<bool> updates; // the force-setup flag of each network update

    // This window title is the one the database-in-use test expects on its message box.
    test::WindowInUse inUse{"Main Menu"};
    Gate()
    {
        test::setProgramIdentity(program.path());
        MsgText.clear();
        settings().IsServerProduct = false;
        settings().MDACVersion.clear();
        settings().SqlType = SqlDialects::Jet;
        // A value that must not survive: tests without an update folder in the table expect an
        // empty setting afterwards, which shows that the gate resets it.
        settings().UpdateFolder = "stale";
        // The run log reopens in this program folder.
        CloseAllDAO();
        Connection::CreateLocalDatabase(file, {});
        DataConn.OpenLocal(file, {});
        // The logoff window gets its text through the global MsgText, not as an argument, so the
        // hook copies it at the moment of the call. Both hooks capture this Gate and are valid
        // only while it lives.
        data::services.showLogoff = [this] { logoffTexts << MsgText; };
        data::services.networkUpdate = [this](bool forceSetup) { updates << forceSetup; };
    }
    // The body of a destructor runs before the members are destroyed, so the connection is closed
    // before the temporary folder with its file goes away.
    ~Gate() { DataConn.Close(); }
    // Tests pass a shorter column list to get a table without ProgramName or UpdateAppDir. addRow
    // needs all three columns, so those tests insert their rows themselves.
    void makeTable(const QString& columns = "ProgramName TEXT, Version TEXT, UpdateAppDir TEXT")
    {
        DataConn.Execute("CREATE TABLE INIFile (" + columns + ")");
    }
    void addRow(const QVariant& program, const QVariant& version, const QVariant& folder = {})
    {
        DataConn.Execute("INSERT INTO INIFile (ProgramName, Version, UpdateAppDir) VALUES (?, ?, ?)",
                         {program, version, folder});
    }
    int ends() const { return seams.endCount(); }
    // Reads the file anew on each call, so it also shows lines written since the last one.
    QString log() const { return QString::fromLocal8Bit(test::fileBytes(rolvek::program().AppFolder + "rolvek.log")); }
};

QString maintenance(const QString& which)
{
    return "Maintenance is currently being performed on the " + which + "." + CrLf + CrLf +
           "Please try again later.  If you continue to experience problems, please contact Information Services." +
           CrLf + CrLf;
}

// The version is inserted exactly as the table holds it: "4.3.10" is not padded to "4.03.0010".
// The program's own version is fixed in the text, so the expected messages depend on the identity
// the Gate sets.
QString released(const QString& version)
{
    return "A new version (V" + version + ")  of the Rolvek Address Book has been released." + CrLf + CrLf +
           "This program version is V4.03.0009." + CrLf + CrLf;
}

} // namespace

class TestDbStatus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The machine settings of the test stay in a folder of its own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    // Runs first: the gate keeps the version it read last in the run, and there is none yet.
    void nullVersionFirstTimeLetsWorkGoOn()
    {
        Gate g;
        g.makeTable();
        g.addRow("rolvek", QVariant());
        DatabaseStatusGate();
        QCOMPARE(g.ends(), 0);
        QVERIFY(g.logoffTexts.isEmpty());
        QVERIFY(settings().DbVersion.isEmpty());
        QVERIFY(g.log().contains("Database version not recorded"));
    }

    // Each part is read by its leading digits, and a part that is missing or starts with no digit
    // counts as 0. So "4b.3x.12 beta" gives 4, 3, 12 and "4.4" gives revision 0.
    void parseVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        // clang-format off
        QTest::newRow("program form") << "4.03.0009" << 4 << 3 << 9;
        QTest::newRow("short form") << "4.3.9" << 4 << 3 << 9;
        QTest::newRow("two parts") << "4.4" << 4 << 4 << 0;
        QTest::newRow("one part") << "5" << 5 << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0 << 0;
        QTest::newRow("fourth part ignored") << "4.3.9.77" << 4 << 3 << 9;
        QTest::newRow("leading digits") << "4b.3x.12 beta" << 4 << 3 << 12;
        QTest::newRow("not a number") << "x.y.z" << 0 << 0 << 0;
        QTest::newRow("line break after") << "4.03.0010\r\n" << 4 << 3 << 10;
        // Too large a part is held at 32767. Wrapping to 16 bits would give 70000 - 65536 = 4464,
        // which looks like a valid version.
        QTest::newRow("too large for 16 bits") << "70000.1.1" << 32767 << 1 << 1;
        // clang-format on
    }
    void parseVersion()
    {
        QFETCH(QString, text);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        // The qualifier is needed because the slot of the same name hides the function inside this
        // class.
        const ProgramVersion v = rolvek::parseVersion(text);
        QCOMPARE(int(v.majorNumber), major);
        QCOMPARE(int(v.minorNumber), minor);
        QCOMPARE(int(v.revision), revision);
    }

    void isNewerVersion_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("newer");
        // clang-format off
        QTest::newRow("next revision") << "4.03.0010" << true;
        // Compared as text, "10" would sort before "4"; this row passes only with a comparison by
        // number.
        QTest::newRow("two-digit major") << "10.00.0000" << true;
        QTest::newRow("same, other form") << "4.3.9" << false;
        QTest::newRow("same") << "4.03.0009" << false;
        QTest::newRow("older") << "4.02.9999" << false;
        QTest::newRow("empty") << "" << false;
        // clang-format on
    }
    void isNewerVersion()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, newer);
        QCOMPARE(rolvek::isNewerVersion(candidate, "4.03.0009"), newer);
        // Does not depend on the row: minor is padded to two digits and revision to four, so 123
        // becomes 0123 while 10 and 12 stay as they are.
        QCOMPARE(formatVersion(rolvek::parseVersion("10.12.123")), QString("10.12.0123"));
    }

    // The database's version against the program's 4.03.0009, through the whole gate.
    void versionTable_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("logoff"); // the text the logoff window got, empty: none shown
        QTest::addColumn<int>("update");     // -1 no network update, 0 file update, 1 full installation
        // clang-format off
        QTest::newRow("same") << "4.03.0009" << "" << -1;
        QTest::newRow("same, short form") << "4.3.9" << "" << -1;
        QTest::newRow("older revision") << "4.3.8" << "" << -1;
        // The first differing part decides: minor 2 is below 3, so the higher revision 50 does not
        // matter. An older minor or major stops work, whereas an older revision alone, as in the
        // row above, lets it go on.
        QTest::newRow("older minor, higher revision") << "4.2.50" << maintenance("Database") << -1;
        QTest::newRow("older major") << "3.99.9999" << maintenance("Database") << -1;
        // With only the revision newer, the update is called without the force-setup flag; a newer
        // minor or major in the next rows sets it.
        QTest::newRow("newer revision") << "4.3.10" << released("4.3.10") << 0;
        QTest::newRow("newer minor") << "4.4" << released("4.4") << 1;
        QTest::newRow("newer major") << "5" << released("5") << 1;
        QTest::newRow("two-digit major") << "10.00.0000" << released("10.00.0000") << 1;
        QTest::newRow("fourth part ignored") << "4.03.0009.9" << "" << -1;
        // An empty version is not treated as 0.0.0, which would count as an older major and end
        // the program. The check is skipped and the log says so.
        QTest::newRow("empty") << "" << "" << -1;
        // clang-format on
    }
    void versionTable()
    {
        QFETCH(QString, version);
        QFETCH(QString, logoff);
        QFETCH(int, update);
        Gate g;
        g.makeTable();
        g.addRow("rolvek", version, "/srv/rolvek/");
        DatabaseStatusGate();

        QCOMPARE(settings().DbVersion, version);
        QCOMPARE(settings().UpdateFolder, QString("/srv/rolvek/"));
        QCOMPARE(g.logoffTexts, logoff.isEmpty() ? QStringList() : QStringList{logoff});
        // Turns the row's number into the recorded list: -1 means no call, 0 one call with false,
        // 1 one call with true.
        QCOMPARE(g.updates, update < 0 ? QList<bool>() : QList<bool>{update == 1});
        // In this table the program ends exactly in the rows that show the logoff window, and then
        // once.
        QCOMPARE(g.ends(), logoff.isEmpty() ? 0 : 1);
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(QDir(rolvek::program().AppFolder + "Updates").exists());
        QVERIFY(g.log().contains("Testing Database Status..."));
        QCOMPARE(g.log().contains("Database version not recorded: version check skipped"), version.isEmpty());
    }

    void maintenanceNamesTheNetworkDatabaseWhenChecked()
    {
        Gate g;
        g.makeTable();
        // The minor is older than the program's, which leads to the maintenance message whose
        // wording is tested here.
        g.addRow("rolvek", "4.2.0");
        QMainWindow main;
        setMainForm(&main);
        auto* item = new QAction("Network Database", &main);
        // The object name and the checked state make the message say "Network Database"; without
        // such an item the version table above gets plain "Database".
        item->setObjectName("mnuDatabaseOption_1");
        item->setCheckable(true);
        item->setChecked(true);
        DatabaseStatusGate();
        QCOMPARE(g.logoffTexts, QStringList{maintenance("Network Database")});
    }

    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The message texts are built while the rows are added, so the Gate has to be alive here;
        // the test slot only compares finished strings.
        Gate g;
        // clang-format off
        QTest::newRow("in use") << databaseInUseMessage() << "Database currently in use by someone else.  Please try again later.";
        QTest::newRow("unavailable") << databaseUnavailableMessage() << "Database not currently available.  \r\nYour rolvek Registry settings may be " "incorrect.  Please verify that the proper directory is specified for the " "Back End database.";
        QTest::newRow("data access") << dataAccessMismatchMessage("2.8", "2.71.9030.9") << "An incorrect version of Microsoft MDAC is installed on this machine.\r\n\r\n" "MDAC Version '2.8' is required for this application but MDAC Version " "'2.71.9030.9' is installed.\r\n\r\nPlease contact Technical Support to have " "the correct version of MDAC installed, or install a version of this " "application that is compatible with the installed version of MDAC.";
        // clang-format on
    }
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void noTableLetsWorkGoOn()
    {
        Gate g;
        // Removed first, so that finding the folder afterwards proves that the gate created it,
        // even with no status table to read.
        QDir(rolvek::program().AppFolder + "Updates").removeRecursively();
        DatabaseStatusGate();
        QCOMPARE(g.ends(), 0);
        QVERIFY(g.logoffTexts.isEmpty());
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(settings().UpdateFolder.isEmpty());
        QVERIFY(QDir(rolvek::program().AppFolder + "Updates").exists());
    }

    void missingColumnsAreSkipped()
    {
        Gate g;
        g.makeTable("ProgramName TEXT, Version TEXT");
        DataConn.Execute("INSERT INTO INIFile VALUES ('rolvek', '4.03.0009')");
        DatabaseStatusGate();
        QCOMPARE(g.ends(), 0);
        // The Gate set this to "stale", so empty means that the missing column cleared the setting
        // and did not leave the old value.
        QVERIFY(settings().UpdateFolder.isEmpty());
    }

    // Only a server database is asked for the program's own row.
    void programRow_data()
    {
        QTest::addColumn<int>("sqlType");
        QTest::addColumn<bool>("withProgramColumn");
        QTest::addColumn<int>("ends");
        // clang-format off
        QTest::newRow("server: own row") << int(SqlDialects::MySql) << true << 0;
        // The first row belongs to "other" with version 9.0.0. Jet takes it without looking at the
        // name, finds a newer major than 4 and ends with an update, while the server row above
        // picks "rolvek" and goes on.
        QTest::newRow("Jet: first row") << int(SqlDialects::Jet) << true << 1;
        // Without a ProgramName column there is nothing to select by, so even a server falls back
        // to the first row.
        QTest::newRow("server without the column: first row") << int(SqlDialects::MySql) << false << 1;
        // clang-format on
    }
    void programRow()
    {
        QFETCH(int, sqlType);
        QFETCH(bool, withProgramColumn);
        QFETCH(int, ends);
        Gate g;
        if (withProgramColumn) {
            g.makeTable();
            g.addRow("other", "9.0.0");
            g.addRow("rolvek", "4.03.0009");
        } else {
            g.makeTable("Version TEXT, UpdateAppDir TEXT");
            DataConn.Execute("INSERT INTO INIFile (Version) VALUES ('9.0.0')");
        }
        // Called directly so that the SQL type can be chosen by the row. The connection is still
        // the local file; only the way the status row is picked changes.
        testDatabaseStatusOn(DataConn, short(sqlType));
        QCOMPARE(g.ends(), ends);
        QCOMPARE(g.updates.size(), ends);
    }

    // Someone else holds the file: the message, the databases closed, the end.
    void databaseInUseEnds()
    {
        Gate g;
        g.makeTable();
        g.addRow("rolvek", "4.03.0009");
        // Another program holds the file: in the rollback-journal mode an exclusive lock keeps
        // readers out (a WAL database never blocks them), so the file is switched to it and the
        // gate's connection opened read-only, which leaves the mode alone.
        DataConn.Close();
        // The name "other" gives this connection an entry of its own in Qt's list, so it neither
        // replaces the default connection nor shares the gate's.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(g.file);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec("PRAGMA journal_mode=DELETE"));
        lock.finish();
        try {
            DataConn.OpenLocal(g.file, {}, true);
        } catch (const RtError& e) {
            QFAIL(qPrintable(e.description));
        }
        // The lock comes only after the gate's connection is open, so that it is the gate's own
        // read that is refused and not the opening.
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
        DatabaseStatusGate();
        lock.exec("ROLLBACK");
        other.close();
        // Qt warns when a connection is removed while a QSqlDatabase still refers to it, so this
        // handle is emptied first.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");

        QCOMPARE(g.ends(), 1);
        QVERIFY(g.logoffTexts.isEmpty());
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, databaseInUseMessage());
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QCOMPARE(MsgBoxScript::last().title, QString("Main Menu"));
        // Checked while the Gate still lives, so it is the gate function that closed the
        // connection and not the destructor.
        QVERIFY(!DataConn.isOpen());
    }

    // A database whose status row is missing or holds no version of a program was never set up
    // for this one: told so, and the program ends without a fatal report.
    void statusRowNotSetUp_data()
    {
        // A flat list in which program and version alternate; two entries make one row of the
        // table.
        QTest::addColumn<QVariantList>("rows"); // program, version of each row
        // clang-format off
        QTest::newRow("empty table") << QVariantList{};
        QTest::newRow("tokens left in") << QVariantList{"@PROGRAM@", "@VERSION@"};
        // A version without leading digits ends the program, although an empty or null one only
        // skips the check.
        QTest::newRow("version is words") << QVariantList{"rolvek", "current"};
        // clang-format on
    }
    void statusRowNotSetUp()
    {
        QFETCH(QVariantList, rows);
        Gate g;
        g.makeTable();
        // Steps in pairs and stops before an incomplete one; the empty list adds no row.
        for (qsizetype i = 0; i + 1 < rows.size(); i += 2)
            g.addRow(rows[i], rows[i + 1]);
        DatabaseStatusGate();
        QCOMPARE(g.ends(), 1);
        QVERIFY(g.logoffTexts.isEmpty());
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text,
                 "Database not set up for Rolvek Address Book.  " + CrLf +
                     "Its table INIFile holds no row for rolvek with a version.  Please set the database up with "
                     "the database script of this program version, then start the program again.");
        QCOMPARE(MsgBoxScript::last().icon, int(vbExclamation));
        QVERIFY(!DataConn.isOpen());
    }

    void dataAccessVersion_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("required");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("passes");
        // clang-format off
        QTest::newRow("none installed") << true << "2.8" << "" << true;
        QTest::newRow("not a server installation") << false << "2.8" << "2.71.9030.9" << true;
        // The required text only has to be the beginning of the installed version: "2.81.1117.0"
        // starts with "2.8", "2.71.9030.9" does not. The program ends only if it is a server
        // installation, both versions are given and the beginning differs.
        QTest::newRow("prefix matches") << true << "2.8" << "2.81.1117.0" << true;
        QTest::newRow("nothing required") << true << "" << "2.71.9030.9" << true;
        QTest::newRow("mismatch") << true << "2.8" << "2.71.9030.9" << false;
        // clang-format on
    }
    void dataAccessVersion()
    {
        QFETCH(bool, server);
        QFETCH(QString, required);
        QFETCH(QString, installed);
        QFETCH(bool, passes);
        Gate g;
        g.makeTable();
        g.addRow("rolvek", "4.03.0009");
        // Set after the Gate is built, because its constructor resets both of these settings.
        settings().IsServerProduct = server;
        settings().MDACVersion = required;
        MachineRegistry::write("SOFTWARE\\Microsoft\\DataAccess", "FullInstallVer", installed);
        DatabaseStatusGate();
        // Cleared before the first comparison: a failing QCOMPARE leaves the slot at once, and the
        // installed version would then stay in the settings for later tests.
        MachineRegistry::write("SOFTWARE\\Microsoft\\DataAccess", "FullInstallVer", "");

        QCOMPARE(g.ends(), passes ? 0 : 1);
        // The log line depends only on whether a version was found, so it is expected even though
        // that row passes.
        QCOMPARE(g.log().contains("User not logged on as administrator: Unable to verify MDAC Version"),
                 installed.isEmpty());
        if (passes) {
            QVERIFY(MsgBoxScript::shown().isEmpty());
            QVERIFY(g.logoffTexts.isEmpty());
            return;
        }
        const QString text = dataAccessMismatchMessage(required, installed);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text, text);
        QCOMPARE(MsgBoxScript::last().icon, int(vbCritical));
        // The mismatch is reported twice with the same text, once in a message box and once in the
        // logoff window.
        QCOMPARE(g.logoffTexts, QStringList{text});
    }

    void checkUpdateFolder()
    {
        Gate g;
        QString given = "/elsewhere/";
        // A folder that is already given stays as it is. Only an empty one is filled in through
        // the reference, with the Updates folder below the program folder and a closing slash.
        CheckUpdateFolder(given);
        QCOMPARE(given, QString("/elsewhere/"));
        QDir(rolvek::program().AppFolder + "Updates").removeRecursively();
        QString folder;
        CheckUpdateFolder(folder);
        QCOMPARE(folder, rolvek::program().AppFolder + "Updates/");
        QVERIFY(QDir(folder).exists());
    }

private:
    // A member, so that the settings folder lasts for the whole run; QTemporaryDir deletes it when
    // the test object is destroyed.
    QTemporaryDir m_settings;
};

// One test creates a QMainWindow, so a full QApplication is needed here and the GUI-less main
// would not do.
QTEST_MAIN(TestDbStatus)
#include "test_dbstatus.moc"
