// CButton.cpp: CButton creation and the owner-drawn button's reflected WM_DRAWITEM.
#include "platform/mfc/CButton.h"

// Creates the control from the BUTTON window class and turns a reflected WM_DRAWITEM into a call
// of the virtual DrawItem, leaving every other notice to CWnd.
IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // The caller may pass no result slot.
    if (result)
        *result = TRUE;
    return TRUE;
}
