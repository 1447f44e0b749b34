// CRHtmlCtrl.cpp: creation over a rectangle or a dialog placeholder, and "app:" links.
#include "widgets/CRHtmlCtrl.h"

#include <strings.h>

// Hosts a web view as an ordinary child window, created at a given rectangle or in the place of a
// dialog control, and diverts some links to a virtual method.
IMPLEMENT_DYNAMIC(CRHtmlCtrl, CHtmlView)

BEGIN_MESSAGE_MAP(CRHtmlCtrl, CHtmlView)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CRHtmlCtrl::CreateAt(const RECT* rect, CWnd* parent, UINT id)
{
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, *rect, parent, id);
}

BOOL CRHtmlCtrl::CreateFromStatic(UINT nID, CWnd* dialog)
{
    if (!dialog || !dialog->m_hWnd)
        return FALSE;
    HWND placeholder = ::GetDlgItem(dialog->m_hWnd, static_cast<int>(nID));
    if (!placeholder)
        return FALSE;
    RECT r;
    ::GetWindowRect(placeholder, &r);
    // A child is placed in its parent's client coordinates, so the screen corners are converted,
    // and read before the placeholder is destroyed.
    POINT tl = {r.left, r.top}, br = {r.right, r.bottom};
    ::ScreenToClient(dialog->m_hWnd, &tl);
    ::ScreenToClient(dialog->m_hWnd, &br);
    ::DestroyWindow(placeholder);
    const RECT place = {tl.x, tl.y, br.x, br.y};
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, place, dialog, nID);
}

void CRHtmlCtrl::OnAppLink(const char*) {}

void CRHtmlCtrl::OnBeforeNavigate2(LPCTSTR url, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL* cancel)
{
    if (url && ::strncasecmp(url, "app:", 4) == 0) {
        *cancel = TRUE;
        // "APP:open/3" hands on "open/3", with its case kept.
        OnAppLink(url + 4);
    }
}

// Empty, so that no base version deletes an object its owner still holds.
void CRHtmlCtrl::PostNcDestroy() {}

void CRHtmlCtrl::OnDestroy()
{
    if (m_pBrowserApp) {
        m_pBrowserApp->Release();
        m_pBrowserApp = nullptr;
    }
    CHtmlView::OnDestroy();
}
