// ctl_combobox.cpp: the COMBOBOX: drop-down and drop-down list combo boxes window class.
#include "platform/win32/ctl_combobox.h"

namespace vt::win32 {

void RegisterComboBoxClass()
{
}

} // namespace vt::win32
