// CRPrefsWnd.cpp: window placements saved to and restored from a preference store.
#include "foundation/CRPrefs.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/window.h"

// Carries window placements between live windows and the store's text: saving formats the
// placement and hands it to the virtual Write, restoring decodes it first, and the CWnd overloads
// forward their handle to the HWND ones.
void CRPrefs::SaveWindowPlacement(const char* name, HWND wnd)
{
    WINDOWPLACEMENT wp;
    // GetWindowPlacement needs length filled in before the call.
    wp.length = sizeof(WINDOWPLACEMENT);
    if (!GetWindowPlacement(wnd, &wp))
        return;
    CString text;
    FormatWindowPlacement(wp, text);
    Write(name, text);
}

BOOL CRPrefs::RestoreWindowPlacement(const char* name, HWND wnd)
{
    WINDOWPLACEMENT wp;
    if (!ReadWindowPlacement(name, wp))
        return FALSE;
    return SetWindowPlacement(wnd, &wp);
}

void CRPrefs::SaveWindowPlacement(const char* name, CWnd& wnd)
{
    SaveWindowPlacement(name, wnd.GetSafeHwnd());
}

BOOL CRPrefs::RestoreWindowPlacement(const char* name, CWnd& wnd)
{
    return RestoreWindowPlacement(name, wnd.GetSafeHwnd());
}
