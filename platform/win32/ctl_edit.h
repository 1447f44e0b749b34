// ctl_edit.h: the EDIT: single and multi-line edit controls window class and its messages.
#pragma once

#include "platform/win32/types.h"

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterEditClass();

} // namespace vt::win32
