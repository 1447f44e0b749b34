// ctl_progress.cpp: the msctls_progress32: the progress bar window class.
#include "platform/win32/ctl_progress.h"

namespace vt::win32 {

void RegisterProgressClass()
{
}

} // namespace vt::win32
