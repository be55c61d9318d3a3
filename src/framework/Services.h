#pragma once

#include <functional>

class QWidget;

namespace rolvek::framework {

// What this layer calls in the layers above it. The shell hands them over once, at start-up; an
// empty member does nothing.
struct Services
{
    // The About box over the calling window: true when it was modal (over a modal caller) and has
    // closed by the return.
    std::function<bool(QWidget* caller)> showAbout{};
};

inline Services services;

} // namespace rolvek::framework
