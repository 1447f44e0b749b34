// CFrameWnd.cpp: the main frame window, its title from the string table and its menu bar from
// the resource script.
#include "platform/mfc/CFrameWnd.h"

#include <string>

#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_menu.h"

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    if (m_hMenuDefault) DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, const RECT* rect)
{
    char buf[512] = "";
    if (nIDResource != 0) LoadString(AfxGetResourceHandle(), nIDResource, buf, sizeof buf);
    std::string title = buf;
    size_t nl = title.find('\n');
    if (nl != std::string::npos) title.erase(nl);
    if (!title.empty() || m_strTitle.IsEmpty()) m_strTitle = title.c_str();
    if (m_hMenuDefault) {
        DestroyMenu(m_hMenuDefault);
        m_hMenuDefault = nullptr;
    }
    if (nIDResource != 0) m_hMenuDefault = LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    RECT r = rect ? *rect : RECT{0, 0, 1024, 768};
    LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
    return CreateEx(0, cls, m_strTitle.GetString(), dwDefaultStyle, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, m_hMenuDefault);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window frees the menu it holds as it goes.
    if (message == WM_NCDESTROY && m_hMenuDefault && ::GetMenu(m_hWnd) == m_hMenuDefault)
        m_hMenuDefault = nullptr;
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu)
{
    if (sysMenu)
        return;
    const int count = ::GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const UINT id = ::GetMenuItemID(popup, i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue; // a separator or a pop-up: its items get their own WM_INITMENUPOPUP
        CCmdUI state;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_pMenu = popup;
        state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}
