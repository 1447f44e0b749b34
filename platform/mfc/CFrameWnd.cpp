// CFrameWnd.cpp: the main frame window, its title from the string table and its menu bar from
// the resource script.
#include "platform/mfc/CFrameWnd.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_menu.h"

// Keeps a frame window's title, menu, command states and docked bars in step. Each object joins a
// locked process-wide list when constructed and leaves it when destroyed, so a thread can find its
// own frames. LoadFrame builds title and menu before creating the window; after that, opening a
// pop-up refreshes its items and sizing runs the layout. Docking and floating both detach the bar
// from its old place first, then attach it and call RecalcLayout. The frame owns its dock bars and
// floating frames, while the control bars are only pointed to.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_INITMENUPOPUP()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
// Every frame object with the thread that made it, for that thread's idle pass. One list for
// the process, so that a frame destroyed on another thread still leaves it.
struct FrameEntry {
    CFrameWnd* frame;
    std::thread::id thread;
};
// Guards every use of Frames(). It is not recursive, so nothing called while it is held may
// construct or destroy a frame.
std::mutex g_framesLock;
std::vector<FrameEntry>& Frames()
{
    // Built on first use, so a frame with static storage can register during start-up; the list is
    // then complete before that frame's constructor ends and outlives it.
    static std::vector<FrameEntry> frames;
    return frames;
}
} // namespace

CFrameWnd::CFrameWnd()
{
    std::lock_guard<std::mutex> lock(g_framesLock);
    Frames().push_back(FrameEntry{this, std::this_thread::get_id()});
}

// Returns a copy so the caller can run handlers without holding the lock. Those handlers may
// destroy frames, so recheck a pointer with IsThreadFrame before using it.
std::vector<CFrameWnd*> CFrameWnd::ThreadFrames()
{
    std::lock_guard<std::mutex> lock(g_framesLock);
    std::vector<CFrameWnd*> mine;
    for (const FrameEntry& e : Frames())
        if (e.thread == std::this_thread::get_id()) mine.push_back(e.frame);
    return mine;
}

// Compares addresses and never reads through `frame`, so a pointer to a destroyed frame may be
// passed.
bool CFrameWnd::IsThreadFrame(const CFrameWnd* frame)
{
    std::lock_guard<std::mutex> lock(g_framesLock);
    for (const FrameEntry& e : Frames())
        if (e.frame == frame && e.thread == std::this_thread::get_id()) return true;
    return false;
}

CFrameWnd::~CFrameWnd()
{
    {
        // The inner block releases the lock before the menu and windows are torn down.
        std::lock_guard<std::mutex> lock(g_framesLock);
        auto& frames = Frames();
        frames.erase(std::remove_if(frames.begin(), frames.end(), [this](const FrameEntry& e) { return e.frame == this; }),
                     frames.end());
    }
    if (m_hMenuDefault) DestroyMenu(m_hMenuDefault);
    // The floating frames and dock bars go with the frame; the bars in them belong to whoever
    // made them and only lose their place.
    for (CControlBar* bar : m_listControlBars) {
        // Cleared before the floating frames and dock bars are freed below, so that no surviving
        // bar keeps a pointer to one of them.
        bar->m_pDockSite = nullptr;
        bar->m_pDockBar = nullptr;
        bar->m_pFloatFrame = nullptr;
    }
    m_floatFrames.clear();
    for (auto& d : m_dockBars) d.reset();
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, const RECT* rect)
{
    char buf[512] = "";
    if (nIDResource != 0) LoadString(AfxGetResourceHandle(), nIDResource, buf, sizeof buf);
    std::string title = buf;
    size_t nl = title.find('\n');
    // "Editor\nDoc" becomes "Editor"; text without a newline is kept whole.
    if (nl != std::string::npos) title.erase(nl);
    // An empty resource string does not overwrite a title given earlier through SetTitle.
    if (!title.empty() || m_strTitle.IsEmpty()) m_strTitle = title.c_str();
    if (m_hMenuDefault) {
        DestroyMenu(m_hMenuDefault);
        // With id 0 no menu is loaded below, so the destroyed handle must not stay here.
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

// ---- docking -----------------------------------------------------------------------------------

namespace {

// Index i means the same side here, in kDockSides and in m_dockBars. The order also decides which
// side is tried first and which bars get the full width.
const UINT kDockIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
const DWORD kDockSides[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

int DockIndex(UINT id)
{
    for (int i = 0; i < 4; ++i)
        if (kDockIds[i] == id) return i;
    return -1;
}

} // namespace

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    // Sides add up over calls; a side enabled earlier keeps its dock bar and the bars in it.
    m_dwDockStyle |= dwDockStyle & CBRS_ALIGN_ANY;
    for (int i = 0; i < 4; ++i) {
        if (!(dwDockStyle & kDockSides[i]) || m_dockBars[i]) continue;
        auto dock = std::make_unique<CDockBar>();
        // A failed Create leaves the slot null, which the docking and layout code treats as a side
        // not enabled.
        if (dock->Create(this, kDockIds[i])) m_dockBars[i] = std::move(dock);
    }
    RecalcLayout();
}

CDockBar* CFrameWnd::GetDockBar(UINT nID) const
{
    int i = DockIndex(nID);
    return i < 0 ? nullptr : m_dockBars[i].get();
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID) return bar;
    return nullptr;
}

// Takes the bar out of its dock bar or floating frame, leaving it with neither. The caller then
// gives it a new place and lays out again.
void CFrameWnd::DetachBar(CControlBar* bar)
{
    if (bar->m_pDockBar) {
        bar->m_pDockBar->RemoveBar(bar);
        bar->m_pDockBar = nullptr;
    }
    if (CMiniDockFrameWnd* mini = bar->m_pFloatFrame) {
        bar->m_pFloatFrame = nullptr;
        mini->m_pBar = nullptr;
        // Destroying a window destroys its children, so the bar moves to the main frame before its
        // floating frame goes.
        if (bar->m_hWnd && ::GetParent(bar->m_hWnd) == mini->m_hWnd) ::SetParent(bar->m_hWnd, m_hWnd);
        for (auto it = m_floatFrames.begin(); it != m_floatFrames.end(); ++it)
            if (it->get() == mini) {
                // Ownership leaves the vector first, so the object lives through DestroyWindow
                // while the list no longer holds it. The erase invalidates the iterator, hence the
                // break.
                std::unique_ptr<CMiniDockFrameWnd> gone = std::move(*it);
                m_floatFrames.erase(it);
                if (gone->m_hWnd) gone->DestroyWindow();
                break;
            }
    }
    bar->m_dwStyle &= ~CBRS_FLOATING;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT)
{
    if (!pBar || !pBar->m_hWnd) return;
    int side = DockIndex(nDockBarID);
    if (nDockBarID == 0) {
        // Stops at the first match: a bar allowing left and right, in a frame with only a right
        // dock bar, gets index 3.
        for (int i = 0; i < 4 && side < 0; ++i)
            if ((pBar->m_dwDockStyle & kDockSides[i]) && m_dockBars[i]) side = i;
    }
    // Checked before DetachBar, so a refused request leaves the bar where it was.
    if (side < 0 || !m_dockBars[side]) return;
    DetachBar(pBar);
    pBar->m_pDockSite = this;
    pBar->m_dwStyle = (pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | kDockSides[side];
    m_dockBars[side]->AddBar(pBar);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (!pBar || !pBar->m_hWnd) return;
    DetachBar(pBar);
    pBar->m_pDockSite = this;
    DWORD align = dwStyle & CBRS_ALIGN_ANY;
    // Without an alignment bit in dwStyle the bar counts as top-aligned, so it still has an
    // orientation.
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (align ? align : CBRS_ALIGN_TOP) | CBRS_FLOATING;
    auto mini = std::make_unique<CMiniDockFrameWnd>();
    if (!mini->Create(this, pBar, point)) {
        pBar->m_dwStyle &= ~CBRS_FLOATING;
        return;
    }
    // A plain pointer to the object that m_floatFrames owns; moving the unique_ptr does not move
    // the object, so it stays valid.
    pBar->m_pFloatFrame = mini.get();
    m_floatFrames.push_back(std::move(mini));
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (!pBar || !pBar->m_hWnd) return;
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (pBar->m_pFloatFrame && pBar->m_pFloatFrame->m_hWnd) pBar->m_pFloatFrame->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::GetLayoutArea(RECT& area)
{
    ::GetClientRect(m_hWnd, &area);
}

void CFrameWnd::PlaceRemainder(const RECT&) {}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving windows can send messages that lead back here; the flag turns such a nested call into
    // a no-op.
    if (!m_hWnd || m_inLayout) return;
    m_inLayout = true;
    RECT area{};
    GetLayoutArea(area);
    m_rectDockArea = area;
    // Each side cuts its strip from `rest`. In an 800 x 600 area with top 30, bottom 20 and left
    // 40, the left bar spans y 30 to 580 and the remainder is (40, 30, 800, 580).
    RECT rest = area;
    for (int i = 0; i < 4; ++i) {
        CDockBar* dock = m_dockBars[i].get();
        if (!dock || !dock->m_hWnd) continue;
        const int t = dock->Thickness();
        RECT r = rest;
        switch (kDockSides[i]) {
        // The clamp keeps `rest` from inverting: a 30-pixel bar in 20 pixels of height gets 20 and
        // leaves an empty rectangle.
        case CBRS_ALIGN_TOP: r.bottom = std::min(rest.bottom, rest.top + t); rest.top = r.bottom; break;
        case CBRS_ALIGN_BOTTOM: r.top = std::max(rest.top, rest.bottom - t); rest.bottom = r.top; break;
        case CBRS_ALIGN_LEFT: r.right = std::min(rest.right, rest.left + t); rest.left = r.right; break;
        default: r.left = std::max(rest.left, rest.right - t); rest.right = r.left; break;
        }
        ::SetWindowPos(dock->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | (t > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        dock->PlaceBars();
    }
    PlaceRemainder(rest);
    m_inLayout = false;
}
