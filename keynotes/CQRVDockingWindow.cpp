// CQRVDockingWindow.cpp: the resizable docking bar: layout, splitter strip, its painting,
// cursors and drag.
#include "keynotes/CQRVDockingWindow.h"

#include "platform/host/aced.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWindowDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"

namespace {

// Six pixels carry the whole bevel: OnPaint spends one on each side for the frame and one on each
// side for the highlight and shadow, leaving two for the face.
const int kStrip = 6;
// A drag that leaves this much or less keeps the docked size.
const int kCollapse = 18;

// Read once when the module loads.
const int g_minWidth = GetSystemMetrics(SM_CXMINTRACK);
const int g_minHeight = 3 * GetSystemMetrics(SM_CYMINTRACK);
const COLORREF g_face = GetSysColor(COLOR_BTNFACE);
const COLORREF g_shadow = GetSysColor(COLOR_BTNSHADOW);
const COLORREF g_highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
const COLORREF g_frame = GetSysColor(COLOR_WINDOWFRAME);

// The three cursors, each loaded the first time it is needed.
HCURSOR SplitCursor(bool horizontalMove)
{
    static HCURSOR h = nullptr, v = nullptr;
    // A reference to the static slot, so that the handle loaded below is kept for later calls.
    HCURSOR& c = horizontalMove ? h : v;
    if (!c) {
        const int id = horizontalMove ? AFX_IDC_HSPLITBAR : AFX_IDC_VSPLITBAR;
        HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_GROUP_CURSOR);
        c = ::LoadCursor(module, MAKEINTRESOURCE(id));
        // The system's own sizing cursor stands in when the resource search yields none.
        if (!c) c = ::LoadCursor(nullptr, horizontalMove ? IDC_SIZEWE : IDC_SIZENS);
    }
    return c;
}

HCURSOR ArrowCursor()
{
    static HCURSOR c = nullptr;
    if (!c) c = ::LoadCursor(nullptr, IDC_ARROW);
    return c;
}

} // namespace

BEGIN_MESSAGE_MAP(CQRVDockingWindow, CDialogBar)
    ON_WM_CREATE()
    ON_MESSAGE(WM_QRV_INITBAR, &CQRVDockingWindow::OnInitBarMessage)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CQRVDockingWindow::Create(CFrameWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    if (!CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID)) return FALSE;
    // Copied only after the base has created the bar, because that is when m_sizeDefault gets the
    // template's size.
    m_cxCurrent = m_sizeDefault.cx;
    m_cyCurrent = m_sizeDefault.cy;
    if (CWnd* commandLine = acedGetAcadDockCmdLine()) commandLine->PostMessage(WM_SETFOCUS);
    return TRUE;
}

int CQRVDockingWindow::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialogBar::OnCreate(cs) == -1) return -1;
    // Posted, not sent: the content is set up once messages are pumped again, after creation.
    // m_hResource must be set by then.
    PostMessage(WM_QRV_INITBAR);
    return 0;
}

LRESULT CQRVDockingWindow::OnInitBarMessage(WPARAM, LPARAM)
{
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(m_hResource);
    // Runs DoDataExchange first, so that the controls a derived class attaches there are usable in
    // its OnInitBar.
    UpdateData(FALSE);
    OnInitBar();
    AfxSetResourceHandle(previous);
    return 0;
}

CSize CQRVDockingWindow::CalcDynamicLayout(int nLength, DWORD nMode)
{
    // nLength is a width under LM_HORZ alone and a height when LM_LENGTHY is added. Both copies
    // are set so that the next splitter drag starts from the size the layout uses. Other mode
    // combinations leave the sizes alone.
    if (nMode == LM_HORZ)
        m_cxCurrent = m_sizeDefault.cx = nLength;
    else if (nMode == (LM_HORZ | LM_LENGTHY))
        m_cyCurrent = m_sizeDefault.cy = nLength;
    return CDialogBar::CalcDynamicLayout(nLength, nMode);
}

bool CQRVDockingWindow::GetSplitterRect(CRect& rect)
{
    if (IsFloating() || !m_hWnd) return false;
    // A docked bar first fits itself to its dock bar.
    CWnd* parent = GetParent();
    if (parent && IsWindowVisible()) {
        RECT mine, theirs;
        GetClientRect(&mine);
        parent->GetClientRect(&theirs);
        if (mine.bottom - mine.top != theirs.bottom - theirs.top) {
            // The bar overhangs its parent's client area by one pixel on each side: a 200 by 500
            // area gives a 202 by 502 bar at (-1, -1).
            const int w = theirs.right - theirs.left + 2, h = theirs.bottom - theirs.top + 2;
            RECT at;
            GetWindowRect(&at);
            parent->ScreenToClient(&at);
            // Already there: nothing to move and no size to announce again.
            if (at.left != -1 || at.top != -1 || at.right - at.left != w || at.bottom - at.top != h) {
                SetWindowPos(nullptr, -1, -1, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
                PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h));
            }
        }
    }
    // The edge is refreshed only here, so code reading m_dwEdge depends on an earlier successful
    // call. A floating bar returns above and keeps the old value.
    m_dwEdge = m_dwStyle & CBRS_ALIGN_ANY;
    RECT c;
    GetClientRect(&c);
    // The strip lies opposite the docked side. For a 200 by 500 client area docked left it spans x
    // 194 to 200 over the full height.
    switch (m_dwEdge) {
    case CBRS_ALIGN_LEFT: rect = CRect(c.right - kStrip, c.top, c.right, c.bottom); return true;
    case CBRS_ALIGN_TOP: rect = CRect(c.left, c.bottom - kStrip, c.right, c.bottom); return true;
    case CBRS_ALIGN_RIGHT: rect = CRect(c.left, c.top, c.left + kStrip, c.bottom); return true;
    case CBRS_ALIGN_BOTTOM: rect = CRect(c.left, c.top, c.right, c.top + kStrip); return true;
    default: return false;
    }
}

void CQRVDockingWindow::OnPaint()
{
    // The default painting comes first and the strip goes on top of it, through a client DC of its
    // own.
    Default();
    CRect strip;
    if (!GetSplitterRect(strip)) return;
    CClientDC dc(this);
    dc.Draw3dRect(&strip, g_frame, g_frame);
    strip.DeflateRect(1, 1);
    dc.Draw3dRect(&strip, g_highlight, g_shadow);
    strip.DeflateRect(1, 1);
    dc.FillSolidRect(&strip, g_face);
}

void CQRVDockingWindow::SetSplitterCursor(CPoint client)
{
    CRect strip;
    if (GetSplitterRect(strip) && strip.PtInRect(client))
        ::SetCursor(SplitCursor(m_dwEdge == CBRS_ALIGN_LEFT || m_dwEdge == CBRS_ALIGN_RIGHT));
    else
        ::SetCursor(ArrowCursor());
}

BOOL CQRVDockingWindow::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // The mouse-move handler sets the cursor over the bar's own client area.
    if (wnd == this && hitTest == HTCLIENT && !m_bDragging) return TRUE;
    return CDialogBar::OnSetCursor(wnd, hitTest, message);
}

// Inverts the pixels under m_rcTrack, so a second call with the same rectangle erases the first.
// Calls must pair up, and m_rcTrack must not change between drawing and erasing.
void CQRVDockingWindow::DrawTrack()
{
    if (!m_pTrackFrame || !m_pTrackFrame->m_hWnd) return;
    // The tracking rectangle is in the frame's client coordinates; the window DC starts at the
    // frame's outer corner.
    RECT window, client{0, 0, 0, 0};
    m_pTrackFrame->GetWindowRect(&window);
    // Converts only the first point, so only left and top are meaningful afterwards. With the
    // window at (100, 100) and its client origin at (108, 130), the offsets are 8 and 30.
    m_pTrackFrame->ClientToScreen(reinterpret_cast<POINT*>(&client));
    const int dx = client.left - window.left, dy = client.top - window.top;
    CWindowDC dc(m_pTrackFrame);
    CBrush* old = dc.SelectObject(CDC::GetHalftoneBrush());
    dc.PatBlt(m_rcTrack.left + dx, m_rcTrack.top + dy, m_rcTrack.Width(), m_rcTrack.Height(), PATINVERT);
    dc.SelectObject(old);
}

void CQRVDockingWindow::TrackTo(CPoint screen)
{
    // Erases the line at its old place before the rectangle moves. It moves along one axis only,
    // by the distance from the last point.
    DrawTrack();
    if (m_dwEdge == CBRS_ALIGN_LEFT || m_dwEdge == CBRS_ALIGN_RIGHT)
        m_rcTrack.OffsetRect(screen.x - m_ptLast.x, 0);
    else
        m_rcTrack.OffsetRect(0, screen.y - m_ptLast.y);
    DrawTrack();
    m_ptLast = screen;
}

void CQRVDockingWindow::OnLButtonDown(UINT flags, CPoint point)
{
    CRect strip;
    if ((flags & MK_CONTROL) || !GetSplitterRect(strip) || !strip.PtInRect(point)) {
        CDialogBar::OnLButtonDown(flags, point); // the docking drag
        return;
    }
    // Screen coordinates keep the start, last and release points comparable whatever window they
    // are measured from.
    CPoint screen = point;
    ClientToScreen(&screen);
    m_bDragging = TRUE;
    m_ptStart = m_ptLast = screen;
    // Keeps the moves and the release coming to the bar when the pointer leaves it.
    SetCapture();
    m_pTrackFrame = m_pDockSite;
    if (!m_pTrackFrame) return;
    // Pending painting is finished first; done later, it could overwrite the inverted line, and
    // the erasing pass would then leave marks.
    m_pTrackFrame->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    m_rcTrack = strip;
    MapWindowPoints(m_pTrackFrame, &m_rcTrack);
    m_rcTrack.DeflateRect(1, 1);
    DrawTrack();
}

void CQRVDockingWindow::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bDragging) {
        CPoint screen = point;
        ClientToScreen(&screen);
        TrackTo(screen);
        return;
    }
    SetSplitterCursor(point);
    CDialogBar::OnMouseMove(flags, point);
}

void CQRVDockingWindow::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bDragging) {
        CDialogBar::OnLButtonUp(flags, point);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    // Brings the line to the release point and leaves it drawn; the DrawTrack call below erases
    // it.
    TrackTo(screen);
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    DrawTrack();
    const bool horizontal = m_dwEdge == CBRS_ALIGN_LEFT || m_dwEdge == CBRS_ALIGN_RIGHT;
    int& current = horizontal ? m_cxCurrent : m_cyCurrent;
    // Bars docked left or top grow as the pointer moves right or down, the others the opposite
    // way. Docked right at 200, pressed at x 800 and released at 750, the bar becomes 250.
    switch (m_dwEdge) {
    case CBRS_ALIGN_LEFT: current += screen.x - m_ptStart.x; break;
    case CBRS_ALIGN_TOP: current += screen.y - m_ptStart.y; break;
    case CBRS_ALIGN_RIGHT: current += m_ptStart.x - screen.x; break;
    case CBRS_ALIGN_BOTTOM: current += m_ptStart.y - screen.y; break;
    default: break;
    }
    if (current <= kCollapse) {
        // m_sizeDefault stays as it was: a bar of 200 dragged down to 15 is laid out at 200 again,
        // while the next drag counts from 6.
        current = kStrip;
    } else {
        const int minimum = horizontal ? g_minWidth : g_minHeight;
        if (current <= minimum) current = minimum;
        (horizontal ? m_sizeDefault.cx : m_sizeDefault.cy) = current;
    }
    m_bDragging = FALSE;
    // The frame lays its bars out again, which is what applies the new m_sizeDefault.
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    Invalidate();
}

void CQRVDockingWindow::OnClose()
{
    // The base handler is not called, since default WM_CLOSE handling would destroy the window; a
    // derived class decides in OnCloseBar.
    OnCloseBar();
}

void CQRVDockingWindow::OnDestroy()
{
    CDialogBar::OnDestroy();
}
