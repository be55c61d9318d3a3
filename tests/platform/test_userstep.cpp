// A step of the user's is the delivery of one event from the loop the user is at: what it tells
// once and what it waits for servers live in it, the boxes and waits it runs belong to it, and the
// next click is a step of its own, with nothing run on a timer in between.
#include "platform/system/Pause.h"
#include "platform/system/UserStep.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <future>
#include <thread>

using namespace rolvek;
using namespace std::chrono_literals;

namespace {

const QString outage = QStringLiteral("The database server cannot be reached.");
constexpr std::chrono::milliseconds bound = 15s;

// A click as the window system delivers it from the loop: pressed and released on the button.
void postClick(QPushButton* button)
{
    const QPointF at = button->rect().center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Runs the loop the user is at until `last` has run, queued after all that is posted before.
void runLoopUntil(const std::function<void()>& last)
{
    QEventLoop loop;
    QMetaObject::invokeMethod(
        &loop,
        [&] {
            last();
            loop.quit();
        },
        Qt::QueuedConnection);
    loop.exec();
}

// A visible button whose every click runs `onClick`.
struct ClickedButton
{
    QPushButton button{"Save"};

    explicit ClickedButton(const std::function<void()>& onClick)
    {
        QObject::connect(&button, &QPushButton::clicked, &button, onClick);
        button.show();
    }
};

} // namespace

class TestUserStep : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Whatever the test before left in a step of its own is over.
        QCoreApplication::processEvents();
    }

    // Clicks delivered from the loop, both in one of its passes or one in each: the second telling
    // within a click stays quiet, the next click tells again and waits its own bound.
    void eachClickIsAStepOfItsOwn_data()
    {
        QTest::addColumn<bool>("onePass");
        QTest::newRow("both clicks in one pass of the loop") << true;
        QTest::newRow("a pass of the loop each") << false;
    }
    void eachClickIsAStepOfItsOwn()
    {
        QFETCH(bool, onePass);
        QList<QList<bool>> told;
        QList<qint64> left;
        ClickedButton save([&] {
            left << stepWaitLeft(bound).count();
            chargeStepWait(10s);
            told << QList<bool>{firstTellingThisStep(outage), firstTellingThisStep(outage)};
        });
        QVERIFY(QTest::qWaitForWindowExposed(&save.button));
        if (onePass) {
            postClick(&save.button);
            postClick(&save.button);
            runLoopUntil([] {});
        } else {
            for (int click = 0; click < 2; ++click) {
                postClick(&save.button);
                runLoopUntil([] {});
            }
        }
        QCOMPARE(told, (QList<QList<bool>>{{true, false}, {true, false}}));
        QCOMPARE(left, (QList<qint64>{15000, 15000}));
    }

    // A queued call is a step, as a click is; two of them in one pass of the loop are two, and the
    // second has its whole bound with no time gone by.
    void eachQueuedCallIsAStepOfItsOwn()
    {
        QList<bool> told;
        QList<qint64> left;
        const auto step = [&] {
            left << stepWaitLeft(bound).count();
            chargeStepWait(bound);
            told << firstTellingThisStep(outage) << firstTellingThisStep(outage);
        };
        QEventLoop loop;
        QMetaObject::invokeMethod(&loop, step, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&loop, step, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
        QCOMPARE(told, (QList<bool>{true, false, true, false}));
        QCOMPARE(left, (QList<qint64>{15000, 15000}));
    }

    // A step that tells, shows a box (a loop of its own, where the user's click on OK is delivered)
    // and then meets the same failure again is still one step: told once, its bound spent stays spent.
    // What happens inside the box's loop is a step of that loop.
    void aBoxTheStepShowsBelongsToIt()
    {
        QList<bool> told;
        QList<bool> toldInTheBox;
        qint64 leftAfterTheBox = -1;
        qint64 leftInTheBox = -1;
        ClickedButton save([&] {
            chargeStepWait(10s);
            told << firstTellingThisStep(outage);
            QMessageBox box(QMessageBox::Warning, "Contact Editor", outage, QMessageBox::Ok);
            QMetaObject::invokeMethod(
                &box,
                [&] {
                    toldInTheBox << firstTellingThisStep(outage);
                    leftInTheBox = stepWaitLeft(bound).count();
                    QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
                },
                Qt::QueuedConnection);
            box.exec();
            told << firstTellingThisStep(outage);
            leftAfterTheBox = stepWaitLeft(bound).count();
        });
        QVERIFY(QTest::qWaitForWindowExposed(&save.button));
        postClick(&save.button);
        runLoopUntil([] {});
        QCOMPARE(told, (QList<bool>{true, false}));
        QCOMPARE(toldInTheBox, QList<bool>{true});
        QCOMPARE(leftInTheBox, 15000);
        QCOMPARE(leftAfterTheBox, 5000);
    }

    // A window shown modally runs the user's clicks in a loop of its own: each is a step, and the
    // step that opened the window goes on as it was once the window's loop ends.
    void theClicksInAModalLoopAreStepsOfTheirOwn()
    {
        QList<bool> inTheWindow;
        QList<bool> opener;
        ClickedButton inside([&] { inTheWindow << firstTellingThisStep(outage); });
        QVERIFY(QTest::qWaitForWindowExposed(&inside.button));
        runLoopUntil([&] {
            opener << firstTellingThisStep(outage);
            QEventLoop modal;
            postClick(&inside.button);
            postClick(&inside.button);
            QMetaObject::invokeMethod(&modal, &QEventLoop::quit, Qt::QueuedConnection);
            modal.exec();
            opener << firstTellingThisStep(outage);
        });
        QCOMPARE(inTheWindow, (QList<bool>{true, true}));
        QCOMPARE(opener, (QList<bool>{true, false}));
    }

    // The events a step runs itself while it waits (DoEvents, a server's answer) are its own: a
    // queued call or a click they deliver tells nothing the step has told, and charges its bound.
    void theEventsAStepRunsWhileItWaitsAreItsOwn()
    {
        QList<bool> told;
        qint64 left = -1;
        ClickedButton other([&] { told << firstTellingThisStep(outage); });
        QVERIFY(QTest::qWaitForWindowExposed(&other.button));
        runLoopUntil([&] {
            told << firstTellingThisStep(outage);
            QMetaObject::invokeMethod(
                &other.button,
                [&] {
                    told << firstTellingThisStep(outage);
                    chargeStepWait(4s);
                },
                Qt::QueuedConnection);
            postClick(&other.button);
            DoEvents();
            left = stepWaitLeft(bound).count();
        });
        QCOMPARE(told, (QList<bool>{true, false, false}));
        QCOMPARE(left, 11000);
    }

    // Where no loop runs (start-up, a test's own calls), each pass of events its caller runs is the
    // return to the user; so is a box's loop there, whose answer is the user's next step, which
    // tries the server again with its whole bound.
    void whereNoLoopRunsEachPassOfEventsEndsTheStep()
    {
        QCOMPARE(QThread::currentThread()->loopLevel(), 0);
        chargeStepWait(10s);
        QVERIFY(firstTellingThisStep(outage));
        QVERIFY(!firstTellingThisStep(outage));
        QCOMPARE(stepWaitLeft(bound).count(), 5000);
        QCoreApplication::processEvents();
        QVERIFY(firstTellingThisStep(outage));
        QCOMPARE(stepWaitLeft(bound).count(), 15000);

        chargeStepWait(bound);
        QEventLoop box;
        QMetaObject::invokeMethod(&box, &QEventLoop::quit, Qt::QueuedConnection);
        box.exec();
        QVERIFY(firstTellingThisStep(outage));
        QCOMPARE(stepWaitLeft(bound).count(), 15000);
    }

    // Off the user-interface thread nothing is a step: each telling is the first, each exchange
    // has its whole bound.
    void offTheWindowsThreadEveryCallStandsAlone()
    {
        QVERIFY(firstTellingThisStep(outage));
        chargeStepWait(10s);
        std::future<QList<qint64>> beside = std::async(std::launch::async, [] {
            chargeStepWait(10s);
            return QList<qint64>{firstTellingThisStep(outage), firstTellingThisStep(outage),
                                 stepWaitLeft(bound).count()};
        });
        QCOMPARE(beside.get(), (QList<qint64>{1, 1, 15000}));
        QVERIFY(!firstTellingThisStep(outage));
        QCOMPARE(stepWaitLeft(bound).count(), 5000);
    }
};

QTEST_MAIN(TestUserStep)
#include "test_userstep.moc"
