// display.h: the choice of display and the test API of the window stand-in.
//
// The headless display is the default and what every test uses: windows keep their pixels
// in memory (one buffer per top-level window), timers run on a test clock, and input comes
// from the calls below, posted into the same queues a real display feeds. A real display
// (X11) shows top-level windows and feeds real input; windows draw into the same buffers
// either way, so SaveWindowPng and GetWindowPixel work on both.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

#ifndef CLR_INVALID
#define CLR_INVALID 0xFFFFFFFFu
#endif

namespace vt::win32 {

// Opens an X11 display (null: $DISPLAY) and uses it for every window from then on; false
// (and still headless) when none can be opened or the build has no X11 support.
bool OpenX11Display(const char* name = nullptr);
// Goes back to the headless display.
void CloseDisplay();
bool DisplayIsHeadless();
// The whole X11 screen as a PNG file; false under the headless display.
bool SaveScreenPng(const std::string& path);

// The client area of a window as a PNG file; false when the window or the file fails.
bool SaveWindowPng(HWND hwnd, const std::string& path);
// A client-area pixel of a window as drawn so far; CLR_INVALID outside it.
COLORREF GetWindowPixel(HWND hwnd, int x, int y);

namespace test {

// Mouse input at a client point of `hwnd`: WM_MOUSEMOVE, WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP,
// WM_MBUTTONDOWN/UP. It goes where real input would: to the capture window when one holds
// the capture, else to the window under the point, in that window's client coordinates; a
// second press soon after the first at the same place becomes a double click in a class
// with CS_DBLCLKS. `extraKeys` adds MK_ flags (MK_SHIFT, MK_CONTROL) to those the input
// state gives.
void MouseInput(HWND hwnd, UINT message, int x, int y, UINT extraKeys = 0);
// A wheel turn (WHEEL_DELTA per notch, positive away from the user) with the pointer at a
// client point of `hwnd`; it goes to the focus window, else to the window under the point.
void WheelInput(HWND hwnd, int delta, int x, int y);
// A key going down or up, to the focus window (WM_KEYDOWN/WM_KEYUP); the key state follows.
void KeyInput(UINT vk, bool down);
// A character typed (WM_CHAR) to the focus window.
void CharInput(UINT ch);
// Moves the test clock on; timers that become due fire when messages are next pumped.
void AdvanceClock(uint64_t ms);
// How many times MessageBeep was called in this process.
int BeepCount();
// Dispatches the calling thread's messages (posted, paints, due timers) until none is left;
// answers how many it dispatched.
int PumpMessages();

} // namespace test

} // namespace vt::win32
