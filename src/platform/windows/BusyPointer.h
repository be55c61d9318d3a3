#pragma once

#include <QCursor>
#include <QList>

namespace rolvek {

// The program has one mouse pointer, as the screen has: the hourglass replaces whatever pointer
// is set, and the default brings back the arrow however often the hourglass was asked for.
void showBusyPointer();
void showDefaultPointer();

// The hourglass for as long as it lives, the arrow again after, on every way out.
class BusyPointer
{
public:
    BusyPointer() { on(); }
    ~BusyPointer() { off(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // For a question asked part way: the arrow while it is open, then the hourglass again.
    void on();
    void off();

private:
    bool m_on = false;
};

// The arrow while a box waits for the user, whoever set the hourglass (start-up sets it before
// any window shows); the pointer as it was once the box is gone.
class PointerLiftedForBox
{
public:
    PointerLiftedForBox();
    ~PointerLiftedForBox();
    PointerLiftedForBox(const PointerLiftedForBox&) = delete;
    PointerLiftedForBox& operator=(const PointerLiftedForBox&) = delete;

private:
    QList<QCursor> m_lifted; // the override pointers, the lowest first
};

} // namespace rolvek
