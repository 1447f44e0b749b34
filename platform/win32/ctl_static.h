// ctl_static.h: the STATIC: text labels, frames and bitmaps window class and its messages.
#pragma once

#include "platform/win32/types.h"

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterStaticClass();

} // namespace vt::win32
