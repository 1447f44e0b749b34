// QrvWindowPos.cpp: a stored window placement applied inside the work area.
#include "ui/QrvWindowPos.h"

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"

#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

// Fits a saved window rectangle into the work area before it is applied. RestoreWindowPos reads
// the placement, passes its normal rectangle through KeepInWorkArea and then sets it.
void KeepInWorkArea(RECT& r)
{
    RECT work{};
    if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0))
        return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x = r.left, y = r.top;
    if (x + w > work.right)
        x = work.right - w;
    if (y + h > work.bottom)
        y = work.bottom - h;
    // Left and top are tested last so that they win: 1200 wide in a work area 0 to 1000 gives
    // -200, then 0.
    if (x < work.left)
        x = work.left;
    if (y < work.top)
        y = work.top;
    r = {x, y, x + w, y + h};
}

BOOL RestoreWindowPos(HWND wnd, const char* key)
{
    WINDOWPLACEMENT wp{};
    if (!key || !*key || !PrefsGet()->ReadWindowPlacement(key, wp))
        return FALSE;
    KeepInWorkArea(wp.rcNormalPosition);
    ::SetWindowPlacement(wnd, &wp);
    return TRUE;
}
