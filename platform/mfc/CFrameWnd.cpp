// CFrameWnd.cpp: the main frame window, its title from the string table and its menu bar from
// the resource script.
#include "platform/mfc/CFrameWnd.h"

#include <string>

#include "platform/win32/resources.h"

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
                    r.bottom - r.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}
