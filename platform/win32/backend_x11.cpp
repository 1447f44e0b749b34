// backend_x11.cpp: the X11 display: each shown top-level window gets an X window that shows
// its pixels; X input becomes the same queued messages the test API posts.
#include "platform/win32/backend.h"
#include "platform/win32/display.h"

namespace vt::win32 {

bool OpenX11Display(const char*) { return false; }

void CloseDisplay() { detail::SetBackend(nullptr); }

} // namespace vt::win32
