#pragma once

namespace rolvek {

// Shows the database layer's waits for a server or a local file the way the windows show work: the
// busy pointer, and the wait's text in the active window's StatusBar1 until the answer comes.
void registerServerWaitNotice();

} // namespace rolvek
