// ctl_edit.cpp: the EDIT: single and multi-line edit controls window class.
#include "platform/win32/ctl_edit.h"

namespace vt::win32 {

void RegisterEditClass()
{
}

} // namespace vt::win32
