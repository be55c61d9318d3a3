#pragma once

// A test's hand inside a wait of the code under test: the action runs from the event loop the code
// waits in (a modal window's, a dial's), once what it waits for has come (the window is up, the
// modem has the command).

#include <QObject>
#include <QTimer>

#include <functional>

namespace rolvek::test {

// Runs `act` once, from the event loop, as soon as `ready` holds. With an owner, nothing runs once
// the owner has gone.
inline void runOnceWhen(std::function<bool()> ready, std::function<void()> act, QObject* owner = nullptr)
{
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner ? owner : poll,
                     [poll, ready = std::move(ready), act = std::move(act)] {
                         if (!ready())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         act();
                     });
    poll->start(5);
}

} // namespace rolvek::test
