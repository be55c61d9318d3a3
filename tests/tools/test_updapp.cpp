#include "SmallDisk.h"
#include "TestSupport.h"

#include "tools/UpdApp/CopyList.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace rolvek;
using namespace rolvek::updapp;

namespace {

// A program folder and a network folder side by side, as the network update leaves them.
struct Folders
{
    QTemporaryDir root;
    QString program = root.filePath("program");
    QString network = root.filePath("network");
    Folders()
    {
        QDir().mkpath(program);
        QDir().mkpath(network);
    }
    QString list() const { return program + "/rolvek.dat"; }
    void writeList(const QStringList& lines) const { test::writeFile(list(), lines.join("\r\n").toUtf8() + "\r\n"); }
    QString line(const QString& source, const QString& destination) const
    {
        return network + "/" + source + ", " + program + "/" + destination;
    }
};

// The new program: it only leaves a mark that it was started, and from where.
const QByteArray newProgram = "#!/bin/sh\npwd > started.txt\n";

} // namespace

class TestUpdApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readCopyList_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("refusal");
        // clang-format off
        QTest::newRow("ordinary file") << "Help.txt" << "Help.txt" << "";
        QTest::newRow("executable, other case") << "ROLVEK" << "rolvek" << "";
        QTest::newRow("name with a comma") << "a, b.txt" << "a, b.txt" << "";
        QTest::newRow("settings database") << "rolvek.CFG" << "rolvek.CFG" << "settings database";
        QTest::newRow("settings database, other case") << "ROLVEK.cfg" << "Rolvek.Cfg" << "settings database";
        QTest::newRow("parent in source") << "../secret.txt" << "secret.txt" << "\"..\"";
        QTest::newRow("dots in name") << "a..b" << "a..b" << "\"..\"";
        QTest::newRow("outside program folder") << "Help.txt" << "../Help.txt" << "not in the program folder";
        QTest::newRow("into a subfolder") << "Help.txt" << "sub/Help.txt" << "not in the program folder";
        QTest::newRow("renaming copy") << "Help.txt" << "Other.txt" << "names differ";
        QTest::newRow("missing source") << "Gone.txt" << "Gone.txt" << "not an ordinary file";
        QTest::newRow("folder as source") << "Setup" << "Setup" << "not an ordinary file";
        QTest::newRow("link as source") << "link.txt" << "link.txt" << "not an ordinary file";
        // clang-format on
    }
    void readCopyList()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, refusal);
        Folders f;
        for (const char* name : {"ROLVEK", "Help.txt", "a, b.txt", "rolvek.CFG", "ROLVEK.cfg", "a..b"})
            test::writeFile(f.network + "/" + name, "x");
        test::writeFile(f.root.filePath("secret.txt"), "secret");
        QDir(f.network).mkdir("Setup");
        QDir(f.program).mkdir("sub");
        QFile::link(f.root.filePath("secret.txt"), f.network + "/link.txt");
        // The first line fixes the source folder, as the program writes the executable first.
        f.writeList({f.line("ROLVEK", "rolvek"), f.line(source, destination)});

        const CopyPlan plan = updapp::readCopyList(f.list(), f.program, "rolvek");
        QVERIFY(plan.error.isEmpty());
        if (refusal.isEmpty()) {
            QCOMPARE(plan.refused.size(), 0);
            QCOMPARE(plan.copies.size(), 2);
            QCOMPARE(plan.copies[1].source, f.network + "/" + source);
            QCOMPARE(plan.copies[1].destination, f.program + "/" + destination);
        } else {
            QCOMPARE(plan.copies.size(), 1);
            QCOMPARE(plan.refused.size(), 1);
            QCOMPARE(plan.refused[0].line, 2);
            QVERIFY2(plan.refused[0].reason.contains(refusal), qPrintable(plan.refused[0].reason));
        }
    }

    // Whatever its name, a database or its journal never travels with an update, in either direction.
    void databasesAreNeverCopied_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("destination"); // empty: no such file in the program folder
        const QByteArray sqlite = QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0');
        const QByteArray jet = QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(80, '\0');
        const QByteArray ace = QByteArray("\0\1\0\0Standard ACE DB\0", 20) + QByteArray(80, '\0');
        // clang-format off
        QTest::newRow("contacts database")        << "RolvekDB.mdb"    << sqlite   << sqlite;
        QTest::newRow("database, any name")       << "Help2.txt"       << sqlite   << QByteArray();
        QTest::newRow("Jet database")             << "Old.mdb"         << jet      << QByteArray();
        QTest::newRow("ACE database")             << "Old.accdb"       << ace      << QByteArray();
        QTest::newRow("text over a database")     << "Shared.db"       << QByteArray("text") << sqlite;
        QTest::newRow("settings journal")         << "rolvek.CFG-wal"  << QByteArray("wal") << QByteArray("local wal");
        QTest::newRow("shared memory")            << "RolvekDB.mdb-shm" << QByteArray("shm") << QByteArray();
        QTest::newRow("rollback journal")         << "x-JOURNAL"       << QByteArray("journal") << QByteArray();
        // clang-format on
    }
    void databasesAreNeverCopied()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, destination);
        Folders f;
        test::writeFile(f.network + "/ROLVEK", "x");
        test::writeFile(f.network + "/" + name, source);
        if (!destination.isEmpty())
            test::writeFile(f.program + "/" + name, destination);
        f.writeList({f.line("ROLVEK", "rolvek"), f.line(name, name)});

        const CopyPlan plan = updapp::readCopyList(f.list(), f.program, "rolvek");
        QCOMPARE(plan.copies.size(), 1);
        QCOMPARE(plan.refused.size(), 1);
        QVERIFY2(plan.refused[0].reason.contains("database"), qPrintable(plan.refused[0].reason));
        if (!destination.isEmpty())
            QCOMPARE(test::fileBytes(f.program + "/" + name), destination);
    }

    // A link in the program folder pointing elsewhere is never written through, by the list or the copy.
    void linkAtDestinationIsRefused()
    {
        Folders f;
        test::writeFile(f.network + "/ROLVEK", "x");
        test::writeFile(f.network + "/Help.txt", "new help");
        test::writeFile(f.root.filePath("elsewhere.txt"), "elsewhere");
        QVERIFY(QFile::link(f.root.filePath("elsewhere.txt"), f.program + "/Help.txt"));
        f.writeList({f.line("ROLVEK", "rolvek"), f.line("Help.txt", "Help.txt")});

        const CopyPlan plan = updapp::readCopyList(f.list(), f.program, "rolvek");
        QCOMPARE(plan.refused.size(), 1);
        QVERIFY2(plan.refused[0].reason.contains("link"), qPrintable(plan.refused[0].reason));
        QString why;
        QVERIFY(!updapp::copyFile({f.network + "/Help.txt", f.program + "/Help.txt"}, &why));
        QCOMPARE(test::fileBytes(f.root.filePath("elsewhere.txt")), QByteArray("elsewhere"));
        QVERIFY(QFileInfo(f.program + "/Help.txt").isSymLink());
    }

    // The copy gets the program's own mode, never the network file's (world-writable there).
    void copyGetsTheProgramsMode_data()
    {
        QTest::addColumn<int>("sourceMode");
        QTest::addColumn<int>("expected");
        // clang-format off
        QTest::newRow("world-writable file")       << 0666 << 0644;
        QTest::newRow("world-writable executable") << 0777 << 0755;
        QTest::newRow("private file")              << 0600 << 0644;
        // clang-format on
    }
    void copyGetsTheProgramsMode()
    {
        QFETCH(int, sourceMode);
        QFETCH(int, expected);
        Folders f;
        test::writeFile(f.network + "/Help.txt", "new help");
        QVERIFY(::chmod(QFile::encodeName(f.network + "/Help.txt").constData(), mode_t(sourceMode)) == 0);
        QString why;
        QVERIFY2(updapp::copyFile({f.network + "/Help.txt", f.program + "/Help.txt"}, &why), qPrintable(why));
        struct stat st
        {
        };
        QVERIFY(::stat(QFile::encodeName(f.program + "/Help.txt").constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), expected);
    }

    void sourcesFromOneFolderOnly()
    {
        Folders f;
        test::writeFile(f.network + "/ROLVEK", "x");
        test::writeFile(f.root.filePath("Help.txt"), "x");
        f.writeList({f.line("ROLVEK", "rolvek"), f.root.filePath("Help.txt") + ", " + f.program + "/Help.txt"});
        const CopyPlan plan = updapp::readCopyList(f.list(), f.program, "rolvek");
        QCOMPARE(plan.copies.size(), 1);
        QCOMPARE(plan.refused.size(), 1);
        QVERIFY(plan.refused[0].reason.contains("folder of the first file"));
    }

    void missingListIsAnError()
    {
        Folders f;
        const CopyPlan plan = updapp::readCopyList(f.list(), f.program, "rolvek");
        QVERIFY(!plan.error.isEmpty());
        QVERIFY(plan.copies.isEmpty());
    }

    void copyReplacesWholeFileWithItsPermissions()
    {
        Folders f;
        test::writeFile(f.network + "/ROLVEK", newProgram, QFile::ExeOwner);
        test::writeFile(f.program + "/rolvek", "old program");
        QString why;
        QVERIFY2(updapp::copyFile({f.network + "/ROLVEK", f.program + "/rolvek"}, &why), qPrintable(why));
        QCOMPARE(test::fileBytes(f.program + "/rolvek"), newProgram);
        QVERIFY(QFileInfo(f.program + "/rolvek").isExecutable());
        QCOMPARE(QDir(f.program).entryList(QDir::Files | QDir::Hidden), QStringList{"rolvek"});
    }

    void failedCopyKeepsOldFile()
    {
        Folders f;
        test::writeFile(f.program + "/Help.txt", "old help");
        QString why;
        QVERIFY(!updapp::copyFile({f.network + "/Help.txt", f.program + "/Help.txt"}, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(test::fileBytes(f.program + "/Help.txt"), QByteArray("old help"));
    }

    void processEnded()
    {
        QVERIFY(!updapp::processEnded(QCoreApplication::applicationPid()));
        QProcess p;
        p.start("true");
        QVERIFY(p.waitForFinished());
        const qint64 pid = p.processId();
        QVERIFY(updapp::processEnded(pid) || pid == 0);
        QVERIFY(updapp::processEnded(0));
    }

    // The real updater, as the network update leaves it: it waits for the program, carries out the
    // list, refuses the ".." entry and the settings database, and starts the new program.
    void realRun()
    {
        Folders f;
        test::writeFile(f.network + "/ROLVEK", newProgram, QFile::ExeOwner);
        test::writeFile(f.network + "/Help.txt", "new help");
        test::writeFile(f.network + "/rolvek.CFG", "network settings");
        test::writeFile(f.root.filePath("outside.txt"), "outside");
        test::writeFile(f.program + "/rolvek", "#!/bin/sh\nexit 0\n", QFile::ExeOwner);
        test::writeFile(f.program + "/Help.txt", "old help");
        test::writeFile(f.program + "/rolvek.CFG", "local settings");
        f.writeList({f.line("ROLVEK", "rolvek"), f.line("Help.txt", "Help.txt"), f.line("rolvek.CFG", "rolvek.CFG"),
                     f.network + "/../outside.txt, " + f.program + "/outside.txt"});

        // The program that is ending: the updater must wait for it.
        qint64 pid = 0;
        QVERIFY(QProcess::startDetached("sleep", {"1"}, {}, &pid));
        QElapsedTimer clock;
        clock.start();
        QProcess updater;
        updater.start(test::binDir() + "/UpdApp", {f.list(), QString::number(pid)});
        QVERIFY2(updater.waitForFinished(30000), "UpdApp did not finish");
        const QString log = QString::fromUtf8(updater.readAllStandardError());
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(updater.exitCode(), 1);

        QCOMPARE(test::fileBytes(f.program + "/rolvek"), newProgram);
        QCOMPARE(test::fileBytes(f.program + "/Help.txt"), QByteArray("new help"));
        QCOMPARE(test::fileBytes(f.program + "/rolvek.CFG"), QByteArray("local settings"));
        QVERIFY(!QFile::exists(f.program + "/outside.txt"));
        QVERIFY2(log.contains("refused line 3 (the settings database"), qPrintable(log));
        QVERIFY2(log.contains("refused line 4"), qPrintable(log));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.program + "/started.txt"), 10000);
        QTRY_COMPARE(test::fileBytes(f.program + "/started.txt").trimmed(),
                     QFileInfo(f.program).canonicalFilePath().toUtf8());
    }

    // A full disk in the program folder: the new program (71,680 bytes) and its help file are
    // written out beside the old ones first, so short of room for both nothing is replaced, the
    // updater says which file failed, exits 4 and starts nothing; with room it updates and starts.
    void realRunOnAFullDisk_data() { test::SmallDisk::addRoomRows(); }
    void realRunOnAFullDisk()
    {
        test::SmallDisk disk{test::SmallDisk::rowKind()};
        QVERIFY2(disk.isValid(), test::SmallDisk::NotReady);
        QTemporaryDir network;
        const QByteArray program = newProgram + "# " + QByteArray(71680 - newProgram.size() - 3, 'p') + "\n";
        const QByteArray help(20000, 'h');
        test::writeFile(network.filePath("ROLVEK"), program, QFile::ExeOwner);
        test::writeFile(network.filePath("Help.txt"), help);
        const QByteArray oldProgram = "#!/bin/sh\npwd > started.txt\n# the old program\n";
        test::writeFile(disk.file("rolvek"), oldProgram, QFile::ExeOwner);
        test::writeFile(disk.file("Help.txt"), "old help");
        const QString list = disk.file("rolvek.dat");
        test::writeFile(list, (network.filePath("ROLVEK") + ", " + disk.file("rolvek") + "\r\n" +
                               network.filePath("Help.txt") + ", " + disk.file("Help.txt") + "\r\n")
                                  .toUtf8());
        const auto used = [&](qint64 size) {
            return disk.kind() == test::SmallDisk::Tmpfs ? (size + 4095) / 4096 * 4096 : size;
        };
        const qint64 needed = used(program.size()) + used(help.size());
        const qint64 room = disk.rowRoomFor(needed);
        disk.leaveFree(room);

        QProcess updater;
        updater.setProcessEnvironment(disk.environment());
        updater.start(test::binDir() + "/UpdApp", {list});
        QVERIFY2(updater.waitForFinished(30000), "UpdApp did not finish");
        disk.lift();
        const QString log = QString::fromUtf8(updater.readAllStandardError());
        const bool kept = test::fileBytes(disk.file("rolvek")) == oldProgram;
        qInfo("%s: %lld bytes to write, %lld free: exit %d, %s", qPrintable(disk.kindName()), needed, room,
              updater.exitCode(), kept ? "old files kept" : "updated");
        QCOMPARE(QDir(disk.path()).entryList({".*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
        if (room >= needed) {
            QCOMPARE(updater.exitCode(), 0);
            QCOMPARE(test::fileBytes(disk.file("rolvek")), program);
            QCOMPARE(test::fileBytes(disk.file("Help.txt")), help);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(disk.file("started.txt")), 10000);
            return;
        }
        QCOMPARE(updater.exitCode(), 4);
        QVERIFY2(!log.contains("UpdApp: updated"), qPrintable(log));
        QVERIFY2(log.contains("could not update " + disk.file("rolvek") + ": No space left on device") ||
                     log.contains("could not update " + disk.file("Help.txt") + ": No space left on device"),
                 qPrintable(log));
        QVERIFY2(log.contains("the program is not started"), qPrintable(log));
        QCOMPARE(test::fileBytes(disk.file("rolvek")), oldProgram);
        QCOMPARE(test::fileBytes(disk.file("Help.txt")), QByteArray("old help"));
        QVERIFY(!QFile::exists(disk.file("started.txt")));
    }

    void realRunWithoutList()
    {
        QProcess updater;
        updater.start(test::binDir() + "/UpdApp", {});
        QVERIFY(updater.waitForFinished(10000));
        QCOMPARE(updater.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestUpdApp)
#include "test_updapp.moc"
