// ctl_button.h: the BUTTON: push, default, owner-drawn, check box, radio button and group box window class and its messages.
#pragma once

#include "platform/win32/types.h"

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterButtonClass();

} // namespace vt::win32
