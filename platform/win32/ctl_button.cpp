// ctl_button.cpp: the BUTTON: push, default, owner-drawn, check box, radio button and group box window class.
#include "platform/win32/ctl_button.h"

namespace vt::win32 {

void RegisterButtonClass()
{
}

} // namespace vt::win32
