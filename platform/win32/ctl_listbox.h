// ctl_listbox.h: the LISTBOX: single-selection list boxes window class and its messages.
#pragma once

#include "platform/win32/types.h"

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterListBoxClass();

} // namespace vt::win32
