#pragma once

#include <QString>

namespace rolvek {

// While it lives, boxes shown without a title bear this one: the title of work done outside any window
// (opening the control database, checking for updates), whatever window is in use meanwhile. It names
// no window, so a layer that holds none titles its boxes with it; it takes its turn among the scopes of
// the window in use (WindowInUse).
class BoxTitleScope
{
public:
    explicit BoxTitleScope(const QString& title);
    ~BoxTitleScope();
    BoxTitleScope(const BoxTitleScope&) = delete;
    BoxTitleScope& operator=(const BoxTitleScope&) = delete;
};

} // namespace rolvek
