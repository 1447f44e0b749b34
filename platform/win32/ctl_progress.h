// ctl_progress.h: the msctls_progress32: the progress bar window class and its messages.
#pragma once

#include "platform/win32/types.h"

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterProgressClass();

} // namespace vt::win32
