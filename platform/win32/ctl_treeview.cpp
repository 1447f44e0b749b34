// ctl_treeview.cpp: the SysTreeView32: the tree view window class.
#include "platform/win32/ctl_treeview.h"

namespace vt::win32 {

void RegisterTreeViewClass()
{
}

} // namespace vt::win32
