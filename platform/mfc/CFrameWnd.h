// CFrameWnd.h: a program's main frame window. LoadFrame makes an overlapped top-level window
// whose title is the first part (up to "\n") of the string resource of that id in the current
// resource module ("" when there is none), and whose menu bar is the MENU resource of that id
// (none when the module has no such menu): GetMenu of the frame's window answers it, and the
// window frees it when it is destroyed.
//
// Before one of the frame's pop-up menus shows (its menu bar's, or one it tracks with itself as
// owner), each command item asks the frame's command handlers for its state: an
// ON_UPDATE_COMMAND_UI handler decides; without one the item is enabled when an ON_COMMAND
// handler takes it and greyed when none does (m_bAutoMenuEnable). Separators, pop-ups and
// system commands (0xF000 and above) are left as they are.
//
// Docking (CControlBar.h): EnableDocking makes the frame's dock bars for the sides named;
// DockControlBar, FloatControlBar and ShowControlBar place a bar; RecalcLayout (also on every
// WM_SIZE) lays the dock bars along the edges of the layout area (top and bottom first, at the
// whole width, then left and right between them) and hands what is left to PlaceRemainder.
//
// Every frame object counts among the frames of the thread that made it; the thread's idle
// pass (CWinThread::OnIdle) brings the command state of each visible one up to date.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CRect.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/ui.h"

class CControlBar;
class CDockBar;
class CMiniDockFrameWnd;

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;
    // FALSE when the window cannot be made. rect null: the default size (1024 x 768 client).
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr,
                           const RECT* rect = nullptr);
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR title) { m_strTitle = title ? title : ""; }

    // The frame's menu bar from the resource script; null without one, and once the window
    // that held it is destroyed.
    HMENU m_hMenuDefault = nullptr;
    // Items without a handler are greyed when a pop-up opens.
    BOOL m_bAutoMenuEnable = TRUE;

    afx_msg void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Docking. dwDockStyle: the CBRS_ALIGN_ bits of the sides bars may dock on.
    void EnableDocking(DWORD dwDockStyle);
    // Docks the bar on the side of dock bar nDockBarID (AFX_IDW_DOCKBAR_xxx), or with 0 on the
    // first side (top, bottom, left, right) both the bar and the frame allow; nothing when none.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    // Floats the bar in a floating frame whose top-left corner is at the screen point; dwStyle's
    // CBRS_ALIGN_ bit gives the floating bar's orientation.
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000u /* CBRS_ALIGN_TOP */);
    // Shows or hides the bar (and its floating frame) and lays the frame out again.
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // The bar of that window id that belongs to this frame, or null.
    CControlBar* GetControlBar(UINT nID) const;
    // The dock bar of that id, null when docking on its side was not enabled.
    CDockBar* GetDockBar(UINT nID) const;
    // The frame's docking area in client coordinates (RecalcLayout's last layout).
    CRect GetDockingArea() const { return m_rectDockArea; }

    std::vector<CControlBar*> m_listControlBars;
    DWORD m_dwDockStyle = 0;

    // The frame objects made on the calling thread and not yet destroyed, oldest first.
    static std::vector<CFrameWnd*> ThreadFrames();
    // Whether `frame` is still one of them (a handler of the idle pass may destroy a frame).
    static bool IsThreadFrame(const CFrameWnd* frame);

protected:
    // The part of the client area that bars and the rest share; the base answers the whole.
    virtual void GetLayoutArea(RECT& area);
    // Places what the frame shows in the space the dock bars leave; the base does nothing.
    virtual void PlaceRemainder(const RECT& rest);
    afx_msg void OnSize(UINT type, int cx, int cy);

    CString m_strTitle;
    DECLARE_MESSAGE_MAP()

private:
    friend class CControlBar;
    friend class CMiniDockFrameWnd;
    void DetachBar(CControlBar* bar);
    std::unique_ptr<CDockBar> m_dockBars[4]; // top, bottom, left, right
    std::vector<std::unique_ptr<CMiniDockFrameWnd>> m_floatFrames;
    CRect m_rectDockArea;
    bool m_inLayout = false;
};
