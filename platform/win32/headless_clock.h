// headless_clock.h: the clock of the headless display. In tests its timers run on a test clock
// that moves only when the test advances it (display.h); a program that runs without a display
// switches it to the wall clock once, before it sets any timer.
#pragma once

namespace vt::win32 {

// From now on the headless display's timers run on the wall clock.
void UseWallClockWhenHeadless();

} // namespace vt::win32
