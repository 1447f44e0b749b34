// CRGuiHtml.cpp: the HTML widget's view: made on first paint, kept 1 pixel inside the outline.
#include "widgets/CRGuiHtml.h"

#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVisitor.h"
#include "widgets/CRHtmlCtrl.h"

// Hosts an HTML view window over the widget's rectangle. SetUrl only stores the address while no
// view window exists; Draw then calls CreateView, which navigates to the stored address, and
// PositionView, which fits the window to the current layout.
CRGuiHtml::~CRGuiHtml()
{
    delete m_view;
}

void CRGuiHtml::SetUrl(const char* url)
{
    m_url = url ? url : "";
    if (m_view && m_view->m_hWnd && !m_url.IsEmpty())
        m_view->Navigate2(m_url);
}

void CRGuiHtml::CreateView()
{
    if (m_view || !m_root || !m_root->m_hWnd)
        return;
    m_view = new CRHtmlCtrl;
    RECT r;
    GetRect(&r);
    if (!m_view->CreateAt(&r, m_root, RGUI_HTML_CONTROL_ID)) {
        // A failed creation leaves m_view null, so the next Draw tries again.
        delete m_view;
        m_view = nullptr;
        return;
    }
    if (!m_url.IsEmpty())
        m_view->Navigate2(m_url);
}

void CRGuiHtml::PositionView()
{
    if (!m_view || !m_view->m_hWnd || !m_root)
        return;
    RECT want;
    GetRect(&want);
    ::InflateRect(&want, -1, -1);
    RECT now;
    ::GetWindowRect(m_view->m_hWnd, &now);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its parent's
    // client area, so both corners are converted before they are compared.
    POINT tl = {now.left, now.top}, br = {now.right, now.bottom};
    ::ScreenToClient(m_root->m_hWnd, &tl);
    ::ScreenToClient(m_root->m_hWnd, &br);
    if (tl.x != want.left || tl.y != want.top || br.x != want.right || br.y != want.bottom)
        ::MoveWindow(m_view->m_hWnd, want.left, want.top, want.right - want.left, want.bottom - want.top, TRUE);
}

void CRGuiHtml::Draw(const RECT*)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    m_root->DrawFrame(&r, RGB(255, 255, 255));
    if (!m_view)
        CreateView();
    PositionView();
}

void CRGuiHtml::OnFocusChange(const CRGuiPath&, const CRGuiPath&)
{
    // The window takes the keyboard only when this widget itself has become the focus.
    if (m_root && m_root->GetFocusWidget() == this && m_view && m_view->m_hWnd)
        ::SetFocus(m_view->m_hWnd);
}

void CRGuiHtml::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

void CRGuiHtml::Accept(CRGuiVisitor* v)
{
    v->VisitHtml(this);
}
