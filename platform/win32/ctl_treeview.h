// ctl_treeview.h: the SysTreeView32: the tree view window class and its messages.
#pragma once

#include "platform/win32/types.h"

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterTreeViewClass();

} // namespace vt::win32
