#pragma once

#include <QString>

#include <functional>

namespace rolvek::data {

// What this layer calls in the layers above it. The shell hands them over once, at start-up; an
// empty member does nothing.
struct Services
{
    // The main window's lblDatabase(0) (the kind) and lblDatabase(1) (the location).
    std::function<void(int index, const QString& text)> showDatabaseLabel{};
    // The status and version gate TestDatabaseStatus runs; it lives with the update code.
    std::function<void()> databaseStatusGate{};
    // Shows the logoff window modally with MsgText and returns once it has logged off. Without it
    // the gate closes the databases itself.
    std::function<void()> showLogoff{};
    // The network update, after the logoff.
    std::function<void(bool forceSetup)> networkUpdate{};
    // The database window, shown modally while start-up finds no contacts database that opens.
    std::function<void()> showDatabaseWindow{};
};

inline Services services;

} // namespace rolvek::data
