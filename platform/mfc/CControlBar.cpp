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

// Finds which module holds a resource, and docks, floats, drags and sizes control bars. A bar
// joins its frame's list in AttachToFrame; a press on it starts a drag, and the release asks the
// frame to dock it in a CDockBar or float it in a CMiniDockFrameWnd. Both holders ask the bar for
// its size before placing it, so the bar's layout methods decide the geometry. Bar and holder
// point at each other with raw pointers, which OnDestroy unhooks. In the floating frame, m_fitting
// marks sizes set by the code itself, and a nonzero m_nSizeHit marks a border drag in progress.
bool ModuleHas(HINSTANCE module, UINT id, LPCTSTR type)
{
    if (!module) return false;
    // An integer resource type travels as a pointer whose value is the number, so RT_DIALOG comes
    // back as 5.
    const UINT kind = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(type));
    // What the finders write into the locals is dropped; just the yes or no counts.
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
    // A resource named by a string is not searched for: the current module is answered unchecked.
    if (!IS_INTRESOURCE(name)) return current;
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    // Probing may change the last error, so the caller's value is put back before returning.
    const DWORD saved = GetLastError();
    HINSTANCE found = nullptr;
    if (ModuleHas(current, id, type)) {
        found = current;
    } else {
        // The libraries are tried after the current module, so its own resource wins over one with
        // the same id, and among libraries the first in the list wins.
        for (CDynLinkLibrary* library : vt::mfc::ExtensionLibraries()) {
            HINSTANCE module = reinterpret_cast<HINSTANCE>(library->m_hResource);
            if (module != current && ModuleHas(module, id, type)) {
                found = module;
                break;
            }
        }
    }
    SetLastError(saved);
    // With no match the current module is answered, so a non-null handle does not prove that the
    // resource exists.
    return found ? found : current;
}

// ---- CControlBar -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    // The window goes first, so that OnDestroy unhooks the bar from its dock bar or floating frame
    // while the object still stands.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    if (m_pDockSite) {
        auto& list = m_pDockSite->m_listControlBars;
        // The frame's list holds raw pointers; a bar left in it would be used after its end.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void CControlBar::AttachToFrame(CWnd* parent, DWORD style)
{
    m_dwStyle = style & CBRS_ALL;
    // With a parent that is no CFrameWnd, m_pDockSite is not set here, and without a dock site the
    // bar neither drags nor gets idle updates.
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(parent)) {
        m_pDockSite = frame;
        auto& list = frame->m_listControlBars;
        if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    }
}

// Answers the window's present size, with the length along the bar made huge when stretched: 200
// by 28 becomes 32767 by 28 for a horizontal bar. CDockBar reads just the other dimension and
// takes the length from its own client area.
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

// A plain bar has one layout, so the requested length and the mode bits other than LM_STRETCH and
// LM_HORZ change nothing.
CSize CControlBar::CalcDynamicLayout(int, DWORD nMode)
{
    return CalcFixedLayout((nMode & LM_STRETCH) ? TRUE : FALSE, (nMode & LM_HORZ) ? TRUE : FALSE);
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    // EndDockingDrag tests these bits; with none set, a drop does not dock the bar.
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

// A plain bar has no controls to update; CDialogBar overrides this.
void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // A hidden bar's controls are brought up to date when it shows again, at the next pass.
    if (m_pDockSite && m_pDockSite->m_hWnd && (GetStyle() & WS_VISIBLE))
        OnUpdateCmdUI(m_pDockSite, static_cast<BOOL>(wParam));
    return 0;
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
        // The floating frame's handlers test m_pBar, so clearing it keeps them off a bar that is
        // gone.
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
    // Without a live frame there is nowhere to dock, so the press gets its default handling.
    if (!m_pDockSite || !m_pDockSite->m_hWnd) {
        Default();
        return;
    }
    // The start is kept in screen coordinates, like the release point, so that their difference is
    // the pointer's true travel.
    ClientToScreen(&point);
    m_dockDragStart = point;
    GetWindowRect(&m_dockDragBarRect);
    m_bDockDragging = true;
    // With the capture, the release arrives here even when the pointer has left the bar.
    SetCapture();
}

void CControlBar::OnMouseMove(UINT, CPoint)
{
    // Nothing moves during the drag; the bar is placed once, at the release.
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

// Tries three outcomes in order: dock at a side the drop point touches, move the floating frame
// the bar already has, or float it in a new one. Holding Ctrl skips the docking.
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
            // For an area from 0,0 to 800,600, a drop at y 10 hits the top and one at y 570 the
            // bottom (568 or more). A drop at 10,10 hits top and left; the first side in array
            // order that the bar allows and the frame has a dock bar for is taken.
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
    // Keeps the bar under the pointer as it was grabbed: left 100, pressed at 130, released at 400
    // gives 370, still 30 to the left of the pointer.
    CPoint topLeft(m_dockDragBarRect.left + screen.x - m_dockDragStart.x,
                   m_dockDragBarRect.top + screen.y - m_dockDragStart.y);
    // Here the frame's own rectangle is moved instead of using topLeft, since its border and
    // caption lie outside the bar.
    if (m_pFloatFrame && m_pFloatFrame->m_hWnd) {
        RECT r;
        m_pFloatFrame->GetWindowRect(&r);
        // The floating frame moves by the pointer's travel.
        m_pFloatFrame->SetWindowPos(nullptr, r.left + screen.x - m_dockDragStart.x, r.top + screen.y - m_dockDragStart.y,
                                    0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    frame->FloatControlBar(this, topLeft, m_dwStyle & CBRS_ALIGN_ANY);
    // A hidden bar keeps its new frame hidden too.
    if (IsVisible() && m_pFloatFrame) m_pFloatFrame->ShowWindow(SW_SHOWNOACTIVATE);
}

// ---- CDialogBar --------------------------------------------------------------------------------

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    if (m_hWnd || !pParentWnd || !pParentWnd->m_hWnd) return FALSE;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(nIDTemplate), RT_DIALOG);
    vt::win32::DialogTemplate tmpl;
    // The lookup can still fail here, because AfxFindResourceHandle falls back to the current
    // module when no module has the template.
    if (!vt::win32::FindDialogTemplate(module, nIDTemplate, tmpl)) return FALSE;
    // A child without caption or frame of its own; shown only when the style asks for it.
    tmpl.style &= ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    tmpl.style |= WS_CHILD | WS_CLIPSIBLINGS | (nStyle & WS_VISIBLE);
    // Set before the window is made, so messages handled during creation already see it;
    // AttachToFrame stores the same bits again.
    m_dwStyle = nStyle & CBRS_ALL;
    BeginCreateHook();
    HWND made = ::CreateDialogIndirectParam(module, &tmpl, pParentWnd->m_hWnd, nullptr, 0);
    if (!EndCreateHook(made)) {
        // The dialog may exist even though the hook did not tie it to this object; it is destroyed
        // rather than left without an owner.
        if (made && ::IsWindow(made)) ::DestroyWindow(made);
        return FALSE;
    }
    SetDlgCtrlID(static_cast<int>(nID));
    RECT r;
    GetWindowRect(&r);
    // The template's size is kept because docking stretches the window, and its later size would
    // no longer tell the natural one.
    m_sizeDefault = CSize(r.right - r.left, r.bottom - r.top);
    AttachToFrame(pParentWnd, nStyle);
    return TRUE;
}

// A 300 by 40 dialog answers 32767 by 40 when stretched horizontally and 300 by 32767 vertically.
CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (!bStretch) return m_sizeDefault;
    return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// ---- CDockBar ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CDockBar::Create(CFrameWnd* frame, UINT id)
{
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    // Made with no size and without WS_VISIBLE: a dock bar takes no room until it is laid out.
    if (!CreateEx(0, cls, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, frame->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    // Side reads the control id from the window, so this has to come after CreateEx.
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

// Adds up the visible bars across the side: heights of 28 and 40 at the top give 68, and no
// visible bar gives 0. PlaceBars has to use the same sizes, or the bars would not fill the strip.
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

// Gives each visible bar a full row or column, in list order: heights of 28 and 40 put the bars at
// y 0 and y 28. A hidden bar is skipped, so the next one closes the gap.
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
    // Adding a bar again keeps its place in the order; the link and the window parent are set
    // either way.
    if (std::find(m_arrBars.begin(), m_arrBars.end(), bar) == m_arrBars.end()) m_arrBars.push_back(bar);
    bar->m_pDockBar = this;
    ::SetParent(bar->m_hWnd, m_hWnd);
}

// Takes the bar off the list alone; its m_pDockBar and its window parent are left for the caller
// to change.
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
    ON_WM_NCHITTEST()
    ON_WM_SETCURSOR()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace {
// Creation and the AdjustWindowRectEx calls share these styles; if they differed, the client area
// would not match the bar's size.
const DWORD kMiniStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CLIPCHILDREN;
const DWORD kMiniExStyle = WS_EX_TOOLWINDOW;
} // namespace

// Builds the frame around the bar's floating size and moves the bar's window into it. The bar's
// m_pFloatFrame is not set here, so that link is the caller's to make.
BOOL CMiniDockFrameWnd::Create(CFrameWnd* owner, CControlBar* bar, CPoint topLeft)
{
    m_pBar = bar;
    CSize size = bar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    RECT r{0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&r, kMiniStyle, FALSE, kMiniExStyle);
    char title[256] = "";
    ::GetWindowText(bar->m_hWnd, title, sizeof title);
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    // Creation sends WM_SIZE, and OnSize would lay the bar out again before it has moved in.
    m_fitting = true;
    BOOL made = CreateEx(kMiniExStyle, cls, title, kMiniStyle, topLeft.x, topLeft.y, r.right - r.left,
                         r.bottom - r.top, owner->m_hWnd, nullptr);
    if (made) {
        ::SetParent(bar->m_hWnd, m_hWnd);
        ::SetWindowPos(bar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_fitting = false;
    if (!made) {
        // After a failure the bar must not stay tied to a frame that has no window.
        m_pBar = nullptr;
        return FALSE;
    }
    if (bar->IsVisible()) ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

// Sizes the frame from the bar, the reverse of OnSize; m_fitting keeps OnSize from answering the
// change made here. The frame's position stays.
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
    // The size from this second call is the one used; the answer to the width call is dropped.
    CSize size = m_pBar->CalcDynamicLayout(cy, LM_HORZ | LM_LENGTHY);
    m_fitting = true;
    ::SetWindowPos(m_pBar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The layout may not fill the size asked for: if 210 wide yields 200, the frame shrinks to
    // fit.
    if (size.cx != cx || size.cy != cy) {
        RECT r{0, 0, size.cx, size.cy};
        ::AdjustWindowRectEx(&r, kMiniStyle, FALSE, kMiniExStyle);
        SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_fitting = false;
}

// The base handler is not called, as the default for WM_CLOSE would destroy the frame.
void CMiniDockFrameWnd::OnClose()
{
    // The close box hides the bar; the bar stays where it is.
    if (m_pBar && m_pBar->m_pDockSite)
        m_pBar->m_pDockSite->ShowControlBar(m_pBar, FALSE, FALSE);
    else
        ShowWindow(SW_HIDE);
}

// ---- sizing the floating bar by its border -------------------------------------------------------

namespace {

bool HorizontalEdge(UINT hit) { return hit == HTLEFT || hit == HTRIGHT; }

// The screen point of the mouse message being handled.
CPoint MessagePoint()
{
    // Screen coordinates are needed because dragging the left or top border moves the client
    // origin, which would shift a client point between messages. The macros keep the sign, for
    // monitors left of or above the primary one.
    const DWORD pos = ::GetMessagePos();
    return CPoint(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
}

} // namespace

LRESULT CMiniDockFrameWnd::OnNcHitTest(CPoint point)
{
    // Just bars with CBRS_SIZE_DYNAMIC get these borders; others keep the base class's answer.
    if (m_pBar && m_pBar->m_hWnd && (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)) {
        RECT r;
        GetWindowRect(&r);
        const int bx = ::GetSystemMetrics(SM_CXFRAME), by = ::GetSystemMetrics(SM_CYFRAME);
        if (::PtInRect(&r, point)) {
            // The sides are tested before top and bottom, so a corner counts as left or right and
            // no diagonal sizing starts.
            if (point.x < r.left + bx) return HTLEFT;
            if (point.x >= r.right - bx) return HTRIGHT;
            if (point.y < r.top + by) return HTTOP;
            if (point.y >= r.bottom - by) return HTBOTTOM;
        }
    }
    return CFrameWnd::OnNcHitTest(point);
}

BOOL CMiniDockFrameWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // HTLEFT to HTBOTTOM also spans the two top corners, which are left to the base class.
    if (wnd == this && hitTest >= HTLEFT && hitTest <= HTBOTTOM && hitTest != HTTOPLEFT && hitTest != HTTOPRIGHT) {
        ::SetCursor(::LoadCursor(nullptr, HorizontalEdge(hitTest) ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
    }
    return CFrameWnd::OnSetCursor(wnd, hitTest, message);
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT hitTest, CPoint point)
{
    // Taking the press here keeps the system's own sizing loop from starting, so the frame can
    // follow the sizes the bar's layout allows.
    if (!m_nSizeHit && m_pBar && m_pBar->m_hWnd && (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) &&
        (hitTest == HTLEFT || hitTest == HTRIGHT || hitTest == HTTOP || hitTest == HTBOTTOM)) {
        StartResize(hitTest, point);
        return;
    }
    CFrameWnd::OnNcLButtonDown(hitTest, point);
}

void CMiniDockFrameWnd::StartResize(UINT hit, CPoint screen)
{
    m_pBar->GetWindowRect(&m_rectStart);
    // These are the bar's rectangles in screen coordinates, not the frame's: the requested one
    // follows the pointer, the actual one holds what the layout gave, and the start one serves a
    // cancel.
    m_rectRequested = m_rectActual = m_rectStart;
    m_ptSizeLast = screen;
    m_nSizeHit = hit;
    ::SetCursor(::LoadCursor(nullptr, HorizontalEdge(hit) ? IDC_SIZEWE : IDC_SIZENS));
    SetCapture();
}

// Adds the travel since the last call to the requested rectangle, not the actual one, so that
// small moves add up: ten moves of 3 on a 200 wide bar ask for 230 even if the layout answered 200
// until then.
void CMiniDockFrameWnd::Stretch(CPoint screen)
{
    if (!m_pBar || !m_pBar->m_hWnd) return;
    const int dx = screen.x - m_ptSizeLast.x, dy = screen.y - m_ptSizeLast.y;
    m_ptSizeLast = screen;
    DWORD mode = LM_HORZ;
    int length = 0;
    switch (m_nSizeHit) {
    case HTLEFT: m_rectRequested.left += dx; length = m_rectRequested.Width(); break;
    case HTRIGHT: m_rectRequested.right += dx; length = m_rectRequested.Width(); break;
    case HTTOP: m_rectRequested.top += dy; length = m_rectRequested.Height(); mode |= LM_LENGTHY; break;
    default: m_rectRequested.bottom += dy; length = m_rectRequested.Height(); mode |= LM_LENGTHY; break;
    }
    // Pulled past the opposite edge, the length turns negative (200 wide, right border moved 250
    // left: -50) and is asked for as 0.
    const CSize size = m_pBar->CalcDynamicLayout(std::max(length, 0), mode);
    // The edge opposite the dragged one stays; so do the top (side borders) or the left (top
    // and bottom borders).
    CRect actual = m_rectActual;
    // With the right edge at 500 and a layout 180 wide, the left edge goes to 320.
    if (m_nSizeHit == HTLEFT)
        actual.left = actual.right - size.cx;
    else
        actual.right = actual.left + size.cx;
    if (m_nSizeHit == HTTOP)
        actual.top = actual.bottom - size.cy;
    else
        actual.bottom = actual.top + size.cy;
    m_rectActual = actual;
    PlaceAround(actual);
}

// Ends a border drag once; a further call finds m_nSizeHit at 0 and returns.
void CMiniDockFrameWnd::EndResize(bool cancel)
{
    if (!m_nSizeHit) return;
    m_nSizeHit = 0; // first: releasing the capture below comes back as WM_CAPTURECHANGED
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (!m_pBar || !m_pBar->m_hWnd) return;
    if (cancel) {
        // The layout took each length as the pointer went: it gets the old ones back.
        m_pBar->CalcDynamicLayout(m_rectStart.Width(), LM_HORZ);
        m_pBar->CalcDynamicLayout(m_rectStart.Height(), LM_HORZ | LM_LENGTHY);
        PlaceAround(m_rectStart);
        return;
    }
    // LM_COMMIT is sent here alone, so a cancelled drag never commits a width.
    m_pBar->CalcDynamicLayout(m_rectActual.Width(), LM_HORZ | LM_COMMIT);
    PlaceAround(m_rectActual);
}

// Grows the bar's screen rectangle by the border and caption, so that the frame's client area
// falls on barRect; the bar, a child, then sits at 0,0.
void CMiniDockFrameWnd::PlaceAround(const CRect& barRect)
{
    RECT r = barRect;
    ::AdjustWindowRectEx(&r, kMiniStyle, FALSE, kMiniExStyle);
    m_fitting = true;
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_pBar->m_hWnd, nullptr, 0, 0, barRect.Width(), barRect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_fitting = false;
    m_pBar->Invalidate();
}

void CMiniDockFrameWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nSizeHit) {
        Stretch(MessagePoint());
        return;
    }
    CFrameWnd::OnMouseMove(flags, point);
}

void CMiniDockFrameWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_nSizeHit) {
        // Counts the last stretch of travel up to the release point before the size is committed.
        Stretch(MessagePoint());
        EndResize(false);
        return;
    }
    CFrameWnd::OnLButtonUp(flags, point);
}

void CMiniDockFrameWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (m_nSizeHit && vk == VK_ESCAPE) {
        // Escape puts back the size and place from the start of the drag.
        EndResize(true);
        return;
    }
    CFrameWnd::OnKeyDown(vk, repeat, flags);
}

void CMiniDockFrameWnd::OnCaptureChanged(CWnd* wnd)
{
    // Another window took the pointer away: the drag ends as if cancelled.
    if (m_nSizeHit && (!wnd || wnd->m_hWnd != m_hWnd)) EndResize(true);
    CFrameWnd::OnCaptureChanged(wnd);
}
