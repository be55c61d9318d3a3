#pragma once

#include <functional>

class QWidget;

namespace rolvek::framework {

// What this layer calls in the layers above it. The shell hands them over once, at start-up; an
// empty member does nothing.
struct Services
{
    // The About box, modally over the calling window.
    std::function<void(QWidget* caller)> showAbout{};
};

inline Services services;

} // namespace rolvek::framework
