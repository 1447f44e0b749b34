// window_find.cpp: FindWindow, the look-up of a top-level window by class name and title.
#include <strings.h>

#include <mutex>

#include "platform/win32/window_impl.h"

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    using namespace vt::win32::detail;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    for (HWND w : TopLevels()) {
        if (!IsLive(w) || w->destroying) continue;
        if (className && (!w->cls || strcasecmp(w->cls->name.c_str(), className) != 0)) continue;
        if (windowName && strcasecmp(w->text.c_str(), windowName) != 0) continue;
        return w;
    }
    return nullptr;
}
