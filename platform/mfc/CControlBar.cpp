// CControlBar.cpp: control bars, dialog bars, the frame's dock bars and the floating frame
// (see CControlBar.h), and the resource search over the extension libraries.
#include "platform/mfc/CControlBar.h"

#include <algorithm>
#include <string>

#include "platform/mfc/AfxExtensionModule.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/dialog.h"
#include "platform/win32/error.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"

// ---- the resource search ---------------------------------------------------------------------

namespace {

bool ModuleHas(HINSTANCE module, UINT id, LPCTSTR type)
{
    if (!module) return false;
    const UINT kind = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(type));
    std::string path;
    switch (kind) {
    case 1:  // RT_CURSOR
    case 12: // RT_GROUP_CURSOR
        return vt::win32::FindResourceCursor(module, id, path);
    case 2: // RT_BITMAP
        return vt::win32::FindResourceBitmap(module, id, path);
    case 3:  // RT_ICON
    case 14: // RT_GROUP_ICON
        return vt::win32::FindResourceIcon(module, id, path);
    case 4: { // RT_MENU
        vt::win32::MenuTemplate menu;
        return vt::win32::FindMenuTemplate(module, id, menu);
    }
    case 5: { // RT_DIALOG
        vt::win32::DialogTemplate tmpl;
        return vt::win32::FindDialogTemplate(module, id, tmpl);
    }
    case 6: // RT_STRING
        return vt::win32::FindResourceString(module, id, path);
    default:
        return false;
    }
}

} // namespace

HINSTANCE AfxFindResourceHandle(LPCTSTR name, LPCTSTR type)
{
    HINSTANCE current = AfxGetResourceHandle();
    if (!IS_INTRESOURCE(name)) return current;
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    const DWORD saved = GetLastError();
    HINSTANCE found = nullptr;
    if (ModuleHas(current, id, type)) {
        found = current;
    } else {
        for (CDynLinkLibrary* library : vt::mfc::ExtensionLibraries()) {
            HINSTANCE module = reinterpret_cast<HINSTANCE>(library->m_hResource);
            if (module != current && ModuleHas(module, id, type)) {
                found = module;
                break;
            }
        }
    }
    SetLastError(saved);
    return found ? found : current;
}

// ---- CControlBar -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    if (m_pDockSite) {
        auto& list = m_pDockSite->m_listControlBars;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void CControlBar::AttachToFrame(CWnd* parent, DWORD style)
{
    m_dwStyle = style & CBRS_ALL;
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(parent)) {
        m_pDockSite = frame;
        auto& list = frame->m_listControlBars;
        if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    }
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    RECT r{};
    if (m_hWnd) GetWindowRect(&r);
    CSize size(r.right - r.left, r.bottom - r.top);
    if (bStretch) {
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode)
{
    return CalcFixedLayout((nMode & LM_STRETCH) ? TRUE : FALSE, (nMode & LM_HORZ) ? TRUE : FALSE);
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    if (m_pFloatFrame) return m_pFloatFrame;
    return m_pDockSite;
}

void CControlBar::OnDestroy()
{
    // Only the links go: the dock bar or floating frame may itself be going away.
    if (m_pDockBar) {
        m_pDockBar->RemoveBar(this);
        m_pDockBar = nullptr;
    }
    if (m_pFloatFrame) {
        m_pFloatFrame->m_pBar = nullptr;
        m_pFloatFrame = nullptr;
    }
    m_bDockDragging = false;
    CWnd::OnDestroy();
}

BOOL CControlBar::OnEraseBkgnd(CDC* dc)
{
    RECT r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CControlBar::OnLButtonDown(UINT, CPoint point)
{
    if (!m_pDockSite || !m_pDockSite->m_hWnd) {
        Default();
        return;
    }
    ClientToScreen(&point);
    m_dockDragStart = point;
    GetWindowRect(&m_dockDragBarRect);
    m_bDockDragging = true;
    SetCapture();
}

void CControlBar::OnMouseMove(UINT, CPoint)
{
    if (!m_bDockDragging) Default();
}

void CControlBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bDockDragging) {
        Default();
        return;
    }
    m_bDockDragging = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ClientToScreen(&point);
    EndDockingDrag(point, (flags & MK_CONTROL) != 0);
}

void CControlBar::EndDockingDrag(CPoint screen, bool ctrl)
{
    CFrameWnd* frame = m_pDockSite;
    if (!frame || !frame->m_hWnd) return;
    const int kEdge = 32;
    UINT dock = 0;
    if (!ctrl) {
        POINT p = screen;
        frame->ScreenToClient(&p);
        const CRect area = frame->GetDockingArea();
        if (::PtInRect(&area, p)) {
            struct Side {
                bool hit;
                DWORD align;
                UINT id;
            } sides[] = {{p.y < area.top + kEdge, CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                         {p.y >= area.bottom - kEdge, CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                         {p.x < area.left + kEdge, CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                         {p.x >= area.right - kEdge, CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
            for (const Side& s : sides)
                if (s.hit && (m_dwDockStyle & s.align) && frame->GetDockBar(s.id)) {
                    dock = s.id;
                    break;
                }
        }
    }
    if (dock) {
        frame->DockControlBar(this, dock);
        return;
    }
    CPoint topLeft(m_dockDragBarRect.left + screen.x - m_dockDragStart.x,
                   m_dockDragBarRect.top + screen.y - m_dockDragStart.y);
    if (m_pFloatFrame && m_pFloatFrame->m_hWnd) {
        RECT r;
        m_pFloatFrame->GetWindowRect(&r);
        // The floating frame moves by the pointer's travel.
        m_pFloatFrame->SetWindowPos(nullptr, r.left + screen.x - m_dockDragStart.x, r.top + screen.y - m_dockDragStart.y,
                                    0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    frame->FloatControlBar(this, topLeft, m_dwStyle & CBRS_ALIGN_ANY);
    if (IsVisible() && m_pFloatFrame) m_pFloatFrame->ShowWindow(SW_SHOWNOACTIVATE);
}

// ---- CDialogBar --------------------------------------------------------------------------------

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    if (m_hWnd || !pParentWnd || !pParentWnd->m_hWnd) return FALSE;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(nIDTemplate), RT_DIALOG);
    vt::win32::DialogTemplate tmpl;
    if (!vt::win32::FindDialogTemplate(module, nIDTemplate, tmpl)) return FALSE;
    // A child without caption or frame of its own; shown only when the style asks for it.
    tmpl.style &= ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    tmpl.style |= WS_CHILD | WS_CLIPSIBLINGS | (nStyle & WS_VISIBLE);
    m_dwStyle = nStyle & CBRS_ALL;
    BeginCreateHook();
    HWND made = ::CreateDialogIndirectParam(module, &tmpl, pParentWnd->m_hWnd, nullptr, 0);
    if (!EndCreateHook(made)) {
        if (made && ::IsWindow(made)) ::DestroyWindow(made);
        return FALSE;
    }
    SetDlgCtrlID(static_cast<int>(nID));
    RECT r;
    GetWindowRect(&r);
    m_sizeDefault = CSize(r.right - r.left, r.bottom - r.top);
    AttachToFrame(pParentWnd, nStyle);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (!bStretch) return m_sizeDefault;
    return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

// ---- CDockBar ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CDockBar::Create(CFrameWnd* frame, UINT id)
{
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!CreateEx(0, cls, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, frame->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    m_dwStyle = Side();
    return TRUE;
}

DWORD CDockBar::Side() const
{
    switch (static_cast<UINT>(GetDlgCtrlID())) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: return 0;
    }
}

int CDockBar::Thickness()
{
    int t = 0;
    const bool horz = Horizontal();
    for (CControlBar* bar : m_arrBars) {
        if (!bar->IsVisible()) continue;
        CSize s = bar->CalcFixedLayout(TRUE, horz ? TRUE : FALSE);
        t += horz ? s.cy : s.cx;
    }
    return t;
}

void CDockBar::PlaceBars()
{
    RECT client;
    GetClientRect(&client);
    const bool horz = Horizontal();
    int offset = 0;
    for (CControlBar* bar : m_arrBars) {
        if (!bar->IsVisible()) continue;
        CSize s = bar->CalcFixedLayout(TRUE, horz ? TRUE : FALSE);
        if (horz) {
            ::SetWindowPos(bar->m_hWnd, nullptr, 0, offset, client.right, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            offset += s.cy;
        } else {
            ::SetWindowPos(bar->m_hWnd, nullptr, offset, 0, s.cx, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
            offset += s.cx;
        }
    }
}

void CDockBar::AddBar(CControlBar* bar)
{
    if (std::find(m_arrBars.begin(), m_arrBars.end(), bar) == m_arrBars.end()) m_arrBars.push_back(bar);
    bar->m_pDockBar = this;
    ::SetParent(bar->m_hWnd, m_hWnd);
}

void CDockBar::RemoveBar(CControlBar* bar)
{
    m_arrBars.erase(std::remove(m_arrBars.begin(), m_arrBars.end(), bar), m_arrBars.end());
}

BOOL CDockBar::OnEraseBkgnd(CDC* dc)
{
    return CControlBar::OnEraseBkgnd(dc);
}

// ---- CMiniDockFrameWnd -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {
const DWORD kMiniStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CLIPCHILDREN;
const DWORD kMiniExStyle = WS_EX_TOOLWINDOW;
} // namespace

BOOL CMiniDockFrameWnd::Create(CFrameWnd* owner, CControlBar* bar, CPoint topLeft)
{
    m_pBar = bar;
    CSize size = bar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    RECT r{0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&r, kMiniStyle, FALSE, kMiniExStyle);
    char title[256] = "";
    ::GetWindowText(bar->m_hWnd, title, sizeof title);
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    m_fitting = true;
    BOOL made = CreateEx(kMiniExStyle, cls, title, kMiniStyle, topLeft.x, topLeft.y, r.right - r.left,
                         r.bottom - r.top, owner->m_hWnd, nullptr);
    if (made) {
        ::SetParent(bar->m_hWnd, m_hWnd);
        ::SetWindowPos(bar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_fitting = false;
    if (!made) {
        m_pBar = nullptr;
        return FALSE;
    }
    if (bar->IsVisible()) ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

void CMiniDockFrameWnd::FitToBar()
{
    if (!m_pBar || !m_hWnd) return;
    CSize size = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    RECT r{0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&r, kMiniStyle, FALSE, kMiniExStyle);
    m_fitting = true;
    SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_pBar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    m_fitting = false;
}

void CMiniDockFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_fitting || !m_pBar || !m_pBar->m_hWnd) return;
    // The sizing border: the bar's floating layout takes the new width, then the new height.
    m_pBar->CalcDynamicLayout(cx, LM_HORZ);
    CSize size = m_pBar->CalcDynamicLayout(cy, LM_HORZ | LM_LENGTHY);
    m_fitting = true;
    ::SetWindowPos(m_pBar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (size.cx != cx || size.cy != cy) {
        RECT r{0, 0, size.cx, size.cy};
        ::AdjustWindowRectEx(&r, kMiniStyle, FALSE, kMiniExStyle);
        SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_fitting = false;
}

void CMiniDockFrameWnd::OnClose()
{
    // The close box hides the bar; the bar stays where it is.
    if (m_pBar && m_pBar->m_pDockSite)
        m_pBar->m_pDockSite->ShowControlBar(m_pBar, FALSE, FALSE);
    else
        ShowWindow(SW_HIDE);
}
