#pragma once

#include <functional>
#include <memory>

namespace rolvek::db {

// What the windows' thread waits for: the database server's answer, or rows of a local file read
// beside it.
enum class WaitingFor { Server, LocalFile };

// What shows, for as long as it lives, that the windows' thread waits for a server or a file.
class WaitNotice
{
public:
    virtual ~WaitNotice() = default;
};

// What this layer calls in the layers above it. The framework fills it once at start-up in a
// program with windows.
struct Services
{
    // The busy pointer and the wait's text (serverWaitText, localFileWaitText) in the active
    // window's status bar, until the notice ends. Empty where no window keeps painting meanwhile: a
    // statement to a server then runs on the calling thread.
    std::function<std::unique_ptr<WaitNotice>(WaitingFor)> showServerWait{};
};

inline Services services;

} // namespace rolvek::db
