#pragma once

#include <QString>

#include <functional>

namespace rolvek::common {

// What this layer calls in the layers above it. The shell hands them over once, at start-up; an
// empty member does nothing.
struct Services
{
    // Closing every file: the databases the program holds open besides the contacts database.
    std::function<void()> closeDatabases{};
    // After a fatal report: the contacts database.
    std::function<void()> closeDataDatabase{};
    // Before the program ends: every window, the main window too. Without it every top-level
    // window is hidden and deleted.
    std::function<void()> unloadAllForms{};
    // A text in the active window's status bar while a started program runs.
    std::function<void(const QString& text)> showStatus{};
    // After the server refused the password: the database window, for a new one.
    std::function<void()> showDatabaseWindow{};
};

inline Services services;

} // namespace rolvek::common
