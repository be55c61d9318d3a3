#pragma once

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

} // namespace rolvek
