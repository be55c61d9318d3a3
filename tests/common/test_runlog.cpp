#include "TestSupport.h"

#include "common/CommonRoutines.h"
#include "platform/MsgBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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

    QString logPath() const { return AppFolder + "rolvek.log"; }
    QString copyPath() const { return AppFolder + "rolvekError.log"; }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        AppFolder = m_dir->path() + "/";
        ExeName = "rolvek";
        VersionText = "4.03.0009";
        ExeFileDate = "01/02/2026";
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
        QTest::newRow("five seconds") << QTime(10, 0, 0) << QTime(10, 0, 5) << "00:00:05";
        QTest::newRow("across midnight") << QTime(23, 59, 55) << QTime(0, 0, 5) << "00:00:10";
        QTest::newRow("h m s") << QTime(8, 0, 0) << QTime(9, 2, 3) << "01:02:03";
        QTest::newRow("same time") << QTime(8, 0, 0) << QTime(8, 0, 0) << "00:00:00";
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
        WriteLog("one\r\ntwo\r\nthree");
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

    void passwordsNeverReachTheLog()
    {
        WriteLog("Connecting Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Jet OLEDB:Database Password=s3cret");
        QVERIFY(!test::fileBytes(logPath()).contains("s3cret"));
    }

    void unwritableFolderDropsEntriesSilently()
    {
        // A folder that cannot hold files, whatever the user's rights: a path below a plain file.
        test::writeFile(AppFolder + "plainfile", "x");
        AppFolder += "plainfile/";
        test::Seams seams;
        WriteLog("lost");
        WriteLog("lost too");
        QVERIFY(!QFile::exists(logPath()));
        QVERIFY(MsgBoxScript::shown().isEmpty());
    }
};

QTEST_MAIN(TestRunLog)
#include "test_runlog.moc"
