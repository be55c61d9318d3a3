#pragma once

namespace rolvek {

// The windows are designed in twips for the Windows fonts and controls: this maps each designed
// font to an installed one of the same metrics, makes "MS Sans Serif" 8.25 the default font and
// trims the widgets' own margins to what a twips design leaves room for. Call once the
// application object exists, before the first window is made.
void useDesignedLook();

// Reading the desktop's font configuration and font caches is a good part of the first window's
// load: readFontConfigurationAhead starts it on a worker thread (call it before the application
// object is made), and awaitFontConfiguration waits for it before the first window measures text.
void readFontConfigurationAhead();
void awaitFontConfiguration();

} // namespace rolvek
