// ctl_listbox.cpp: the LISTBOX: single-selection list boxes window class.
#include "platform/win32/ctl_listbox.h"

namespace vt::win32 {

void RegisterListBoxClass()
{
}

} // namespace vt::win32
