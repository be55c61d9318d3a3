#include "ScopedValue.h"
#include "TestSupport.h"

#include "common/FatalError.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "common/Services.h"
#include "common/Trap.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/RtError.h"
#include "platform/system/Shell.h"
#include "platform/windows/WindowInUse.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace rolvek;

class TestFatalError : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;

    // The window the routines under test show their boxes from; the fatal report deletes it with
    // every other window.
    QPointer<QWidget> m_inUse;

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        test::setProgramIdentity(m_dir->path());
        m_inUse = new QWidget;
        setWindowMsgTitle(m_inUse, "Maintain Database");
        resetLogForNewRun();
    }
    void cleanup()
    {
        resetLogForNewRun();
        delete m_inUse;
        delete m_dir;
    }

    void reportText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("errorLine");
        // clang-format off
        QTest::newRow("positive") << 94 << "Error:  94;  Invalid use of Null";
        QTest::newRow("negative, provider text") << -2147467259 << "Error: -2147467259;  Unspecified error";
        // clang-format on
    }
    void reportText()
    {
        QFETCH(int, number);
        QFETCH(QString, errorLine);
        test::Seams seams;
        ReportUnexpectedError("frmPersonal:cmdSave_Click", RtError(number, "Unspecified error"));
        const MsgBoxRecord box = MsgBoxScript::last();
        const QString expected = "Unexpected Error in frmPersonal:cmdSave_Click\r\n" + errorLine +
                                 "\r\nTerminating Rolvek Address Book\r\n"
                                 "Record this error information and contact Tech Support\r\n\r\n"
                                 "Press 'OK' to display the Error Log before terminating, or press 'CANCEL' to "
                                 "terminate the application without viewing the log.";
        QCOMPARE(box.text, expected);
        QCOMPARE(box.title, QString("Maintain Database"));
        QCOMPARE(box.icon, int(vbCritical));
        QCOMPARE(box.buttons, int(vbOKCancel));
        QCOMPARE(box.defaultButton, 2);
        QCOMPARE(seams.endCount(), 1);
        const QString log = QString::fromLocal8Bit(test::fileBytes(program().AppFolder + "rolvek.log"));
        QVERIFY(log.contains("Unexpected Error in frmPersonal:cmdSave_Click\r\n" + errorLine));
    }

    void cancelEndsWithoutViewer()
    {
        test::Seams seams;
        int closedAll = 0, closedData = 0, unloaded = 0;
        const test::ScopedValue services(common::services, common::Services{.closeDatabases = [&] { ++closedAll; },
                                                                            .closeDataDatabase = [&] { ++closedData; },
                                                                            .unloadAllForms = [&] { ++unloaded; }});
        ReportUnexpectedError("Module1:Main", RtError(5));
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QVERIFY(Shell::Script::calls().isEmpty());
        QCOMPARE(closedAll, 1);
        QCOMPARE(closedData, 1);
        QCOMPARE(unloaded, 1);
        QCOMPARE(seams.endCount(), 1);
    }

    void okShowsNoticeAndOpensLog()
    {
        test::Seams seams;
        MsgBoxScript::queueAnswer(vbOK);
        ReportUnexpectedError("Module1:Main", RtError(94));
        const auto shown = MsgBoxScript::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].text,
                 QString("Opening Error Log for viewing.\r\nBe sure to print the log for future reference."));
        QCOMPARE(shown[1].icon, int(vbInformation));
        const auto calls = Shell::Script::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, QString("textViewer"));
        QCOMPARE(calls[0].target, program().AppFolder + "rolvek.log");
        QCOMPARE(seams.endCount(), 1);
    }

    void failingClosersDoNotStopTheEnd()
    {
        test::Seams seams;
        const test::ScopedValue services(common::services,
                                         common::Services{.closeDatabases = [] { throw RtError(3704); },
                                                          .closeDataDatabase = [] { throw RtError(91); }});
        ReportUnexpectedError("X", RtError(5));
        QCOMPARE(seams.endCount(), 1);
    }

    void trapSendsUnhandledErrorsToReporter()
    {
        test::Seams seams;
        const bool ok = Trap("frmEnvelope:cmdSave_Click", [] { throw RtError(Err::ColumnNotFound); });
        QVERIFY(!ok);
        QVERIFY(MsgBoxScript::last().text.startsWith("Unexpected Error in frmEnvelope:cmdSave_Click\r\nError:  3061;"));
        QCOMPARE(seams.endCount(), 1);
        QVERIFY(Trap("fine", [] {}));
    }

    // The numbers a procedure expects end its body without a report; any other fault of the
    // program is fatal, and any other error the database reports is told.
    void trapWithExpectedNumbers_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("told");
        // clang-format off
        QTest::newRow("expected")                 << int(Err::NoCurrentRecord) << false << false;
        QTest::newRow("also expected")            << int(Err::CancelSelected)  << false << false;
        QTest::newRow("not expected, a fault")    << int(Err::ColumnNotFound)  << true  << false;
        QTest::newRow("not expected, the user's") << int(Err::DuplicateKey)    << false << true;
        // clang-format on
    }
    void trapWithExpectedNumbers()
    {
        QFETCH(int, thrown);
        QFETCH(bool, reported);
        QFETCH(bool, told);
        test::Seams seams;
        bool afterThrow = false;
        const bool ok = Trap("frmLabels:cmdPrint_Click", {Err::NoCurrentRecord, Err::CancelSelected}, [&] {
            throw RtError(thrown);
            afterThrow = true;
        });
        QVERIFY(!ok);
        QVERIFY(!afterThrow);
        QCOMPARE(MsgBoxScript::shown().size(), reported || told ? 1 : 0);
        QCOMPARE(seams.endCount(), reported ? 1 : 0);
    }

    // Ignoring gives the number of the error it ignored, and passes every other error on.
    void ignoringPassesOtherErrorsOn()
    {
        QCOMPARE(Ignoring({Err::ItemNotFound}, [] {}), 0);
        QCOMPARE(Ignoring({Err::ItemNotFound, Err::ObjectClosed}, [] { throw RtError(Err::ObjectClosed); }),
                 int(Err::ObjectClosed));
        QCOMPARE(test::rtErrorOf([] { Ignoring({Err::ItemNotFound}, [] { throw RtError(Err::InvalidUseOfNull); }); }),
                 int(Err::InvalidUseOfNull));
    }

    // An error of the standard library in a trapped body is reported, never escapes.
    void trapReportsOtherExceptions()
    {
        test::Seams seams;
        QVERIFY(!Trap("modReports:PrintReport", [] { throw std::runtime_error("bad"); }));
        QVERIFY(MsgBoxScript::last().text.startsWith("Unexpected Error in modReports:PrintReport\r\nError:  5;"));
    }

    void terminateProgram()
    {
        test::Seams seams;
        int closed = 0;
        const test::ScopedValue services(common::services, common::Services{.closeDatabases = [&] { ++closed; }});
        TerminateProgram(2);
        const MsgBoxRecord box = MsgBoxScript::last();
        QCOMPARE(box.text, QString("Program terminated by user"));
        QCOMPARE(box.icon, int(vbExclamation));
        QCOMPARE(box.title, QString("Maintain Database"));
        QCOMPARE(closed, 1);
        QCOMPARE(seams.endCount(), 1);
        QVERIFY(!QFile::exists(program().AppFolder + "rolvek.log"));
    }

    void redactSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        // clang-format off
        QTest::newRow("jet") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=pa55" << "pa55";
        QTest::newRow("odbc braces") << "DRIVER={MySQL ODBC Driver};UID=me;PWD={se;cr}}et};DATABASE=x" << "se;cr}}et";
        QTest::newRow("password quoted") << "User ID=sa;Password=\"q;uoted\";Initial Catalog=x" << "q;uoted";
        QTest::newRow("lower case at end") << "uid=me;pwd=tail" << "tail";
        QTest::newRow("blank around equals") << "Password = spaced ;x=1" << "spaced";
        // clang-format on
    }
    void redactSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        const QString out = RedactSecrets(text);
        QVERIFY2(!out.contains(secret), qPrintable(out));
        QVERIFY(out.contains("*****"));
    }

    void redactKeepsOrdinaryText()
    {
        QCOMPARE(RedactSecrets("Form Loaded: frmDatabase"), QString("Form Loaded: frmDatabase"));
        QCOMPARE(RedactSecrets("Data Source=C:/x.mdb;Mode=Share"), QString("Data Source=C:/x.mdb;Mode=Share"));
    }
};

QTEST_MAIN(TestFatalError)
#include "test_fatalerror.moc"
