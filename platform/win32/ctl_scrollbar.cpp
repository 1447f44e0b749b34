// ctl_scrollbar.cpp: the SCROLLBAR: scroll bars and the size grip window class.
#include "platform/win32/ctl_scrollbar.h"

namespace vt::win32 {

void RegisterScrollBarClass()
{
}

} // namespace vt::win32
