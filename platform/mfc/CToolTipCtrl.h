// CToolTipCtrl.h: CToolTipCtrl, the C++ object over a tooltip (tooltips_class32; see
// platform/win32/ctl_tooltip.h).
//
// Create makes the tooltip as a pop-up owned by `parent`. AddTool with neither a rectangle
// nor an id makes the whole window a tool (TTF_IDISHWND, held by the window's parent); with
// an id, that id and the rectangle (the window's client area when none is given). RelayEvent
// passes a mouse message on, so that the tooltip knows which tool the pointer is over.
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win32/ctl_tooltip.h"

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;

    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate)); }
    void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
};
