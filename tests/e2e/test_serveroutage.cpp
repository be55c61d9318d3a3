// The program on a MariaDB server that stops in the middle of the user's work and comes back: the
// user is told, nothing typed is lost, no fatal report, and the work goes on once the server is back.
#include "common/ServerOutage.h"
#include "data/DataConnection.h"
#include "data/Services.h"
#include "data/ConnectString.h"
#include "data/SqlDialect.h"
#include "data/modOpenControlDB.h"
#include "data/modOpenDatabases.h"
#include "envelopes/AddressListModel.h"
#include "envelopes/frmAddress.h"
#include "envelopes/frmLookup.h"
#include "labels/frmLabels.h"
#include "framework/modFormControls.h"
#include "framework/RecordState.h"
#include "framework/SetToolBar.h"
#include "phonebook/PhoneDirectory.h"
#include "phonebook/frmDial.h"
#include "phonebook/frmPersonal.h"
#include "platform/dialogs/CommonDialog.h"
#include "platform/windows/MainForm.h"
#include "platform/system/EndProgram.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/windows/ProgramClose.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerWait.h"
#include "postage/frmStamps.h"
#include "reports/frmReports.h"
#include "reports/modPrintReports.h"
#include "reports/modReports.h"
#include "shell/MainMenu.h"

#include "../envelopes/test_addressing_fixture.h"
#include "FreshRun.h"
#include "ScopedValue.h"
#include "WaitWatch.h"
#include "ContactEditorOnServer.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTableWidget>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QPointer>
#include <QtTest>

#include <QThread>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>

using namespace rolvek;

namespace {

// Closes the window at the end of the test (none: nothing), and shows the main window it hid.
auto closedAtTheEnd(QWidget* window)
{
    return qScopeGuard([window = QPointer<QWidget>(window)] {
        if (window)
            closeByProgram(window);
        delete window.data();
        if (QWidget* main = mainForm())
            main->show();
    });
}

} // namespace

class TestServerOutage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_MARIADB(test::MariaDbServer());
        QVERIFY2(test::loadContactsTables(m_server),
                 "the private MariaDB server did not start with the contacts tables");
        QVERIFY(test::openControlDatabaseIn(m_folder));
        const test::MariaDbServer& server = m_server.server();
        // The bound on a statement, short so that a server that does not answer is met quickly.
        Connection::setDefaultCommandTimeout(commandBound);
        QString database = server.database;
        QCOMPARE(BuildConnectString(Providers::OdbcDriver, database, server.password, server.socket, server.user), 0);
        QCOMPARE(int(settings().SqlType), int(SqlDialects::MySql));
        Connection c;
        c.Open(m_server.userConnection());
        c.Execute("INSERT INTO Contacts (LastName, FirstName, Street, City, HomeAreaCode, HomePhone) "
                  "VALUES ('Ostermann', 'Lena', '3 List Lane', 'Springfield', '217', '5550100')");
    }
    void init()
    {
        QVERIFY(m_server.start());
        test::forgetBoxesAndDialogs();
    }
    void cleanup()
    {
        test::closeEditor(m_editor);
        QVERIFY(m_server.start());
        test::verifyNothingEnded(m_seams);
    }
    void cleanupTestCase() { test::closeProgramDatabases(); }

    // The server stops while a new contact is typed: Save tells the user, the contact stays on
    // screen to be saved, and the next Save stores it once the server is back.
    void saveDuringTheOutage()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Vogel", "Bruno", "7 Typed Street");
        m_server.stop();
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
        QVERIFY(m_editor->state().DataChanged);
        QCOMPARE(w.text("txtLastName"), QString("Vogel"));
        QCOMPARE(w.text("txtFirstName"), QString("Bruno"));
        QCOMPARE(w.text("txtStreet"), QString("7 Typed Street"));
        // Tried again while the server is still down: told again, still nothing lost.
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QCOMPARE(w.text("txtLastName"), QString("Vogel"));

        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(storedCount("Vogel"), 1);
        QCOMPARE(storedText("Vogel", "Street"), QString("7 Typed Street"));
    }

    // The server stops answering (paused, as behind a dropped network): the Save waits no longer
    // than the bound on a statement, the window paints meanwhile with the busy pointer and says it
    // waits, then the outage is told once and the contact stays typed; once
    // the server answers again the next Save stores it once.
    void saveWhileTheServerDoesNotAnswer()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Stille", "Pia", "5 Silent Street");
        bool busy = false;
        QStringList told;
        const test::WaitWatch watch(m_editor, [&] {
            busy =
                busy || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            if (auto* bar = m_editor->findChild<QStatusBar*>("StatusBar1"))
                told << bar->currentMessage();
        });
        QVERIFY(m_server.pause());
        auto resume = qScopeGuard([this] { m_server.resume(); });
        QElapsedTimer waited;
        waited.start();
        w.press("save");
        const qint64 ms = waited.elapsed();
        QVERIFY(m_server.resume());
        QVERIFY2(ms < 4 * 1000 * commandBound, qPrintable(QString("the save waited %1 ms").arg(ms)));
        QVERIFY2(busy, "no busy pointer while the server kept the window waiting");
        QVERIFY2(told.contains(QString::fromLatin1(detail::serverWaitText)), qPrintable(told.join("|")));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
        QCOMPARE(w.text("txtLastName"), QString("Stille"));
        QCOMPARE(w.text("txtStreet"), QString("5 Silent Street"));

        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(storedCount("Stille"), 1);
    }

    // Another session holds every contact (and the gaps between them) in a transaction, so a new
    // contact's Save waits past the bound on its answer, and the server stores it once that session
    // lets go. Told that it is not known whether it was stored; the next Save looks first, stores
    // it only where it was not, and is never refused as a duplicate of itself. Let go only after
    // the next Save, the first attempt is ended for good and the second is the one stored.
    void saveWhoseAnswerWasLost_data()
    {
        QTest::addColumn<bool>("letGoBeforeTheNextSave");
        QTest::addColumn<QString>("last");
        QTest::newRow("stored meanwhile") << true << "Spaet";
        QTest::newRow("still held at the next save") << false << "Spaeter";
    }
    void saveWhoseAnswerWasLost()
    {
        QFETCH(bool, letGoBeforeTheNextSave);
        QFETCH(QString, last);
        const QString unanswered = failureMessage(DbError(Err::WriteUnanswered));
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, last, "Jonas", "9 Late Lane");
        Connection holder;
        holder.Open(m_server.userConnection());
        holder.BeginTrans();
        holder.Query("SELECT * FROM Contacts FOR UPDATE");
        auto letGo = qScopeGuard([&holder] {
            if (holder.transactionLevel() > 0)
                holder.RollbackTrans();
        });
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{unanswered});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
        QCOMPARE(w.text("txtLastName"), last);
        QCOMPARE(w.text("txtStreet"), QString("9 Late Lane"));
        QCoreApplication::processEvents(); // the user's next step, with a bound of its own
        if (!letGoBeforeTheNextSave) {
            MsgBoxScript::clear();
            w.press("save");
            QCOMPARE(test::WindowDriver::boxTexts(), QStringList{unanswered});
            QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
            QCoreApplication::processEvents();
        }
        holder.CommitTrans();
        QTRY_COMPARE_WITH_TIMEOUT(storedCount(last), 1, 60000);

        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(w.text("txtLastName"), last);
        QCOMPARE(storedCount(last), 1);
        QCOMPARE(storedText(last, "Street"), QString("9 Late Lane"));
    }

    // The server stops answering in the middle of a step that writes a stored contact, deletes one
    // or reads a report on a connection of its own: the window paints all along, shows the busy
    // pointer and says it waits, while a timer's ticks and a queued call wait for the step to end;
    // it tells the outage once within the one bound the step has; what the user had stays.
    void stepWhileTheServerDoesNotAnswer_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("Modify + Save") << QString("save");
        QTest::newRow("Delete") << QString("delete");
        QTest::newRow("address list") << QString("report");
    }
    void stepWhileTheServerDoesNotAnswer()
    {
        QFETCH(QString, step);
        const QString name = "Pause" + step;
        std::function<void()> run;
        std::optional<test::WindowDriver> w;
        if (step == "report") {
            QFile::remove(reportTextFileName());
            CommonDialogScript::queueFile(reportTextFileName());
            run = [] {
                PrintReports(ReportNumbers::AddressList, "Address List",
                             {ReportOutput::Text, QDate(1900, 1, 1), QDate::currentDate()});
            };
        } else {
            w.emplace(openEditor());
            w->press("new");
            typeContact(*w, name, "Ida", "1 Stored Street");
            w->press("save");
            QCOMPARE(storedCount(name), 1);
            if (step == "save") {
                w->press("modify");
                w->type("txtStreet", "2 Paused Street");
            }
            run = [&] { w->press(step); };
        }
        QCoreApplication::processEvents();
        MsgBoxScript::clear();

        // A report runs with no window of its own: the window beside it shows the wait.
        std::unique_ptr<QWidget> beside;
        if (!w) {
            beside = std::make_unique<QWidget>();
            auto* bar = new QStatusBar(beside.get());
            bar->setObjectName("StatusBar1");
            beside->show();
            beside->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(beside.get()));
        }
        bool busy = false;
        QStringList told;
        const test::WaitWatch watch(nullptr, [&] {
            busy =
                busy || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            if (QWidget* active = QApplication::activeWindow())
                if (auto* bar = active->findChild<QStatusBar*>("StatusBar1"))
                    told << bar->currentMessage();
        });
        QVERIFY(m_server.pause());
        auto resume = qScopeGuard([this] { m_server.resume(); });
        // Queued, as a window queues a step its handler may not run itself; a queued call of another
        // part of the program, posted meanwhile, runs after it.
        QElapsedTimer clock;
        clock.start();
        qint64 ms = 0;
        bool stepDone = false;
        QEventLoop loop;
        QMetaObject::invokeMethod(
            this,
            [&] {
                run();
                ms = clock.elapsed();
                stepDone = true;
                loop.quit();
            },
            Qt::QueuedConnection);
        int postedWhileWaiting = 0;
        bool postedAfterStep = false;
        QMetaObject::invokeMethod(
            this,
            [&] {
                postedWhileWaiting += waitingForServer() ? 1 : 0;
                postedAfterStep = stepDone;
            },
            Qt::QueuedConnection);
        loop.exec();
        QCoreApplication::processEvents();
        QVERIFY(m_server.resume());

        QStringList boxes = test::WindowDriver::boxTexts();
        if (step == "delete" && !boxes.isEmpty() && boxes.first().startsWith("Are you sure"))
            boxes.removeFirst();
        QCOMPARE(boxes, QStringList{serverUnreachableMessage()});
        QVERIFY2(ms <= (commandBound + 1) * 1000, qPrintable(QString("the step took %1 ms").arg(ms)));
        QVERIFY2(watch.paintsWaiting > 0, "the windows did not paint while the server kept them waiting");
        QCOMPARE(watch.ticksWaiting, 0);
        QTRY_VERIFY(watch.ticksAfter > 0);
        QCOMPARE(postedWhileWaiting, 0);
        QVERIFY2(postedAfterStep, "the queued call ran before the step had ended");
        QVERIFY2(busy, "no busy pointer while the server kept the window waiting");
        if (w)
            QVERIFY2(told.contains(QString::fromLatin1(detail::serverWaitText)), qPrintable(told.join("|")));
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        if (step == "save") {
            QCOMPARE(m_editor->state().TabMode[0], RecordMode::Modify);
            QCOMPARE(w->text("txtStreet"), QString("2 Paused Street"));
            w->press("save");
            QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
            QCOMPARE(storedText(name, "Street"), QString("2 Paused Street"));
        } else if (step == "delete") {
            QCOMPARE(storedCount(name), 1);
            QCOMPARE(w->text("txtLastName"), name);
            w->press("delete");
            QCOMPARE(storedCount(name), 0);
        } else {
            CommonDialogScript::queueFile(reportTextFileName());
            run();
            QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
            QVERIFY(test::fileBytes(reportTextFileName()).contains("3 List Lane"));
        }
    }

    // Save clicked three times while the server does not answer, each click delivered from the loop
    // the user is at once the window has answered the one before: each click waits for the server
    // and tells the outage once, none twice and none silent, and what was typed stays.
    void eachClickTellsTheOutageOnce()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Klick", "Ada", "4 Click Court");
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        QAction* save = ToolbarButton(m_editor, "save");
        QVERIFY(save);
        int clicks = 0;
        QList<int> waitedAt;    // the clicks during which the window said it waits
        QList<int> toldByClick; // the boxes shown by the end of each click
        QEventLoop loop;
        const auto click = [&] {
            ++clicks;
            w.pressWhileBusy("save");
        };
        // Connected after the window's own command, so it runs once the command has returned.
        connect(save, &QAction::triggered, &loop, [&] {
            toldByClick << int(MsgBoxScript::shown().size());
            if (clicks < 3)
                click();
            else
                loop.quit();
        });
        const test::WaitWatch watch(m_editor, [&] {
            auto* bar = m_editor->findChild<QStatusBar*>("StatusBar1");
            if (bar && bar->currentMessage() == QString::fromLatin1(detail::serverWaitText) &&
                !waitedAt.contains(clicks))
                waitedAt << clicks;
        });
        QVERIFY(m_server.pause());
        auto resume = qScopeGuard([this] { m_server.resume(); });
        click();
        loop.exec();
        QVERIFY(m_server.resume());

        QCOMPARE(toldByClick, (QList<int>{1, 2, 3}));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList(3, serverUnreachableMessage()));
        QCOMPARE(waitedAt, (QList<int>{1, 2, 3}));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
        QCOMPARE(w.text("txtLastName"), QString("Klick"));
        QCOMPARE(w.text("txtStreet"), QString("4 Click Court"));
    }

    // A step that tells the outage in a box on screen (a loop of its own, where the user clicks OK)
    // and then meets the server again, with no click of the user's between, is one step: the outage
    // is told once, and the second try has only what is left of the step's one bound.
    void aStepThatShowsTheBoxAndTriesAgainTellsOnce()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Zweimal", "Eva", "6 Twice Street");
        QCoreApplication::processEvents();
        QAction* save = ToolbarButton(m_editor, "save");
        QVERIFY(save);
        MsgBoxScript::disable();
        auto scripted = qScopeGuard([] { MsgBoxScript::enable(); });
        QStringList boxes;
        QTimer reader; // the user, who reads each box and clicks its OK
        connect(&reader, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->defaultButton())
                return;
            boxes << box->text();
            QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
        });
        QVERIFY(m_server.pause());
        auto resume = qScopeGuard([this] { m_server.resume(); });
        reader.start(10);
        qint64 ms = 0;
        QEventLoop loop;
        QMetaObject::invokeMethod(
            this,
            [&] {
                QElapsedTimer clock;
                clock.start();
                save->trigger();
                save->trigger();
                ms = clock.elapsed();
                loop.quit();
            },
            Qt::QueuedConnection);
        loop.exec();
        reader.stop();
        QVERIFY(m_server.resume());

        QCOMPARE(boxes, QStringList{serverUnreachableMessage()});
        QVERIFY2(ms <= (commandBound + 1) * 1000, qPrintable(QString("the step took %1 ms").arg(ms)));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Add);
        QCOMPARE(w.text("txtLastName"), QString("Zweimal"));
    }

    // Started while the server is down: OK in the box tries the stored connection again, as the box
    // says, until the server is back; the database window, which would ask for the password
    // again, never opens.
    void startedWhileTheServerIsDown()
    {
        m_server.stop();
        test::startAgain();
        QCOMPARE(OpenControlDatabase(), 0);
        int windows = 0;
        // The user closing the database window ends the program: the loop that would show it again ends.
        const test::ScopedValue window(data::services.showDatabaseWindow, std::function<void()>([&] {
                                           ++windows;
                                           EndProgram(2);
                                       }));
        const test::ScopedValue gate(data::services.databaseStatusGate, std::function<void()>([] {}));
        MsgBoxScript::clear();
        // Every box takes OK, its default; the server comes back meanwhile.
        std::future<bool> back = std::async(std::launch::async, [this] {
            QThread::msleep(500);
            return m_server.start();
        });
        QCOMPARE(rtnOpenNetworkDatabase(), short(0));
        QVERIFY(back.get());
        QVERIFY(DataConn.isOpen());
        QCOMPARE(windows, 0);
        QVERIFY(!MsgBoxScript::shown().isEmpty());
        for (const MsgBoxRecord& box : MsgBoxScript::shown())
            QVERIFY2(box.text.endsWith("Respond 'OK' to try again, or 'CANCEL' to exit program"), qPrintable(box.text));
    }

    // An envelope printed while the server is down, with a new return address typed: the outage
    // is told once and the print stops there, without a second, wrong box.
    void envelopePrintDuringTheOutage()
    {
        Connection c;
        c.Open(m_server.userConnection());
        c.Execute("INSERT INTO Envelopes (Name, Height, Width, RAddrRow, RAddrCol, AddrRow, AddrCol, BarCodeRow, "
                  "BarCodeCol, FIMCodeRow, FIMCodeCol) VALUES ('Outage #10', 4.125, 9.5, 3, 3, 20, 40, 34, 40, 0, 0)");
        frmAddress w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* envelope = w.findChild<QComboBox*>("EnvelopeName");
        envelope->setCurrentIndex(envelope->findText("Outage #10"));
        QVERIFY(envelope->currentIndex() >= 0);
        auto* title = w.findChild<QComboBox*>("Rtitle");
        title->lineEdit()->selectAll();
        QTest::keyClick(title->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(title->lineEdit(), "Cabin");
        QTest::keyClicks(w.findChild<QLineEdit*>("RLine_1"), "Ann Lee");
        m_server.stop();
        MsgBoxScript::clear();
        MsgBoxScript::queueAnswer(vbYes); // add the new return address
        QTest::mouseClick(w.findChild<QAbstractButton*>("cmdPrint"), Qt::LeftButton);
        QStringList boxes = test::WindowDriver::boxTexts();
        QVERIFY2(!boxes.isEmpty() && boxes.first().startsWith("Do you want to Add"), qPrintable(boxes.join("|")));
        boxes.removeFirst();
        QCOMPARE(boxes, QStringList{serverUnreachableMessage()});
        QCOMPARE(w.findChild<QLineEdit*>("RLine_1")->text(), QString("Ann Lee"));
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
    }

    // A phone directory rebuild cut short by the outage is told, and runs again at the directory's
    // next use once the server is back: the editor's next opening.
    void directoryRebuildCutShortRunsAgain()
    {
        Connection c;
        c.Open(m_server.userConnection());
        c.Execute("DELETE FROM PhoneDirectory");
        m_server.stop();
        UpdatePhoneDirectory();
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        QCOMPARE(storedRows("SELECT * FROM PhoneDirectory WHERE LastName = 'Ostermann'"), 0);
        openEditor();
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(storedRows("SELECT * FROM PhoneDirectory WHERE LastName = 'Ostermann'"), 1);
    }

    // An outage in the middle of the rebuild, at the first row it writes (the server stops
    // answering there): told once, nothing of the rebuild kept, and it runs again at the editor's
    // next opening.
    void directoryRebuildCutInTheMiddleRunsAgain()
    {
        Connection c;
        c.Open(m_server.userConnection());
        c.Execute("DELETE FROM PhoneDirectory");
        c.Execute("CREATE TRIGGER rolvek_test_stall BEFORE INSERT ON PhoneDirectory FOR EACH ROW "
                  "SET @stalled = SLEEP(60)");
        const auto endStall = [&c] {
            // The statement the server still runs for the connection the program gave up on.
            QSqlQuery stalled = c.Query("SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                                        "AND USER = SUBSTRING_INDEX(CURRENT_USER(), '@', 1) AND COMMAND <> 'Sleep' "
                                        "AND TIME_MS > 500");
            QStringList ids;
            while (stalled.next())
                ids << stalled.value(0).toString();
            for (const QString& id : ids)
                c.Execute("KILL " + id);
            c.Execute("DROP TRIGGER IF EXISTS rolvek_test_stall");
        };
        auto ended = qScopeGuard(endStall);
        UpdatePhoneDirectory();
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QVERIFY(PhoneDirectoryRebuildPending());
        ended.dismiss();
        endStall();
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        QCOMPARE(storedRows("SELECT * FROM PhoneDirectory WHERE LastName = 'Ostermann'"), 0);
        openEditor();
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QVERIFY(!PhoneDirectoryRebuildPending());
        QCOMPARE(storedRows("SELECT * FROM PhoneDirectory WHERE LastName = 'Ostermann'"), 1);
    }

    // The dialer opened while the server is down tells it once, and reads its list at its next use
    // once the server is back: a click in its list.
    void dialerOpenedDuringTheOutage()
    {
        m_server.stop();
        auto window = std::make_unique<frmDial>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        auto* grid = window->findChild<QTableView*>("Grid1");
        QVERIFY(grid->model()->index(0, 0).data().toString().isEmpty()); // the empty list's one blank row
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QVERIFY2(grid->model()->index(0, 0).data().toString().contains("Ostermann"),
                 qPrintable(grid->model()->index(0, 0).data().toString()));
        window.reset();
        if (QWidget* main = mainForm())
            main->show();
    }

    // The address lookup opened while the server is down, from the main window or from the label
    // window, tells it once, and reads its list at its next use once the server is back: Enter in
    // its list.
    void lookupOpenedDuringTheOutage_data()
    {
        QTest::addColumn<bool>("fromLabels");
        QTest::newRow("from the main window") << false;
        QTest::newRow("from the label window") << true;
    }
    void lookupOpenedDuringTheOutage()
    {
        QFETCH(bool, fromLabels);
        QPointer<frmLabels> labels;
        if (fromLabels) {
            storeReturnAddress();
            labels = frmLabels::showModeless();
            QVERIFY(QTest::qWaitForWindowExposed(labels));
        }
        const auto closing = closedAtTheEnd(labels);
        m_server.stop();
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        QStringList atOpen, afterUse;
        int rows = -1;
        test::runOnceWhen([] { return formLoaded<frmLookup>() && formSlot<frmLookup>()->isVisible(); },
                          [&] {
                              frmLookup* w = formSlot<frmLookup>();
                              atOpen = test::WindowDriver::boxTexts();
                              if (!m_server.start())
                                  qWarning("the server did not start again");
                              QCoreApplication::processEvents();
                              MsgBoxScript::clear();
                              QTest::keyClick(w->findChild<QTableView*>("Grid1"), Qt::Key_Return);
                              afterUse = test::WindowDriver::boxTexts();
                              rows = w->addressList()->rowCount();
                              w->ReturnToMainMenu();
                          });
        if (labels)
            QTest::mouseClick(labels->findChild<QAbstractButton*>("cmdAddress"), Qt::LeftButton);
        else
            frmLookup::showModal();
        QCOMPARE(atOpen, QStringList{serverUnreachableMessage()});
        QVERIFY2(afterUse.isEmpty(), qPrintable(afterUse.join("\n")));
        QVERIFY(rows >= 2); // the heading and Ostermann
    }

    // The report menu opened while the server is down: a report run from it tells the outage once,
    // and the same menu runs it once the server is back.
    void reportMenuOpenedDuringTheOutage()
    {
        m_server.stop();
        QStringList duringTheOutage, afterIt;
        bool written = false;
        test::runOnceWhen([] { return frmReports::loaded() && frmReports::loaded()->isVisible(); },
                          [&] {
                              frmReports* w = frmReports::loaded();
                              auto* list = w->findChild<QComboBox*>("cboReportNames");
                              list->setCurrentIndex(list->findText("Address List"));
                              QFile::remove(reportTextFileName());
                              CommonDialogScript::queueFile(reportTextFileName());
                              MsgBoxScript::clear();
                              w->mnuText_Click();
                              duringTheOutage = test::WindowDriver::boxTexts();
                              if (!m_server.start())
                                  qWarning("the server did not start again");
                              QCoreApplication::processEvents();
                              MsgBoxScript::clear();
                              CommonDialogScript::queueFile(reportTextFileName());
                              w->mnuText_Click();
                              afterIt = test::WindowDriver::boxTexts();
                              written = test::fileBytes(reportTextFileName()).contains("3 List Lane");
                              w->mnuReturn_Click();
                          });
        QVERIFY(ShowReportMenu("MainMenu"));
        QCOMPARE(duringTheOutage, QStringList{serverUnreachableMessage()});
        QVERIFY2(afterIt.isEmpty(), qPrintable(afterIt.join("\n")));
        QVERIFY(written);
    }

    // The stamp inventory opened while the server is down tells it once and lists nothing; it reads
    // its stamps at its next use once the server is back.
    void stampsOpenedDuringTheOutage_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<int>("mode"); // the window's mode after that use
        QTest::newRow("a click in the list") << QString("click") << int(RecordMode::Browse);
        QTest::newRow("New") << QString("new") << int(RecordMode::Add);
    }
    void stampsOpenedDuringTheOutage()
    {
        QFETCH(QString, use);
        QFETCH(int, mode);
        m_server.stop();
        QPointer<frmStamps> window = LoadForm<frmStamps>();
        const auto closing = closedAtTheEnd(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        auto* grid = window->findChild<QTableWidget*>("grdStamps");
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(!grid->item(0, 0) || grid->item(0, 0)->text().isEmpty());
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        if (use == "click")
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 0)).center());
        else
            test::WindowDriver(window).press(use);
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QVERIFY2(grid->rowCount() >= 10, qPrintable(QString::number(grid->rowCount())));
        QVERIFY(grid->item(0, 0) && !grid->item(0, 0)->text().isEmpty());
        QCOMPARE(int(window->state().TabMode[0]), mode);
    }

    // The label window opened while the server is down tells it once; it reads its label stocks and
    // return addresses at its next use once the server is back, keeping what the user typed meanwhile.
    void labelsOpenedDuringTheOutage_data()
    {
        QTest::addColumn<std::function<void(frmLabels*)>>("use");
        QTest::addColumn<QStringList>("boxes"); // told at that use
        QTest::addColumn<bool>("typedStays");   // a print queues the typed addressee instead
        // clang-format off
        QTest::newRow("the label list opened") << std::function<void(frmLabels*)>([](frmLabels* w) {
            auto* list = w->findChild<QComboBox*>("cboLabelName");
            QTest::mouseClick(list, Qt::LeftButton);
            list->hidePopup();
        }) << QStringList() << true;
        QTest::newRow("the return address list opened") << std::function<void(frmLabels*)>([](frmLabels* w) {
            auto* list = w->findChild<QComboBox*>("Rtitle");
            QTest::keyClick(list, Qt::Key_F4);
            list->hidePopup();
        }) << QStringList() << true;
        QTest::newRow("Print") << std::function<void(frmLabels*)>([](frmLabels* w) {
            QTest::mouseClick(w->findChild<QAbstractButton*>("cmdPrint"), Qt::LeftButton);
        }) << QStringList{"No Return Address has been Selected!"} << false;
        // clang-format on
    }
    void labelsOpenedDuringTheOutage()
    {
        QFETCH(std::function<void(frmLabels*)>, use);
        QFETCH(QStringList, boxes);
        QFETCH(bool, typedStays);
        storeReturnAddress();
        m_server.stop();
        QPointer<frmLabels> window = frmLabels::showModeless();
        const auto closing = closedAtTheEnd(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        auto* labels = window->findChild<QComboBox*>("cboLabelName");
        auto* addresses = window->findChild<QComboBox*>("Rtitle");
        QCOMPARE(labels->count(), 0);
        QCOMPARE(addresses->count(), 0);
        // Typed meanwhile, the addressee stays.
        QTest::keyClicks(window->findChild<QLineEdit*>("MLine_1"), "Ida Kellner");
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        use(window);
        QCOMPARE(test::WindowDriver::boxTexts(), boxes);
        QVERIFY2(labels->count() >= 2, qPrintable(QString::number(labels->count())));
        QCOMPARE(labels->currentIndex(), 0);
        QVERIFY(addresses->findText("Outage Home") >= 0);
        if (typedStays)
            QCOMPARE(window->findChild<QLineEdit*>("MLine_1")->text(), QString("Ida Kellner"));
        else
            QCOMPARE(window->queuedEntries().size(), 1);
    }

    // The server restarted while the contact was typed: the Save stores it at once.
    void saveAfterARestart()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Kellner", "Ida", "9 Restart Road");
        m_server.stop();
        QVERIFY(m_server.start());
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Browse);
        QCOMPARE(storedCount("Kellner"), 1);
    }

    // A change to a stored contact, saved while the server is down, is saved once it is back.
    void modifyDuringTheOutage()
    {
        test::WindowDriver w(openEditor());
        w.press("new");
        typeContact(w, "Adler", "Eva", "1 First Street");
        w.press("save");
        QCOMPARE(storedCount("Adler"), 1);
        w.press("modify");
        w.type("txtStreet", "2 Second Street");
        m_server.stop();
        w.press("save");
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QCOMPARE(m_editor->state().TabMode[0], RecordMode::Modify);
        QCOMPARE(w.text("txtStreet"), QString("2 Second Street"));
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(storedText("Adler", "Street"), QString("2 Second Street"));
    }

    // The editor opened while the server is down shows no contact; once the server is back a
    // contact typed there is saved.
    void editorOpenedDuringTheOutage()
    {
        m_server.stop();
        test::WindowDriver w(openEditor());
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        QVERIFY(m_editor->isVisible());
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        w.press("new");
        typeContact(w, "Brandt", "Olga", "5 Late Lane");
        w.press("save");
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
        QCOMPARE(storedCount("Brandt"), 1);
    }

    // Reads while the server is down are told, and work again once it is back.
    void readsDuringTheOutage_data()
    {
        QTest::addColumn<std::function<bool(TestServerOutage*)>>("read");
        // clang-format off
        QTest::newRow("contact editor opened") << std::function<bool(TestServerOutage*)>([](TestServerOutage* t) {
            t->openEditor();
            return t->m_editor && t->m_editor->isVisible() && sharedRecordsets().ContactsRecordset.isOpen();
        });
        QTest::newRow("phone directory rebuilt") << std::function<bool(TestServerOutage*)>([](TestServerOutage* t) {
            UpdatePhoneDirectory();
            return t->storedRows("SELECT * FROM PhoneDirectory WHERE LastName = 'Ostermann'") == 1;
        });
        QTest::newRow("address list to a text file") << std::function<bool(TestServerOutage*)>([](TestServerOutage*) {
            QFile::remove(reportTextFileName());
            CommonDialogScript::queueFile(reportTextFileName());
            PrintReports(ReportNumbers::AddressList, "Address List", {ReportOutput::Text, QDate(1900, 1, 1), QDate::currentDate()});
            return test::fileBytes(reportTextFileName()).contains("3 List Lane");
        });
        // clang-format on
    }
    void readsDuringTheOutage()
    {
        QFETCH(std::function<bool(TestServerOutage*)>, read);
        m_server.stop();
        QVERIFY(!read(this));
        QCOMPARE(test::WindowDriver::boxTexts(), QStringList{serverUnreachableMessage()});
        if (m_editor)
            closeByProgram(m_editor);
        delete m_editor;
        QVERIFY(m_server.start());
        QCoreApplication::processEvents();
        MsgBoxScript::clear();
        QVERIFY(read(this));
        QVERIFY2(test::WindowDriver::boxTexts().isEmpty(), qPrintable(test::WindowDriver::boxTexts().join("\n")));
    }

private:
    frmPersonal* openEditor() { return test::openEditorOverMainWindow(m_editor); }
    static void typeContact(const test::WindowDriver& w, const QString& last, const QString& first,
                            const QString& street)
    {
        w.type("txtLastName", last);
        w.type("txtFirstName", first);
        w.type("txtStreet", street);
    }
    Recordset stored(const QString& lastName) const
    {
        Connection c;
        c.Open(m_server.userConnection());
        return c.OpenRecordset("SELECT * FROM Contacts WHERE LastName = ?", CursorType::Static, LockType::ReadOnly,
                               {lastName});
    }
    int storedCount(const QString& lastName) const { return stored(lastName).RecordCount(); }
    // -1 while the server cannot be asked.
    int storedRows(const QString& statement) const
    {
        try {
            Connection c;
            c.Open(m_server.userConnection());
            return c.OpenRecordset(statement, CursorType::Static, LockType::ReadOnly).RecordCount();
        } catch (const RtError&) {
            return -1;
        }
    }
    QString storedText(const QString& lastName, const QString& column) const
    {
        return stored(lastName).fieldTextOr(column);
    }

    void storeReturnAddress() const
    {
        Connection c;
        c.Open(m_server.userConnection());
        c.Execute("DELETE FROM ReturnAddresses WHERE Description = 'Outage Home'");
        c.Execute("INSERT INTO ReturnAddresses (Description, Line1, Line2) VALUES ('Outage Home', 'Ann Lee', "
                  "'4 Return Road')");
    }

    static constexpr int commandBound = 2; // seconds
    test::PrivateMariaDbServer m_server;
    test::TempProgramFolder m_folder;
    test::Seams m_seams;
    QPointer<frmPersonal> m_editor;
};

QTEST_MAIN(TestServerOutage)
#include "test_serveroutage.moc"
