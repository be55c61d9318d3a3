#include "common/EventBoundary.h"

#include "common/Trap.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace rolvek {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // What the event runs may delete its receiver: the place is named by what is left of it.
    const QPointer<QObject> alive(receiver);
    const char* const className = receiver ? receiver->metaObject()->className() : "";
    const auto where = [&] {
        return alive ? eventPlace(alive, event) : className + (":" + eventPlace(nullptr, event));
    };
    try {
        return QApplication::notify(receiver, event);
    } catch (const RtError& e) {
        TellOrReport(where(), e);
    } catch (const std::exception& e) {
        ReportUnexpectedError(where(), RtError(Err::InvalidProcedureCall, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        ReportUnexpectedError(where(), RtError(Err::InvalidProcedureCall, "An error of an unknown kind."));
    }
    return true;
}

QString eventPlace(const QObject* receiver, const QEvent* event)
{
    // Named by the window the receiver belongs to (a timer or a button of it), where it has one.
    QString owner;
    for (const QObject* o = receiver; o && owner.isEmpty(); o = o->parent())
        if (const auto* widget = qobject_cast<const QWidget*>(o))
            owner = widget->window()->objectName();
    if (owner.isEmpty() && receiver)
        owner = receiver->objectName().isEmpty() ? QString::fromLatin1(receiver->metaObject()->className())
                                                 : receiver->objectName();
    QString what;
    switch (event->type()) {
    case QEvent::MetaCall:
        what = "queued call";
        break;
    case QEvent::Timer:
        what = "timer";
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        what = "mouse";
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        what = "key";
        break;
    default:
        what = "event " + QString::number(int(event->type()));
        break;
    }
    return receiver ? owner + ":" + what : what;
}

} // namespace rolvek
