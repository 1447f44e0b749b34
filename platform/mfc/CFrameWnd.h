// CFrameWnd.h: a program's main frame window. LoadFrame makes an overlapped top-level window
// whose title is the first part (up to "\n") of the string resource of that id in the current
// resource module ("" when there is none), and whose menu is the MENU resource of that id
// (none when the module has no such menu).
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

    // The frame's menu bar from the resource script, owned by the frame; null without one.
    HMENU m_hMenuDefault = nullptr;

protected:
    CString m_strTitle;
};
