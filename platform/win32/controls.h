// controls.h: the standard control window classes of the Win32 stand-in and their messages.
#pragma once

#include "platform/win32/ctl_edit.h"
#include "platform/win32/ctl_static.h"
#include "platform/win32/ctl_button.h"
#include "platform/win32/ctl_scrollbar.h"
#include "platform/win32/ctl_progress.h"
#include "platform/win32/ctl_combobox.h"
#include "platform/win32/ctl_listbox.h"
#include "platform/win32/ctl_treeview.h"
#include "platform/win32/ctl_datetime.h"
#include "platform/win32/ctl_tooltip.h"
#include "platform/win32/controlsite.h"

namespace vt::win32 {

// Registers every standard control class once per process. Window creation calls it, so a
// control class is there whenever a window or a dialog template names it.
void RegisterStandardControls();

} // namespace vt::win32
