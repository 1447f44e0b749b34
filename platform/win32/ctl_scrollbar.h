// ctl_scrollbar.h: the SCROLLBAR: scroll bars and the size grip window class and its messages.
#pragma once

#include "platform/win32/types.h"

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterScrollBarClass();

} // namespace vt::win32
