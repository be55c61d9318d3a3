#include "TestSupport.h"

#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "platform/dialogs/MsgBox.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace rolvek;

namespace {

QStringList logLines(const QString& path)
{
    QString text = QString::fromLocal8Bit(test::fileBytes(path));
    QStringList lines = text.split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestRunLog : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;
    QDateTime m_now;

    QString logPath() const { return program().AppFolder + "rolvek.log"; }
    QString copyPath() const { return program().AppFolder + "rolvekError.log"; }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        test::setProgramIdentity(m_dir->path());
        m_now = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0));
        setLogClock([this] { return m_now; });
        resetLogForNewRun();
    }
    void cleanup()
    {
        resetLogForNewRun();
        setLogClock({});
        delete m_dir;
    }

    void firstStartWritesHeaderThenEntries()
    {
        WriteLog("Initializing Program...");
        m_now = m_now.addSecs(5);
        WriteLog("Form Loaded: MainMenu");
        const QStringList lines = logLines(logPath());
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith("Program: rolvek; Version: 4.03.0009; Date: 01/02/2026; Time: "));
        QVERIFY(lines[1].startsWith("OS: "));
        QCOMPARE(lines[1].count('\t'), 4);
        QCOMPARE(lines[2], "Examining Error File: '" + logPath() + "'");
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QString("Log started: 12/15/2026"));
        QCOMPARE(lines[5], QString("Initializing Program...: ").leftJustified(49, ' ') + "10:00:00");
        QCOMPARE(lines[6], QString("Form Loaded: MainMenu: ").leftJustified(49, ' ') + "10:00:05 Elapsed: 00:00:05");
    }

    void oldLogWithoutFatalReportLeavesErrorCopy()
    {
        test::writeFile(logPath(), "Log started: 12/14/2026\r\nSome entry: 09:00:00\r\n");
        test::writeFile(copyPath(), "previous copy");
        WriteLog("x");
        const QStringList lines = logLines(logPath());
        QCOMPARE(lines[3], QString("No Errors Found in Error Log."));
        QCOMPARE(lines[4], QString());
        QCOMPARE(test::fileBytes(copyPath()), QByteArray("previous copy"));
    }

    void oldLogWithFatalReportIsCopied()
    {
        const QByteArray old = "Log started: 12/14/2026\r\nunexpected error in frmX:cmdSave_Click\r\n"
                               "Error:  94;  Invalid use of Null\r\nTerminating Rolvek\r\nmore\r\n";
        test::writeFile(logPath(), old);
        test::writeFile(copyPath(), "older copy");
        WriteLog("x");
        const QStringList lines = logLines(logPath());
        QCOMPARE(lines[3], QString("Errors Found in Error Log "));
        QCOMPARE(lines[4], "Copying '" + logPath() + "' to '" + copyPath() + "'");
        QCOMPARE(lines[5], QString());
        QCOMPARE(test::fileBytes(copyPath()), old);
    }

    void elapsedTime_data()
    {
        QTest::addColumn<QTime>("since");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("five seconds") << QTime(10, 0, 0) << QTime(10, 0, 5) << "00:00:05";
        QTest::newRow("across midnight") << QTime(23, 59, 55) << QTime(0, 0, 5) << "00:00:10";
        QTest::newRow("h m s") << QTime(8, 0, 0) << QTime(9, 2, 3) << "01:02:03";
        QTest::newRow("same time") << QTime(8, 0, 0) << QTime(8, 0, 0) << "00:00:00";
        // clang-format on
    }
    void elapsedTime()
    {
        QFETCH(QTime, since);
        QFETCH(QTime, now);
        QFETCH(QString, text);
        QCOMPARE(ElapsedTime(since, now), text);
    }

    void multiLineEntryPutsTimeAfterLastLine()
    {
        WriteLogLines({"one", "two", "three"});
        const QStringList lines = logLines(logPath());
        QCOMPARE(lines.mid(5, 2), QStringList({"one", "two"}));
        QCOMPARE(lines[7], QString("three: ").leftJustified(49, ' ') + "10:00:00");
    }

    void longEntryKeepsOneBlankBeforeTime()
    {
        const QString text(60, 'a');
        WriteLog(text);
        QCOMPARE(logLines(logPath()).last(), text + ":  10:00:00");
    }

    void closeAllReopensAndAppends()
    {
        WriteLog("before");
        CloseAllDAO();
        m_now = m_now.addSecs(3723);
        WriteLog("after");
        const QStringList lines = logLines(logPath());
        QCOMPARE(lines.filter("Log started:").size(), 1);
        QVERIFY(lines[5].startsWith("before: "));
        QCOMPARE(lines.last(), QString("after: ").leftJustified(49, ' ') + "11:02:03 Elapsed: 01:02:03");
    }

    // Text from outside cannot start a line of its own: every control character shows as an escape.
    static int modeOf(const QString& path)
    {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    void controlCharactersAreEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("CR LF")          << "4.04\r\nUnexpected Error in X" << "4.04\\r\\nUnexpected Error in X";
        QTest::newRow("lone CR")        << "a\rb"                         << "a\\rb";
        QTest::newRow("lone LF")        << "a\nb"                         << "a\\nb";
        QTest::newRow("tab and bell")   << "a\tb\x07" "c"                << "a\\tb\\x07c";
        QTest::newRow("terminal code")  << "\x1b[31mred"                  << "\\x1b[31mred";
        QTest::newRow("delete")         << "a\x7f"                        << "a\\x7f";
        QTest::newRow("next line")      << QString("a") + QChar(0x85) + "b"   << "a\\x85b";
        QTest::newRow("line separator") << QString("a") + QChar(0x2028) + "b" << "a\\x2028b";
        QTest::newRow("plain text")     << "Form Loaded: Main Menu"        << "Form Loaded: Main Menu";
        // clang-format on
    }
    void controlCharactersAreEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        WriteLog(text);
        const QStringList lines = logLines(logPath());
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[5], QString(shown + ": ").leftJustified(49, ' ') + "10:00:00");
    }

    // A server's text that looks like a fatal report is not taken for one at the next start.
    void forgedFatalReportIsNotTakenForOne()
    {
        WriteLog("A new version is available: 4.04\r\nUnexpected Error in modUpdates\r\nError:  5;  x\r\n"
                 "Terminating Rolvek");
        resetLogForNewRun();
        WriteLog("next start");
        QCOMPARE(logLines(logPath())[3], QString("No Errors Found in Error Log."));
        QVERIFY(!QFile::exists(copyPath()));
    }

    // No user name or password of an address, and no password of a connection, however quoted.
    void secretsAreRedacted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("kept"); // a part after the secret that still shows
        // clang-format off
        QTest::newRow("address user and password") << "Downloading http://bobuser:Hq7pass@www.rolvek.example/ROLVEK/version.txt" << QStringList{"bobuser", "Hq7pass"} << "www.rolvek.example/ROLVEK/version.txt";
        QTest::newRow("address user only")         << "https://aliceuser@host.example/a"                       << QStringList{"aliceuser"}        << "host.example/a";
        QTest::newRow("Jet password")              << "Data Source=x.mdb;Jet OLEDB:Database Password=Zk3secret;Mode=ReadWrite" << QStringList{"Zk3secret"} << "Mode=ReadWrite";
        QTest::newRow("braced with ; and }}")      << "DRIVER={x};PWD={Ab1}}Cd2;Ef3};UID=u"                    << QStringList{"Ab1", "Cd2", "Ef3"} << "UID=u";
        QTest::newRow("double-quoted with ;")      << "PWD=\"Gh4;Ij5\";UID=u"                                   << QStringList{"Gh4", "Ij5"}       << "UID=u";
        QTest::newRow("doubled quote inside")      << "Password=\"Kl6\"\"Mn7;Op8\";UID=u"                         << QStringList{"Kl6", "Mn7", "Op8"} << "UID=u";
        QTest::newRow("single-quoted with \" ;")  << "Password='Qr9\"St1;Uv2';UID=u"                              << QStringList{"Qr9", "St1", "Uv2"} << "UID=u";
        QTest::newRow("unterminated quote")        << "PWD=\"Wx3;Yz4;UID=u"                                      << QStringList{"Wx3", "Yz4", "UID=u"} << "";
        QTest::newRow("quote inside a bare value") << "PWD=Ba5\"Dc6;Fe7\";UID=u"                                  << QStringList{"Ba5", "Dc6", "Fe7"} << "";
        QTest::newRow("text after the brace")      << "PWD={Hg8}Ji9;Lk1;UID=u"                                   << QStringList{"Hg8", "Ji9", "Lk1"} << "";
        QTest::newRow("blanks around =")           << "Database Password = Nm2 Po3 ;Mode=Read"                   << QStringList{"Nm2", "Po3"}       << "Mode=Read";
        QTest::newRow("another key of the kind")   << "OldPwd=Rq4;NewPassword=St5;x=1"                           << QStringList{"Rq4", "St5"}       << "x=1";
        // clang-format on
    }
    void secretsAreRedacted()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QString, kept);
        WriteLog(text);
        const QString log = QString::fromLocal8Bit(test::fileBytes(logPath()));
        for (const QString& secret : secrets)
            QVERIFY2(!log.contains(secret), qPrintable(secret + " in " + log));
        QVERIFY2(log.contains(kept), qPrintable(log));
    }

    // The log and the copy of a log with a fatal report are the user's alone.
    void logFilesArePrivate()
    {
        test::writeFile(logPath(), "Log started: 12/14/2026\r\nUnexpected Error in X\r\nTerminating Rolvek\r\n");
        QVERIFY(QFile::setPermissions(logPath(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        WriteLog("x");
        QCOMPARE(modeOf(logPath()), 0600);
        QCOMPARE(modeOf(copyPath()), 0600);
        QFile::remove(logPath());
        resetLogForNewRun();
        WriteLog("new log");
        QCOMPARE(modeOf(logPath()), 0600);
    }

    // A link (symbolic or hard) or a pipe at the log's or the error copy's name, put there before
    // the run or between a close and the next entry: the file linked stays byte for byte as it was,
    // with its own mode, nothing waits on the pipe, and the log is a file of its own.
    void linksAtTheLogsNamesAreNotFollowed_data()
    {
        QTest::addColumn<QString>("linked"); // "log", "log after a close", "error copy", "dangling log"
        QTest::addColumn<QString>("kind");   // "symbolic", "hard", "pipe"
        // clang-format off
        QTest::newRow("log") << "log" << "symbolic";
        QTest::newRow("log after a close") << "log after a close" << "symbolic";
        QTest::newRow("error copy") << "error copy" << "symbolic";
        QTest::newRow("dangling log") << "dangling log" << "symbolic";
        QTest::newRow("hard link: log") << "log" << "hard";
        QTest::newRow("hard link: log after a close") << "log after a close" << "hard";
        QTest::newRow("hard link: error copy") << "error copy" << "hard";
        QTest::newRow("pipe: log") << "log" << "pipe";
        QTest::newRow("pipe: log after a close") << "log after a close" << "pipe";
        // clang-format on
    }
    void linksAtTheLogsNamesAreNotFollowed()
    {
        QFETCH(QString, linked);
        QFETCH(QString, kind);
        const QString target = m_dir->path() + "/other.txt";
        const QByteArray targetBytes = "Unexpected Error in someone else's file\r\nTerminating\r\n";
        const bool hasTarget = linked != "dangling log" && kind != "pipe";
        if (hasTarget) {
            test::writeFile(target, targetBytes);
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        }
        if (linked == "error copy")
            test::writeFile(logPath(), "Log started: 12/14/2026\r\nUnexpected Error in X\r\nTerminating Rolvek\r\n");
        if (linked == "log after a close") {
            WriteLog("before");
            CloseAllDAO();
            QVERIFY(QFile::remove(logPath()));
        }
        const QByteArray name = QFile::encodeName(linked == "error copy" ? copyPath() : logPath());
        if (kind == "symbolic")
            QVERIFY(QFile::link(target, QFile::decodeName(name)));
        else if (kind == "hard")
            QCOMPARE(::link(QFile::encodeName(target).constData(), name.constData()), 0);
        else
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);

        WriteLog("entry");
        const QStringList lines = logLines(logPath());
        const QFileInfo log(logPath());
        QVERIFY(log.isFile() && !log.isSymLink());
        QCOMPARE(modeOf(logPath()), 0600);
        QVERIFY(lines.last().startsWith("entry: "));
        if (linked == "error copy") {
            QVERIFY(!QFileInfo(copyPath()).isSymLink());
            QCOMPARE(modeOf(copyPath()), 0600);
            QVERIFY(test::fileBytes(copyPath()).contains("Unexpected Error in X"));
        } else {
            // What stood at the name was no old log of ours: nothing of it is examined or copied.
            QVERIFY(!QFile::exists(copyPath()));
        }
        if (linked == "dangling log") {
            QVERIFY(!QFile::exists(target));
        } else if (hasTarget) {
            QCOMPARE(test::fileBytes(target), targetBytes);
            QCOMPARE(modeOf(target), 0604);
        }
    }

    void passwordsNeverReachTheLog()
    {
        WriteLog("Connecting Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Jet OLEDB:Database Password=s3cret");
        QVERIFY(!test::fileBytes(logPath()).contains("s3cret"));
    }

    void unwritableFolderDropsEntriesSilently()
    {
        // A folder that cannot hold files, whatever the user's rights: a path below a plain file.
        test::writeFile(program().AppFolder + "plainfile", "x");
        program().AppFolder += "plainfile/";
        test::Seams seams;
        WriteLog("lost");
        WriteLog("lost too");
        QVERIFY(!QFile::exists(logPath()));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }
};

QTEST_MAIN(TestRunLog)
#include "test_runlog.moc"
