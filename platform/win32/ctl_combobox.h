// ctl_combobox.h: the COMBOBOX: drop-down and drop-down list combo boxes window class and its messages.
#pragma once

#include "platform/win32/types.h"

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterComboBoxClass();

} // namespace vt::win32
