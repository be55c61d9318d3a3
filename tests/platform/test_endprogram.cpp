/*
 * Checks that EndProgram ends a process with the given code while a connection is still open, and
 * that a row inserted before it is kept. The executable plays both parts: the test starts its own
 * binary with a special argument, main sends that start to endWithOpenConnection, and the parent
 * reopens the file once the child is gone.
 */
#include "platform/system/EndProgram.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace rolvek;

namespace {

// Run as a child: keep a database open in a global, as the program does, and end the program.
Connection g_open;

int endWithOpenConnection(const QString& file)
{
    Connection::CreateLocalDatabase(file, "pw");
    g_open.OpenLocal(file, "pw");
    g_open.Execute("CREATE TABLE t (a INTEGER)");
    g_open.Execute("INSERT INTO t VALUES (?)", {42});
    EndProgram(3);
    return 99; // not reached: the real ending never returns
}

} // namespace

class TestEndProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endsWithItsCodeAndKeepsCommittedData()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("open.db");
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--end-with-open-connection", file});
        // A child that hangs while ending fails here after 20 seconds.
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Had EndProgram returned, main would pass on 99 instead of 3.
        QCOMPARE(child.exitCode(), 3);

        Connection again;
        again.OpenLocal(file, "pw");
        Recordset rs = again.OpenRecordset("SELECT a FROM t");
        QCOMPARE(rs.fieldInt("a"), 42);
        again.Close();
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--end-with-open-connection")
        return endWithOpenConnection(QString::fromLocal8Bit(argv[2]));
    TestEndProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_endprogram.moc"
