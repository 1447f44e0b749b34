// ctl_static.cpp: the STATIC: text labels, frames and bitmaps window class.
#include "platform/win32/ctl_static.h"

namespace vt::win32 {

void RegisterStaticClass()
{
}

} // namespace vt::win32
