/*
 * Puts the logoff window through its countdown, its button, its close box and the Escape key, and
 * checks what is left afterwards. A Session opens a database and shows a second window, so that a
 * logoff has something to close, and its destructor puts the shared state back. For the endings,
 * the action has to be queued with whenShown before showModal is called, because showModal returns
 * only when the logoff is over.
 */
#include "RunOnceWhen.h"
#include "TestSupport.h"

#include "common/Messages.h"
#include "common/ProgramIdentity.h"
#include "data/modOpenDatabases.h"
#include "platform/db/Connection.h"
#include "shell/frmLogoff.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace rolvek;

namespace {

// An open contacts database and another window, which a logoff must both close.
struct Session
{
    test::Seams seams;
    QTemporaryDir dir;
    // A QPointer turns null if the logoff deletes the window, so the destructor's delete is
    // harmless either way.
    QPointer<QMainWindow> other = new QMainWindow;
    Session()
    {
        // The message expected in the first test is MsgText followed by a sentence starting with
        // this title, so both are set before a logoff window is made.
        program().ProgramTitle = "Rolvek Address Book";
        MsgText = "Maintenance is currently being performed on the Database.\r\n\r\n";
        Connection::CreateLocalDatabase(dir.filePath("Shared.mdb"), {});
        DataConn.OpenLocal(dir.filePath("Shared.mdb"), {});
        other->setObjectName("frmPersonal");
        other->show();
    }
    ~Session()
    {
        // The database file lies in the temporary folder, so it is closed before the folder member
        // is destroyed.
        DataConn.Close();
        delete other;
        frmLogoff::setTickInterval(frmLogoff::TickMs);
    }
};

frmLogoff* openLogoff()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmLogoff*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Runs `act` on the logoff window once it is up, while showModal waits for it.
void whenShown(std::function<void(frmLogoff*)> act)
{
    test::runOnceWhen([] { return openLogoff() != nullptr; }, [act] { act(openLogoff()); });
}

} // namespace

class TestLogoff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsWithMessageAndCountdown()
    {
        Session s;
        QPointer<frmLogoff> w = new frmLogoff;
        QCOMPARE(w->windowTitle(), QString("Logoff Warning"));
        QCOMPARE(w->findChild<QLabel*>("lblMessage")->text(),
                 QString("Maintenance is currently being performed on the Database.\r\n\r\n"
                         "Rolvek Address Book will terminate automatically in 30 seconds."));
        const auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
        QCOMPARE(bar->minimum(), 0);
        // The bar counts milliseconds: 30 seconds make 30000, and the timer below fires once per
        // 1000.
        QCOMPARE(bar->maximum(), 30000);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(w->findChild<QTimer*>("Timer1")->interval(), 1000);
        QCOMPARE(w->findChild<QPushButton*>("cmdLogoff")->text(), QString("LOGOFF"));
        delete w;
    }

    // Each way the countdown ends is the same logoff: databases and windows closed, RetVal 0.
    void endings_data()
    {
        QTest::addColumn<QString>("how");
        // clang-format off
        QTest::newRow("timer") << "timer";
        QTest::newRow("LOGOFF") << "button";
        QTest::newRow("close box") << "close";
        // clang-format on
    }
    void endings()
    {
        QFETCH(QString, how);
        Session s;
        // The tick interval is static and outlasts the window, which is why Session's destructor
        // restores it.
        frmLogoff::setTickInterval(2);
        QPointer<QProgressBar> bar;
        whenShown([&](frmLogoff* w) {
            bar = w->findChild<QProgressBar*>("ProgressBar1");
            if (how == "button")
                QTest::mouseClick(w->findChild<QPushButton*>("cmdLogoff"), Qt::LeftButton);
            else if (how == "close")
                w->close();
        });
        frmLogoff::showModal();

        QVERIFY(frmLogoff::loggingOff());
        QVERIFY(!DataConn.isOpen());
        QTRY_VERIFY(!s.other || !s.other->isVisible());
        QVERIFY(!openLogoff());
        // The window goes only once control is back in the event loop: its bar tells when it logged off.
        QVERIFY(bar);
        // A bar stopped short of 30000 proves that the button or the close box ended the wait, not
        // the countdown.
        if (how == "timer")
            QCOMPARE(bar->value(), 30000);
        else
            QVERIFY(bar->value() < 30000);
    }

    void escapeDoesNotDismiss()
    {
        Session s;
        QPointer<frmLogoff> w = new frmLogoff;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(!frmLogoff::loggingOff());
        delete w;
    }
};

QTEST_MAIN(TestLogoff)
#include "test_logoff.moc"
