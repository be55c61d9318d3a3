#pragma once

namespace rolvek {

// The toolkit's accessibility bridge connects to the desktop's session bus on the first text a
// window sets and waits for the connection there: with no bus address in the environment that
// takes a helper process. connectDesktopBusAhead starts the connection on a worker thread (call
// it once the application object exists), so the first window finds it made or under way.
// Nothing is done on the platforms without a desktop (offscreen, minimal).
void connectDesktopBusAhead();

} // namespace rolvek
