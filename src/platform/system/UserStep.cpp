#include "platform/system/UserStep.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QThread>

// The events waiting for delivery are the thread's own list, which the toolkit offers no public way
// to hold back part of.
#include <private/qobject_p.h>
#include <private/qthread_p.h>

#include <vector>

namespace rolvek {

namespace {

using std::chrono::milliseconds;

struct Step
{
    int level = 0;         // the loop level whose delivery it is
    QStringList told{};    // the texts it has told the user
    milliseconds waited{}; // on servers that did not answer
    int passes = 0;        // passes of events it runs itself, in progress
};

// The steps in progress on the user-interface thread, the outermost first.
std::vector<Step>& steps()
{
    static std::vector<Step> inProgress;
    return inProgress;
}

bool onTheEventsThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// The steps of the loop at `level` and of the loops inside it are over, except one that runs
// events itself at the moment: those are its own.
void endStepsFrom(int level)
{
    while (!steps().empty() && steps().back().level >= level && steps().back().passes == 0)
        steps().pop_back();
}

// What a loop delivers as a step of its own: the user's input, a queued call, a timer's. The
// program sends none of these within a step but a close, so only the window manager's counts.
bool beginsStep(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::MetaCall:
    case QEvent::Timer:
        return true;
    case QEvent::Close:
        return e->spontaneous();
    default:
        return false;
    }
}

// Where the steps begin and end, as the toolkit tells them: each delivery of the user-interface
// thread passes the application's event filter, and its dispatcher says when a loop has delivered
// all it had.
class StepBoundaries : public QObject
{
public:
    explicit StepBoundaries(QCoreApplication* app) : QObject(app)
    {
        app->installEventFilter(this);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread())) {
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &StepBoundaries::loopWaits);
            connect(dispatcher, &QAbstractEventDispatcher::awake, this, &StepBoundaries::eventsRun);
        }
    }

protected:
    bool eventFilter(QObject* /*receiver*/, QEvent* event) override
    {
        if (beginsStep(event))
            endStepsFrom(loopLevel());
        return false;
    }

private:
    // A loop about to wait has delivered what it had. Where it runs inside no loop's step (a box of
    // start-up), the user's answer to it is the next step.
    static void loopWaits()
    {
        endStepsFrom(loopLevel());
        if (!steps().empty() && steps().back().level == 0)
            endStepsFrom(0);
    }

    // Where no loop runs, the caller's own pass of events is the return to the user.
    static void eventsRun()
    {
        if (loopLevel() == 0)
            endStepsFrom(0);
    }
};

// Watched from the first step on, in the program and in every test program alike.
void watchTheSteps()
{
    static QPointer<StepBoundaries> boundaries;
    if (boundaries)
        return;
    steps().clear(); // of an application gone
    boundaries = new StepBoundaries(QCoreApplication::instance());
}

// The step in progress: that of the innermost loop running, begun with its delivery.
Step& currentStep()
{
    watchTheSteps();
    const int level = loopLevel();
    while (!steps().empty() && steps().back().level > level) // of loops that have ended
        steps().pop_back();
    if (steps().empty() || steps().back().level < level)
        steps().push_back(Step{level});
    return steps().back();
}

// What a wait holds back: whatever could begin a step of its own or end a window's life.
bool heldDuringWait(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::Timer:
        return true;
    default:
        return beginsStep(e);
    }
}

} // namespace

struct StepWait::Held
{
    QPointer<QObject> receiver;
    QEvent* event = nullptr;
    int priority = 0;
};

StepWait::StepWait() = default;

// Sent again in their order, to the receivers still there; the loop delivers them after the step.
StepWait::~StepWait()
{
    for (Held& held : m_held) {
        if (held.receiver)
            QCoreApplication::postEvent(held.receiver, held.event, held.priority);
        else
            delete held.event;
    }
}

void StepWait::paintAndExpose()
{
    holdBack();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    holdBack();
    // A step started by a timer or a queued call runs inside the glib loop's handing over of posted
    // events, which it does not do again inside itself: the paints wait for them.
    QCoreApplication::sendPostedEvents();
}

// Takes the held kinds out of the thread's waiting events, the way the toolkit itself sets aside a
// deferred delete it may not deliver yet: the entry stays, emptied, for a delivery in progress.
void StepWait::holdBack()
{
    QThreadData* data = QObjectPrivate::get(QCoreApplication::instance())->threadData.loadRelaxed();
    const QMutexLocker lock(&data->postEventList.mutex);
    for (QPostEvent& posted : data->postEventList) {
        if (!posted.event || !heldDuringWait(posted.event))
            continue;
        --QObjectPrivate::get(posted.receiver)->postedEvents;
        m_held.push_back(Held{posted.receiver, posted.event, posted.priority});
        posted.event = nullptr;
    }
}

bool firstTellingThisStep(const QString& text)
{
    if (!onTheEventsThread())
        return true;
    Step& step = currentStep();
    if (step.told.contains(text))
        return false;
    step.told << text;
    return true;
}

milliseconds stepWaitLeft(milliseconds bound)
{
    if (!onTheEventsThread())
        return bound;
    return std::max(bound - currentStep().waited, milliseconds(0));
}

void chargeStepWait(milliseconds waited)
{
    if (onTheEventsThread() && waited.count() > 0)
        currentStep().waited += waited;
}

EventsWithinStep::EventsWithinStep()
{
    if (!onTheEventsThread())
        return;
    Step& step = currentStep();
    ++step.passes;
    m_level = step.level;
}

EventsWithinStep::~EventsWithinStep()
{
    if (m_level < 0)
        return;
    for (Step& step : steps()) {
        if (step.level == m_level) {
            --step.passes;
            return;
        }
    }
}

} // namespace rolvek
