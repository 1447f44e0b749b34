// CToolTipCtrl.cpp: CToolTipCtrl creation and its tools.
#include "platform/mfc/CToolTipCtrl.h"

// Registers and removes the tools of a tooltip window by message, with AddTool and DelTool both
// taking the window and id that name a tool from FillToolInfo.
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

void FillToolInfo(TOOLINFO& ti, HWND wnd, LPCRECT rect, UINT_PTR id)
{
    // Only the absence of both selects the whole-window form. A rectangle with id 0 falls through
    // and becomes a tool numbered 0 inside wnd itself, while an id without a rectangle gets the
    // client area as it is at this moment.
    if (!rect && id == 0) {
        ti.hwnd = ::GetParent(wnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd);
        return;
    }
    ti.hwnd = wnd;
    ti.uId = id;
    if (rect)
        ti.rect = *rect;
    else
        ::GetClientRect(wnd, &ti.rect);
}

} // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr,
                    nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect, UINT_PTR id)
{
    if (!wnd || !wnd->m_hWnd)
        return FALSE;
    TOOLINFO ti;
    FillToolInfo(ti, wnd->m_hWnd, rect, id);
    ti.lpszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id)
{
    if (!wnd || !wnd->m_hWnd)
        return;
    TOOLINFO ti;
    FillToolInfo(ti, wnd->m_hWnd, nullptr, id);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}
