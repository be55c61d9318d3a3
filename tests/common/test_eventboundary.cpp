// Errors that leave a slot, a queued call or a timer meet the program's application: a failure of
// the disk, a file or the server is told in the user's words and the program runs on; a fault of the
// program goes to the fatal report, never to an end without a word.
#include "ProgramTestMain.h"
#include "TestSupport.h"

#include "common/EventBoundary.h"
#include "common/ProgramIdentity.h"
#include "common/RunLog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/db/DbError.h"
#include "platform/db/FailureKind.h"

#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace rolvek;

namespace {

enum class Way { QueuedCall, Timer, Slot };

// Qt's input delivery is built without exception cleanup: the copies of a click that its frames
// hold (with their weak references to the button) are dropped, not freed, as an error leaves through
// them to the application. That is the toolkit's leak, not the program's, so the leak check looks
// away while a window whose click throws lives.
class ToolkitLeakAway
{
public:
    explicit ToolkitLeakAway(bool away) : m_away(away)
    {
#if defined(__SANITIZE_ADDRESS__)
        if (m_away)
            __lsan_disable();
#endif
    }
    ~ToolkitLeakAway()
    {
#if defined(__SANITIZE_ADDRESS__)
        if (m_away)
            __lsan_enable();
#endif
    }
    ToolkitLeakAway(const ToolkitLeakAway&) = delete;
    ToolkitLeakAway& operator=(const ToolkitLeakAway&) = delete;

private:
    bool m_away;
};

QString wayName(Way way)
{
    switch (way) {
    case Way::QueuedCall:
        return "queued call";
    case Way::Timer:
        return "timer";
    case Way::Slot:
        return "slot";
    }
    return {};
}

DbError fromServer(int number, const QString& text = {}, int native = 0)
{
    return withSource(DbError(number, text, native), "localhost", true);
}

DbError fromFile(int number, const QString& text = {}, int native = 0)
{
    return withSource(DbError(number, text, native), "/home/ann/RolvekDB.mdb");
}

} // namespace

Q_DECLARE_METATYPE(DbError)

class TestEventBoundary : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // The error thrown in one of the three ways the toolkit delivers work to the program's code.
    static void throwBy(Way way, QWidget& window, const DbError& error)
    {
        const auto raise = [error] { throw error; };
        switch (way) {
        case Way::QueuedCall:
            QMetaObject::invokeMethod(&window, raise, Qt::QueuedConnection);
            break;
        case Way::Timer: {
            auto* timer = new QTimer(&window);
            timer->setSingleShot(true);
            timer->setInterval(1); // a timer's own event, not a queued call
            connect(timer, &QTimer::timeout, &window, raise);
            timer->start();
            break;
        }
        case Way::Slot: {
            auto* button = window.findChild<QPushButton*>("cmdSave");
            connect(button, &QPushButton::clicked, &window, raise);
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        }
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        test::setProgramIdentity(m_dir->path());
        resetLogForNewRun();
    }
    void cleanup()
    {
        resetLogForNewRun();
        m_dir.reset();
    }

    void toldOrReported_data()
    {
        QTest::addColumn<DbError>("error");
        QTest::addColumn<bool>("fault");
        const QString readOnly = "The MariaDB server is running with the --read-only option so it cannot execute this "
                                 "statement";
        // clang-format off
        QTest::newRow("disk full")           << fromFile(Err::DiskFull, {}, 13)                              << false;
        QTest::newRow("disk I/O error")      << fromFile(Err::DiskWriteFailed, {}, 778)                      << false;
        QTest::newRow("file read-only")      << fromFile(Err::CannotUpdateReadOnly, {}, 8)                   << false;
        QTest::newRow("file replaced")       << fromFile(Err::DatabaseFileReplaced)                          << false;
        QTest::newRow("file damaged")        << fromFile(Err::DatabaseCorrupt, "database disk image is malformed", 11) << false;
        QTest::newRow("file not a database") << fromFile(Err::UnrecognizedDatabaseFormat, "file is not a database", 26) << false;
        QTest::newRow("file missing")        << fromFile(Err::CouldNotFindFile)                              << false;
        QTest::newRow("file in use")         << fromFile(Err::DatabaseInUse, {}, 5)                          << false;
        QTest::newRow("no permission")       << fromServer(Err::PermissionDenied, "The login ann may only read them.", 1142) << false;
        QTest::newRow("password refused")    << fromServer(Err::NotValidPassword, {}, 1045)                  << false;
        QTest::newRow("statement cut short") << fromServer(Err::StatementCut, {}, 1969)                      << false;
        QTest::newRow("letters not stored")  << fromServer(Err::TextNotStorable, {}, 1366)                   << false;
        QTest::newRow("server unreachable")  << fromServer(Err::InvalidPath, {}, 2013)                       << false;
        QTest::newRow("another user's edit") << fromServer(Err::RowNotFound)                                 << false;
        QTest::newRow("lock wait")           << fromServer(Err::TableLocked, {}, 1205)                       << false;
        QTest::newRow("server read-only")    << fromServer(Err::ProviderError, readOnly, 1290)               << false;
        QTest::newRow("CHECK constraint")    << fromServer(Err::ProviderError, "CONSTRAINT `zip` failed for `book`.`Contacts`", 4025) << false;
        QTest::newRow("trigger's SIGNAL")    << fromServer(Err::ProviderError, "No contacts on Sundays", 1644) << false;
        QTest::newRow("interrupted, no text") << fromServer(Err::ProviderError)                              << false;
        QTest::newRow("duplicate key")       << fromFile(Err::DuplicateKey, {}, 2067)                        << false;
        QTest::newRow("no driver")           << fromServer(Err::ProviderNotFound)                            << false;
        QTest::newRow("own syntax error")    << fromFile(Err::SyntaxError, "near \"SELEC\": syntax error", 1) << true;
        QTest::newRow("own column missing")  << fromFile(Err::ColumnNotFound)                                << true;
        QTest::newRow("own table missing")   << fromFile(Err::TableNotFound)                                 << true;
        QTest::newRow("object closed")       << fromFile(Err::ObjectClosed)                                  << true;
        QTest::newRow("no current record")   << fromFile(Err::NoCurrentRecord)                               << true;
        // clang-format on
    }
    // Each error, thrown each of the three ways: a failure is told once in the words that name the
    // file or server with the database's own message, and the program runs on (the next queued call
    // runs, nothing ended it); a fault of the program ends it through the fatal report.
    void toldOrReported()
    {
        QFETCH(DbError, error);
        QFETCH(bool, fault);
        for (const Way way : {Way::QueuedCall, Way::Timer, Way::Slot}) {
            const QByteArray label = wayName(way).toUtf8();
            test::Seams seams;
            const ToolkitLeakAway leakAway(way == Way::Slot);
            // The fatal report unloads every window: the window is the event loop's to delete.
            QPointer<QWidget> window = new QWidget;
            const auto gone = qScopeGuard([&window] { delete window; });
            window->setObjectName("frmPersonal");
            auto* layout = new QVBoxLayout(window);
            auto* save = new QPushButton("Save", window);
            save->setObjectName("cmdSave");
            layout->addWidget(save);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            MsgBoxScript::clear();

            throwBy(way, *window, error);
            QTRY_VERIFY2(!MsgBoxScript::shown().isEmpty(), label);
            bool ranOn = false;
            QObject runsOn;
            QMetaObject::invokeMethod(
                &runsOn, [&ranOn] { ranOn = true; }, Qt::QueuedConnection);
            QTRY_VERIFY2(ranOn, label);

            const QList<MsgBoxRecord> boxes = MsgBoxScript::shown();
            QCOMPARE(boxes.size(), 1);
            const QString place = "frmPersonal:" + (way == Way::Timer  ? QString("timer")
                                                    : way == Way::Slot ? "mouse"
                                                                       : "queued call");
            if (fault) {
                QVERIFY2(boxes.first().text.startsWith("Unexpected Error in frmPersonal:"),
                         qPrintable(boxes.first().text));
                QVERIFY2(boxes.first().text.contains("Error: " + VbStr(error.number) + ";"),
                         qPrintable(boxes.first().text));
                QCOMPARE(seams.endCount(), 1);
                continue;
            }
            QCOMPARE(boxes.first().text, failureMessage(error));
            QCOMPARE(boxes.first().icon, int(vbExclamation));
            QCOMPARE(seams.endCount(), 0);
            QVERIFY(window && window->isVisible());
            // The words name where it happened, and the database's own message where it has one.
            const FailureKind kind = failureKind(error);
            if (kind != FailureKind::InUse && kind != FailureKind::ServerUnreachable &&
                kind != FailureKind::OtherUserChange) // words of their own that name no place
                QVERIFY2(boxes.first().text.contains(error.source), qPrintable(boxes.first().text));
            if (error.number == Err::ProviderError || error.nativeCode == 11 || error.nativeCode == 26)
                QVERIFY2(boxes.first().text.contains(error.description), qPrintable(boxes.first().text));
            const QString log = QString::fromLocal8Bit(test::fileBytes(program().AppFolder + "rolvek.log"));
            QVERIFY2(log.contains(place), qPrintable(log));
        }
    }
};

ROLVEK_PROGRAM_TEST_MAIN(TestEventBoundary)
#include "test_eventboundary.moc"
