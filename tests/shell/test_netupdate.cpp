/*
 * Exercises the choice between the ways a new program version reaches the user: a copy list handed
 * to the updater, a setup program, or a message alone. Apart from the folder lookup, each test
 * builds a Net, which lays out a program folder and a network folder and opens a database, and
 * then runs UpdateApplication directly or through DatabaseStatusGate. Message boxes, process
 * starts and program ends are recorded rather than carried out, so the tests read them back
 * afterwards along with rolvek.dat and the state of DataConn. Answers to boxes must be queued
 * before the call, because the box is shown during it. Two tests also run UpdApp itself on the
 * written list and compare the resulting files.
 */
#include "ScopedValue.h"
#include "TestSupport.h"

#include "common/ProgramIdentity.h"
#include "data/Services.h"
#include "data/modDbStatus.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Registry.h"
#include "platform/system/Shell.h"
#include "platform/db/Connection.h"
#include "shell/UpdateApplication.h"
#include "shell/frmLogoff.h"

#include <QProcess>
#include <QSettings>
#include <QtTest>

using namespace rolvek;

namespace {

const QString CrLf = "\r\n";
// The relative path makes started.txt land in the working directory of whoever starts the script.
// Finding it in the program folder therefore proves both that the new program was started and that
// it was started there.
const QByteArray NewProgram = "#!/bin/sh\npwd > started.txt\n";

// The program folder with its updater, a network folder holding a newer version, and an open
// contacts database.
struct Net
{
    test::Seams seams;
    test::TempProgramFolder program;
    QTemporaryDir root;
    // Initialised from root, so it has to stay declared after it. The trailing slash lets the
    // tests append file names directly.
    QString network = root.filePath("network") + "/";
    test::WindowInUse inUse{"Main Menu"};
    Net(bool withUpdater = true)
    {
        test::setProgramIdentity(program.path());
        settings().NetworkDir = network;
        // Left empty so that NetworkDir alone decides the folder, and a test that clears
        // NetworkDir has no folder at all.
        settings().UpdateFolder.clear();
        // The upper-case name differs from the local "rolvek" on purpose: the copy list must pair
        // the two and write to the local spelling.
        test::writeFile(network + "ROLVEK", NewProgram, QFile::ExeOwner);
        test::writeFile(network + "Help.html", "new help");
        // From here on come entries that must stay off the copy list: the settings file, a name
        // with two dots in a row, a dot file and a folder. Of the extra files, Help.html is the
        // one expected to be listed.
        test::writeFile(network + "rolvek.CFG", "network settings");
        test::writeFile(network + "notes..txt", "dots");
        test::writeFile(network + ".hidden", "hidden");
        QDir().mkpath(network + "Setup");
        if (withUpdater)
            QVERIFY(QFile::copy(test::binDir() + "/UpdApp", rolvek::program().AppFolder + "UpdApp"));
        // The old program's content differs from NewProgram, so a comparison afterwards shows
        // whether it was replaced. The two settings files differ for the same reason.
        test::writeFile(rolvek::program().AppFolder + "rolvek", "#!/bin/sh\nexit 0\n", QFile::ExeOwner);
        test::writeFile(rolvek::program().AppFolder + "rolvek.CFG", "local settings");
        // Lies beside the network folder, not in it, so it plays no part in the copy list. It is
        // opened so that tests can see whether an update closed the connection.
        Connection::CreateLocalDatabase(root.filePath("Shared.mdb"), {});
        DataConn.OpenLocal(root.filePath("Shared.mdb"), {});
    }
    // Runs before the members are destroyed, so the database is closed before root deletes its
    // file. Paths that do not end the program, such as a declined setup, leave it open until here.
    ~Net() { DataConn.Close(); }
    // Splits rolvek.dat into its "source, destination" lines. Empty parts are dropped, so the line
    // end after the last entry gives no extra item; a test that cares about that final line end
    // must look at the raw bytes.
    QStringList copyList() const
    {
        return QString::fromUtf8(test::fileBytes(rolvek::program().AppFolder + "rolvek.dat"))
            .split(CrLf, Qt::SkipEmptyParts);
    }
};

// The tail shared by the update messages, kept in one place because the tests compare whole texts.
QString closing()
{
    return "Contact Information Services if rolvek fails to start properly\r\nrolvek is terminating";
}

QString setupQuestion()
{
    return "Respond 'YES' to run Install Shield to re-install the application for you.\r\n-or-\r\n"
           "Respond 'NO' to skip the installation process\r\n\r\nYou may re-run rolvek after the new installation "
           "is complete.\r\n\r\n" +
           closing();
}

} // namespace

class TestNetUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test and sends INI-format user settings to a temporary folder, so
    // that the account's own settings are left alone.
    void initTestCase() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path()); }

    void networkFolder_data()
    {
        QTest::addColumn<QString>("networkDir");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("updateFolder");
        QTest::addColumn<QString>("folder");
        // clang-format off
        QTest::newRow("NetworkDir first") << "/srv/net" << "/srv/stored/" << "/srv/upd/" << "/srv/net/";
        QTest::newRow("then the stored folder") << "" << "/srv/stored/" << "/srv/upd/" << "/srv/stored/";
        // The folder is given without its final slash, and "/srv/upd" must come back as
        // "/srv/upd/". The next row guards the other side of that rule: adding a slash to an empty
        // folder would yield "/", the root of the file system.
        QTest::newRow("then INIFile's folder") << "" << "" << "/srv/upd" << "/srv/upd/";
        QTest::newRow("none: no folder, never the root") << "" << "" << "" << "";
        // clang-format on
    }
    void networkFolder()
    {
        QFETCH(QString, networkDir);
        QFETCH(QString, stored);
        QFETCH(QString, updateFolder);
        QFETCH(QString, folder);
        rolvek::program().ExeName = "rolvek";
        settings().NetworkDir = networkDir;
        settings().UpdateFolder = updateFolder;
        // An empty value is stored too, so the rows without a stored folder also cover a setting
        // that exists but is blank.
        SaveSetting("rolvek", "Directories", "NDIR", stored);
        QCOMPARE(networkProgramFolder(), folder);
        // Removed again so that later tests, which rely on Net's folders, do not find a stored
        // one.
        DeleteSetting("rolvek", "Directories", "NDIR");
    }

    // Only the revision changed and the updater is there: the copy list and the updater.
    void fileUpdate()
    {
        Net n;
        UpdateApplication(false);

        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, "rolvek will be updated to the current version automatically.\r\nRe-run the application to "
                           "use the new program version.\r\n\r\n" +
                               closing());
        QCOMPARE(box.icon, int(vbInformation));
        // The title comes from the window in use that Net sets up; once that window is gone the
        // program's title takes its place.
        QCOMPARE(box.title, QString("Main Menu"));

        const QStringList lines = n.copyList();
        // The program itself must be the first line. The order of the remaining lines is left
        // open, which is why they are compared as a set.
        QCOMPARE(lines.value(0), n.network + "ROLVEK, " + rolvek::program().AppFolder + "rolvek");
        QCOMPARE(QSet<QString>(lines.begin() + 1, lines.end()),
                 QSet<QString>{n.network + "Help.html, " + rolvek::program().AppFolder + "Help.html"});
        // Checked on the raw bytes because copyList drops the empty part that a final line end
        // produces.
        QVERIFY(test::fileBytes(rolvek::program().AppFolder + "rolvek.dat").endsWith(CrLf.toUtf8()));

        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QString("start"));
        QCOMPARE(calls[0].target, rolvek::program().AppFolder + "UpdApp");
        // The updater gets the path of the list and the id of this process. The tests that run
        // UpdApp themselves pass "0" in place of the id.
        QCOMPARE(calls[0].args, (QStringList{rolvek::program().AppFolder + "rolvek.dat",
                                             QString::number(QCoreApplication::applicationPid())}));
        // The connection must be closed by the time the program is told to end.
        QVERIFY(!DataConn.isOpen());
        QCOMPARE(n.seams.endCount(), 1);
    }

    // A copy installed by the package manager is updated by it: no copy list, no updater, no setup, and
    // the installed files stay as they are.
    void anInstalledCopyLeavesTheUpdateToThePackageManager_data()
    {
        QTest::addColumn<bool>("forceSetup");
        QTest::newRow("revision") << false;
        QTest::newRow("setup") << true;
    }
    void anInstalledCopyLeavesTheUpdateToThePackageManager()
    {
        QFETCH(bool, forceSetup);
        Net n;
        QTemporaryDir installed;
        // Setting an installed folder is what turns this run into that of an installed copy. The
        // old value comes back when the test leaves, so the other tests run as uninstalled copies.
        const test::ScopedValue installedFolder(rolvek::program().InstalledFolder, installed.path() + "/");
        UpdateApplication(forceSetup);

        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().text,
                 "Rolvek Address Book is installed by the system's package manager, which updates it: install the "
                 "new version through the package manager (for example \"sudo apt upgrade\"). The program does not "
                 "change its installed files itself.\r\n\r\n" +
                     closing());
        QCOMPARE(MsgBoxScript::last().icon, int(vbInformation));
        QVERIFY(!QFileInfo::exists(rolvek::program().AppFolder + "rolvek.dat"));
        QVERIFY(Shell::Script::calls().isEmpty());
        QVERIFY(QDir(installed.path()).isEmpty());
        // UpdateApplication does not end the program on this path; that is left to its caller.
        QCOMPARE(n.seams.endCount(), 0);
    }

    // The logoff has unloaded every window before the update runs: its boxes bear the program's title.
    void afterTheLogoffTheBoxesBearTheProgramsTitle()
    {
        Net n;
        n.inUse.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(n.inUse.window()));
        frmLogoff logoff;
        logoff.DoLogoff();
        // Polled rather than checked at once, since the window may go away only when events are
        // processed.
        QTRY_VERIFY(!n.inUse.window()->isVisible());
        UpdateApplication(false);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::last().title, QString("Rolvek Address Book"));
        QVERIFY(MsgBoxScript::last().text.startsWith("rolvek will be updated to the current version automatically."));
    }

    // A network folder made from the installation image holds databases and their journals:
    // none of them is listed, whatever its name, and the user's own are never replaced.
    void copyListLeavesDatabasesOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("database"); // a real SQLite file, else plain text
        // clang-format off
        QTest::newRow("contacts database")      << "RolvekDB.mdb"     << true;
        // A database under an ordinary file name, so it has to be recognised by its content. The
        // three rows after it are the reverse: plain text that must be left out because of the
        // ending of its name.
        QTest::newRow("database, any name")     << "Contacts.dat"     << true;
        QTest::newRow("settings journal")       << "rolvek.CFG-wal"   << false;
        QTest::newRow("shared memory")          << "RolvekDB.mdb-shm" << false;
        QTest::newRow("rollback journal")       << "Other-journal"    << false;
        // clang-format on
    }
    void copyListLeavesDatabasesOut()
    {
        QFETCH(QString, name);
        QFETCH(bool, database);
        Net n;
        if (database)
            Connection::CreateLocalDatabase(n.network + name, {});
        else
            test::writeFile(n.network + name, "journal");
        UpdateApplication(false);
        const QStringList lines = n.copyList();
        // The first line, the program, is skipped. What remains must be Help.html alone, so the
        // row's file has not slipped in under any destination.
        QCOMPARE(QSet<QString>(lines.begin() + 1, lines.end()),
                 QSet<QString>{n.network + "Help.html, " + rolvek::program().AppFolder + "Help.html"});
    }

    // The administrator's run logs and outputs in the network folder are theirs: the user's own
    // log, error copy, report text file and PDFs are never replaced by them, whatever the case of
    // the name. The updater, run on the list, leaves the user's files byte for byte.
    void copyListLeavesProgramOutputsOut_data()
    {
        QTest::addColumn<QString>("name");
        // clang-format off
        QTest::newRow("run log")            << "rolvek.log";
        QTest::newRow("run log, upper case") << "ROLVEK.LOG";
        QTest::newRow("error copy")         << "rolvekError.log";
        QTest::newRow("report text file")   << "ROLVEK.TXT";
        QTest::newRow("default PDF")        << "rolvek.pdf";
        // A PDF stays out even when it is not named after the program, and the upper-case ending
        // must not matter.
        QTest::newRow("a saved report")     << "Address List.PDF";
        QTest::newRow("copy list")          << "rolvek.dat";
        // clang-format on
    }
    void copyListLeavesProgramOutputsOut()
    {
        QFETCH(QString, name);
        Net n;
        test::writeFile(n.network + name, "the administrator's " + name.toUtf8());
        const QByteArray own = "the user's own " + name.toUtf8();
        // rolvek.dat is the copy list itself, which UpdateApplication writes, so there is no
        // user's copy of it to protect.
        if (name != "rolvek.dat")
            test::writeFile(rolvek::program().AppFolder + name, own);
        UpdateApplication(false);
        const QStringList lines = n.copyList();
        QCOMPARE(QSet<QString>(lines.begin() + 1, lines.end()),
                 QSet<QString>{n.network + "Help.html, " + rolvek::program().AppFolder + "Help.html"});

        QProcess updater;
        // Started for real this time, on the list just written; the call made by UpdateApplication
        // was merely recorded.
        updater.start(rolvek::program().AppFolder + "UpdApp", {rolvek::program().AppFolder + "rolvek.dat", "0"});
        QVERIFY(updater.waitForFinished(30000));
        QCOMPARE(updater.exitCode(), 0);
        QCOMPARE(test::fileBytes(rolvek::program().AppFolder + "Help.html"), QByteArray("new help"));
        // The run log is the program's own, which goes on writing into it.
        QVERIFY(!test::fileBytes(rolvek::program().AppFolder + name).contains("the administrator's"));
        // The list has been rewritten by now, and names ending in .log are left out of the exact
        // comparison, rolvekError.log included. The text file and the PDFs must match byte for
        // byte.
        if (name != "rolvek.dat" && !name.endsWith(".log", Qt::CaseInsensitive))
            QCOMPARE(test::fileBytes(rolvek::program().AppFolder + name), own);
        // The updater may finish before the new program has written its file, hence the wait of up
        // to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rolvek::program().AppFolder + "started.txt"), 10000);
    }

    // A text file over the user's database in the program folder is not listed either.
    void copyListKeepsLocalDatabase()
    {
        Net n;
        Connection::CreateLocalDatabase(rolvek::program().AppFolder + "Mine.mdb", {});
        const QByteArray before = test::fileBytes(rolvek::program().AppFolder + "Mine.mdb");
        // The network file is plain text, so its content alone would not mark it as a database.
        // The file it would overwrite is a real one and must come through unchanged.
        test::writeFile(n.network + "Mine.mdb", "not a database");
        UpdateApplication(false);
        const QStringList lines = n.copyList();
        QVERIFY2(!lines.join("\n").contains("Mine.mdb"), qPrintable(lines.join("\n")));
        QCOMPARE(test::fileBytes(rolvek::program().AppFolder + "Mine.mdb"), before);
    }

    void setupInstall_data()
    {
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("withUpdater");
        QTest::addColumn<QString>("setupFile"); // under the network folder, empty: none
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("started");
        // clang-format off
        QTest::newRow("new minor, first setup") << true << true << "Setup/Disk1/Setup" << int(vbYes) << true;
        QTest::newRow("new minor, second setup") << true << true << "Setup/Setup" << int(vbYes) << true;
        QTest::newRow("declined") << true << true << "Setup/Disk1/Setup" << int(vbNo) << false;
        // Nothing forces a setup here, but without UpdApp in the program folder a copy list could
        // not be carried out, so the setup question is asked instead.
        QTest::newRow("revision, no updater") << false << false << "Setup/Setup" << int(vbYes) << true;
        // The queued Yes must have no effect: with no setup program found, the question is not
        // asked and the single box says that the installation must be done manually.
        QTest::newRow("no setup program") << true << true << "" << int(vbYes) << false;
        // clang-format on
    }
    void setupInstall()
    {
        QFETCH(bool, force);
        QFETCH(bool, withUpdater);
        QFETCH(QString, setupFile);
        QFETCH(int, answer);
        QFETCH(bool, started);
        Net n(withUpdater);
        if (!setupFile.isEmpty())
            test::writeFile(n.network + setupFile, "#!/bin/sh\n", QFile::ExeOwner);
        MsgBoxScript::queueAnswer(answer);
        UpdateApplication(force);

        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const MsgBoxRecord box = MsgBoxScript::last();
        if (setupFile.isEmpty()) {
            // The message names Setup/Setup, not the Disk1 location.
            QCOMPARE(box.text, "Unable to locate the Setup Installation file at '" + n.network +
                                   "Setup/Setup'.\r\nA full installation must be done manually.");
            QCOMPARE(box.icon, int(vbInformation));
        } else {
            QCOMPARE(box.text, setupQuestion());
            QCOMPARE(box.buttons, int(vbYesNo));
            QCOMPARE(box.icon, 0);
        }
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), started ? 1 : 0);
        if (started)
            QCOMPARE(calls[0].target, n.network + setupFile);
        // The program ends and the database closes only when a setup was really started. After a
        // No, or without a setup program, the caller gets control back with the connection still
        // open.
        QCOMPARE(n.seams.endCount(), started ? 1 : 0);
        QCOMPARE(DataConn.isOpen(), !started);
        QVERIFY(!QFile::exists(rolvek::program().AppFolder + "rolvek.dat"));
    }

    void noNetworkFolderNoUpdate()
    {
        Net n;
        // Has to follow Net, whose constructor sets this folder. With UpdateFolder empty as well,
        // no source is left to update from.
        settings().NetworkDir.clear();
        UpdateApplication(false);
        QVERIFY(Shell::Script::calls().isEmpty());
        QCOMPARE(n.seams.endCount(), 0);
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QVERIFY(MsgBoxScript::last().text.startsWith("No network program folder is set"));
        QVERIFY(!QFile::exists(rolvek::program().AppFolder + "rolvek.dat"));
    }

    // From the gate to the new program: the database records a newer revision, the logoff window
    // counts down, the copy list is written and the updater, run for real, carries it out.
    void gateToUpdaterForReal()
    {
        Net n;
        DataConn.Execute("CREATE TABLE INIFile (ProgramName TEXT, Version TEXT, UpdateAppDir TEXT)");
        // The version has to stay a newer revision of the test program's own, because a new minor
        // version leads to setup instead of the updater. The empty UpdateAppDir leaves NetworkDir
        // to supply the folder.
        DataConn.Execute("INSERT INTO INIFile VALUES ('rolvek', '4.3.10', '')");
        // Shortens the logoff countdown so that the test does not wait through it; the normal
        // interval is put back after the gate returns.
        frmLogoff::setTickInterval(1);
        {
            // The gate reaches the logoff window and the update through these hooks. The inner
            // block limits them to the gate call, after which the previous services return.
            const test::ScopedValue services(
                data::services, data::Services{.showLogoff = frmLogoff::showModal, .networkUpdate = UpdateApplication});
            DatabaseStatusGate();
        }
        frmLogoff::setTickInterval(frmLogoff::TickMs);

        // Ending is only counted here, so UpdateApplication returns to the gate, which then goes
        // on to its own end. That is why one update gives two.
        QCOMPARE(n.seams.endCount(), 2); // the network update's end, then the gate's own
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].target, rolvek::program().AppFolder + "UpdApp");

        // A list tampered with afterwards still cannot reach outside or replace the settings.
        test::writeFile(n.root.filePath("outside.txt"), "outside");
        QFile list(rolvek::program().AppFolder + "rolvek.dat");
        QVERIFY(list.open(QIODevice::Append));
        list.write((n.network + "../outside.txt, " + rolvek::program().AppFolder + "outside.txt\r\n").toUtf8());
        list.write((n.network + "rolvek.CFG, " + rolvek::program().AppFolder + "rolvek.CFG\r\n").toUtf8());
        list.close();

        QProcess updater;
        updater.start(calls[0].target, {calls[0].args.value(0), "0"});
        QVERIFY(updater.waitForFinished(30000));
        const QString log = QString::fromUtf8(updater.readAllStandardError());
        QCOMPARE(updater.exitCode(), 1);
        QCOMPARE(test::fileBytes(rolvek::program().AppFolder + "rolvek"), NewProgram);
        QCOMPARE(test::fileBytes(rolvek::program().AppFolder + "Help.html"), QByteArray("new help"));
        QCOMPARE(test::fileBytes(rolvek::program().AppFolder + "rolvek.CFG"), QByteArray("local settings"));
        QVERIFY(!QFile::exists(rolvek::program().AppFolder + "outside.txt"));
        QVERIFY2(log.contains("refused line 3") && log.contains("refused line 4"), qPrintable(log));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rolvek::program().AppFolder + "started.txt"), 10000);
    }

private:
    // A member, so the folder lasts as long as the test object and is deleted with it.
    QTemporaryDir m_settings;
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end for the test to link.
QTEST_MAIN(TestNetUpdate)
#include "test_netupdate.moc"
