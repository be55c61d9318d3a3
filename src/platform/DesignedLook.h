#pragma once

namespace rolvek {

// The windows are designed in twips for the Windows fonts and controls: this maps each designed
// font to an installed one of the same metrics, makes "MS Sans Serif" 8.25 the default font and
// trims the widgets' own margins to what a twips design leaves room for. Call once the
// application object exists, before the first window is made.
void useDesignedLook();

} // namespace rolvek
