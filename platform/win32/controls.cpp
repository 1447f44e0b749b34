// controls.cpp: registers the standard control window classes once per process.
#include "platform/win32/controls.h"

#include <mutex>

namespace vt::win32 {

void RegisterStandardControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterEditClass();
        RegisterStaticClass();
        RegisterButtonClass();
        RegisterScrollBarClass();
        RegisterProgressClass();
        RegisterComboBoxClass();
        RegisterListBoxClass();
        RegisterTreeViewClass();
        RegisterDateTimePickClass();
        RegisterToolTipClass();
        RegisterControlSiteClass();
    });
}

} // namespace vt::win32
