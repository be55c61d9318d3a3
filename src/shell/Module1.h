#pragma once

namespace rolvek {

// The program's entry: brings it from a cold start to the main window.
void Main();

} // namespace rolvek
