// The real program, started as a user starts it: from its own folder, once and twice.
#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/SingleInstance.h"
#include "shell/MainMenu.h"
#include "shell/Module1.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

using namespace rolvek;

namespace {

constexpr char ReadyEntry[] = "Please select an item from the menu bar";
constexpr int StartTimeoutMs = 20000;

// Waits until the program's log holds the line the main window writes when it is ready: once
// at its load and once more when it is first activated.
bool waitForMainWindow(const QString& folder, QProcess& program, int readyLines = 2, int timeoutMs = StartTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && program.state() != QProcess::NotRunning) {
        if (test::logEntries(folder + "rolvek.log").count(ReadyEntry) >= readyLines)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// A program folder of its own with the real executable in it, and a private folder for the
// instance guard so that no other run of the tests can answer.
struct ProgramCopy
{
    test::TempProgramFolder folder;
    QTemporaryDir sockets;

    ProgramCopy()
    {
        const QString exe = folder.file("rolvek");
        QFile::copy(test::binDir() + "/rolvek", exe);
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    }

    void start(QProcess& p, const QString& configFolder = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ROLVEK_NO_PAUSE", "1");
        env.insert("TMPDIR", sockets.path());
        env.insert("XDG_RUNTIME_DIR", sockets.path());
        if (!configFolder.isEmpty())
            env.insert("XDG_CONFIG_HOME", configFolder);
        p.setProcessEnvironment(env);
        p.setProgram(folder.file("rolvek"));
        p.start();
    }
};

// A settings file grown to about 40 MB (the keys of printers, ports and folders of years of use,
// in many sections), with the program's own keys among them.
QByteArray largeSettingsFile()
{
    QByteArray bytes = "[Directories]\nNDIR=\n";
    const QByteArray value = QByteArray(72, 'v');
    for (int section = 0; bytes.size() < 40 * 1024 * 1024; ++section) {
        bytes += "[Printer%20Line%20Offset%20" + QByteArray::number(section) + "]\n";
        for (int key = 0; key < 400; ++key)
            bytes += "Office%20Jet%20" + QByteArray::number(key) + "=" + value + "\n";
    }
    return bytes + "[Dialer]\nAnswer%20Timeout=60\n";
}

// Every file below a folder with its bytes, to tell whether a run wrote any of them.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = test::fileBytes(path);
    }
    return files;
}

// A system installation as the package lays it out: the executable in bin/, the installation's
// files in share/rolvek/, and a data folder of the user's own.
struct InstalledCopy
{
    QTemporaryDir root;
    QTemporaryDir userData;
    QTemporaryDir sockets;
    QString bin = root.filePath("bin");
    QString files = root.filePath("share/rolvek");

    InstalledCopy()
    {
        const test::TempProgramFolder image;
        for (auto [name, bytes] : filesBelow(image.path()).asKeyValueRange())
            test::writeFile(files + "/" + name, bytes);
        QDir().mkpath(bin);
        QFile::copy(test::binDir() + "/rolvek", bin + "/rolvek");
    }
    QString userFolder() const { return userData.filePath("rolvek") + "/"; }

    void start(QProcess& p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ROLVEK_NO_PAUSE", "1");
        env.insert("XDG_DATA_HOME", userData.path());
        env.insert("TMPDIR", sockets.path());
        env.insert("XDG_RUNTIME_DIR", sockets.path());
        p.setProcessEnvironment(env);
        p.setProgram(bin + "/rolvek");
        p.start();
    }
};

void stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsToTheMainWindow()
    {
        ProgramCopy copy;
        QProcess program;
        copy.start(program);
        QVERIFY(program.waitForStarted());
        QVERIFY2(waitForMainWindow(copy.folder.path(), program), qPrintable(program.readAllStandardError()));

        const QStringList lines = QString::fromLocal8Bit(test::fileBytes(copy.folder.file("rolvek.log"))).split("\r\n");
        QVERIFY(lines.value(0).startsWith("Program: rolvek; Version: 1.00.0001; Date: "));
        QVERIFY(lines.value(1).startsWith("OS: "));
        QCOMPARE(lines.value(2), "Examining Error File: '" + copy.folder.file("rolvek.log") + "'");
        QVERIFY(lines.contains("Log started: " + QDate::currentDate().toString("MM/dd/yyyy")));
        const QStringList entries = test::logEntries(copy.folder.file("rolvek.log"));
        // The splash window first; later the main window's load, then its first activation (the
        // databases' entries come in between).
        QCOMPARE(entries.value(0), QString("Form Loaded: SplashScreen"));
        // The rates and then the modem setup are read after the main window's load and before it is shown.
        const QStringList expected{"Form Loaded: MainMenu",
                                   "Initializing Program...",
                                   "Please select an item from the menu bar",
                                   "Loading Stamp Rates",
                                   "Loading Stamp Dialer",
                                   "Loading Main Menu Screen",
                                   "Please select an item from the menu bar"};
        qsizetype at = 0;
        for (const QString& e : expected) {
            at = entries.indexOf(e, at);
            QVERIFY2(at >= 0, qPrintable(e + " not in order in " + entries.join(" | ")));
            ++at;
        }
        QCOMPARE(program.state(), QProcess::Running);
        stop(program);
    }

    // A settings file of 40 MB stalls no start: the program reaches its main window and keeps the
    // file as its settings.
    void aLargeSettingsFileDoesNotStallTheStart()
    {
        ProgramCopy copy;
        QTemporaryDir config;
        const QString settings = config.filePath("rolvek/rolvek.ini");
        test::writeFile(settings, largeSettingsFile());
        QProcess program;
        copy.start(program, config.path());
        QVERIFY(program.waitForStarted());
        // Generous for a loaded machine: the start stalled for minutes when each key read the
        // file again.
        QVERIFY2(waitForMainWindow(copy.folder.path(), program, 2, 240000), qPrintable(program.readAllStandardError()));
        stop(program);
        QVERIFY(!QFileInfo::exists(settings + ".unreadable"));
        QVERIFY(QFileInfo(settings).size() >= 40 * 1024 * 1024);
    }

    // Installed for the whole system, the program runs on a copy in the user's own data folder, made
    // at the first start, and never writes the installed files (not even run by root, who could).
    void anInstalledProgramRunsOnTheUsersOwnCopy()
    {
        InstalledCopy copy;
        const QMap<QString, QByteArray> installed = filesBelow(copy.files);
        for (int run = 1; run <= 2; ++run) {
            QProcess program;
            copy.start(program);
            QVERIFY(program.waitForStarted());
            QVERIFY2(waitForMainWindow(copy.userFolder(), program), qPrintable(program.readAllStandardError()));
            stop(program);
        }
        for (const QString& name : installed.keys())
            QVERIFY2(QFileInfo::exists(copy.userFolder() + name), qPrintable(name + " is not in the user's copy"));
        QVERIFY(!QFileInfo::exists(copy.userFolder() + "rolvek"));
        QVERIFY(QFileInfo::exists(copy.userFolder() + "rolvek.log"));
        QCOMPARE(filesBelow(copy.files), installed);
        QCOMPARE(QDir(copy.bin).entryList(QDir::Files | QDir::Hidden), QStringList{"rolvek"});
    }

    // Without a window system the program says so in one line and ends with 1, never a core dump.
    void withoutADisplayItSaysSoAndEnds()
    {
        ProgramCopy copy;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        program.setProcessEnvironment(env);
        program.start(copy.folder.file("rolvek"));
        QVERIFY(program.waitForFinished(StartTimeoutMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(program.readAllStandardError(),
                 QByteArray("rolvek needs a graphical desktop, and no display was found.\n"));
    }

    void secondStartHandsOverAndEnds()
    {
        ProgramCopy copy;
        QProcess first;
        copy.start(first);
        QVERIFY(waitForMainWindow(copy.folder.path(), first));
        const QByteArray logBefore = test::fileBytes(copy.folder.file("rolvek.log"));

        QProcess second;
        copy.start(second);
        QVERIFY(second.waitForFinished(StartTimeoutMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // It ended before its splash window: not one line of the first copy's log was touched.
        QCOMPARE(test::fileBytes(copy.folder.file("rolvek.log")), logBefore);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // The first copy busy (stopped, so it answers nobody for as long as the second start waits): the
    // second still ends without touching its log or its place, and the first goes on once it is free.
    void secondStartWhileTheFirstIsBusyEnds()
    {
        ProgramCopy copy;
        QProcess first;
        copy.start(first);
        QVERIFY(waitForMainWindow(copy.folder.path(), first));
        const QByteArray logBefore = test::fileBytes(copy.folder.file("rolvek.log"));
        QVERIFY(::kill(pid_t(first.processId()), SIGSTOP) == 0);

        QProcess second;
        copy.start(second);
        const bool secondEnded = second.waitForFinished(StartTimeoutMs);
        const QByteArray logAfter = test::fileBytes(copy.folder.file("rolvek.log"));
        ::kill(pid_t(first.processId()), SIGCONT);
        QVERIFY(secondEnded);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(logAfter, logBefore);

        // The first copy still holds its place: a third start hands over to it as well.
        QProcess third;
        copy.start(third);
        QVERIFY(third.waitForFinished(StartTimeoutMs));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // A damaged installation file met by the start itself: one box naming the file and what is
    // wrong with it, then the end with a failure's status, without the unexpected-error report.
    void damagedInstallationEndsWithItsMessage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("how");       // "sql" on the control database, "bytes" written, "removed"
        QTest::addColumn<QByteArray>("damage"); // the statement, or the file's bytes
        QTest::addColumn<QString>("problem");
        // clang-format off
        QTest::newRow("settings table dropped") << QString("rolvek.CFG")       << "sql"     << QByteArray("DROP TABLE INIFile")  << "is not a database of the program, or holds no settings table";
        QTest::newRow("settings table emptied") << QString("rolvek.CFG")       << "sql"     << QByteArray("DELETE FROM INIFile") << "holds no settings record";
        QTest::newRow("control database empty") << QString("rolvek.CFG")       << "bytes"   << QByteArray()                      << "is damaged: it is empty";
        QTest::newRow("control database gone")  << QString("rolvek.CFG")       << "removed" << QByteArray()                      << "is missing";
        QTest::newRow("installation binary")    << QString("Installation.ini") << "bytes"   << QByteArray("\x7f" "ELF\x02\x01\0[\xff\xfe\x80=\x01", 13) << "is damaged: it holds no database settings";
        // clang-format on
    }
    void damagedInstallationEndsWithItsMessage()
    {
        QFETCH(QString, file);
        QFETCH(QString, how);
        QFETCH(QByteArray, damage);
        QFETCH(QString, problem);
        test::TempProgramFolder folder;
        test::Seams seams;
        test::setProgramIdentity(folder.path());
        if (how == "removed") {
            QVERIFY(QFile::remove(folder.file(file)));
        } else if (how == "sql") {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
            db.setDatabaseName(folder.file(file));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QString::fromUtf8(damage)));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("damage");
        } else {
            test::writeFile(folder.file(file), damage);
        }
        StartProgram();
        QCOMPARE(seams.endCount(), 1);
        QCOMPARE(seams.lastExitCode(), 1);
        QStringList boxes;
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            boxes << box.text;
        const QString what = file == "rolvek.CFG" ? "The control database '" : "The installation settings file '";
        QCOMPARE(boxes, QStringList{what + folder.file(file) + "' " + problem +
                                    ", so Rolvek Address Book cannot open its databases.\r\n"
                                    "Please reinstall the program or contact Technical Support."});
        const QStringList log = test::logEntries(folder.file("rolvek.log"));
        QVERIFY2(log.filter("Unexpected Error").isEmpty(), qPrintable(log.join("\n")));
        if (MainMenu::loaded())
            MainMenu::loaded()->close();
        CloseAllDAO();
        CloseDataDatabase();
        ControlDb.Close();
    }

    void secondStartBringsTheMinimisedMainWindowForward()
    {
        // This test is the earlier copy: its main window minimised, answering the guard as the program does.
        test::TempProgramFolder ours;
        QTemporaryDir sockets;
        qputenv("TMPDIR", sockets.path().toLocal8Bit());
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", sockets.path().toLocal8Bit());
        test::Seams seams;
        test::setProgramIdentity(ours.path());
        SingleInstance guard(program().ExeName);
        QVERIFY(guard.listen([] { bringWindowForward(MainMenu::instance()); }));
        MainMenu* mainWindow = MainMenu::instance();
        mainWindow->showMinimized();
        QTRY_VERIFY(mainWindow->isMinimized());

        ProgramCopy copy;
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", sockets.path());
        env.insert("XDG_RUNTIME_DIR", sockets.path());
        second.setProcessEnvironment(env);
        second.start(copy.folder.file("rolvek"));
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, StartTimeoutMs);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!mainWindow->isMinimized());
        QVERIFY(mainWindow->isVisible());
        QVERIFY(!QFileInfo::exists(copy.folder.file("rolvek.log")));
        qunsetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
