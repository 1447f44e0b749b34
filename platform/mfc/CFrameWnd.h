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
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win32/ui.h"

class CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;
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

protected:
    CString m_strTitle;
    DECLARE_MESSAGE_MAP()
};
