#pragma once

#include "platform/RtError.h"

#include <QApplication>
#include <QString>

namespace rolvek {

// The program's application: every event the toolkit delivers on the user-interface thread passes
// through its notify, which is where an error that a slot, a queued call, a timer or an event handler
// let go ends up. There it is told like any other failure of the user's situation, or sent to the
// fatal report when it is a fault of the program; it never leaves the event loop, which would end
// the program without a word.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Where an error caught at the boundary came from, for the log and the fatal report: the window
// (or object) the event was for and what kind of event it was ("frmPersonal:queued call").
QString eventPlace(const QObject* receiver, const QEvent* event);

} // namespace rolvek
