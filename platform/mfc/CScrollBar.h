// CScrollBar.h: CScrollBar, the C++ object over a SCROLLBAR control (see
// platform/win32/ctl_scrollbar.h); a scroll bar made with SBS_SIZEGRIP is the size grip.
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win32/ctl_scrollbar.h"

// Turns calls into messages to the scroll bar window, which holds the position and range itself;
// the C++ object keeps no copy.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Each answers the previous position.
    int GetScrollPos() const { return static_cast<int>(SendMessage(SBM_GETPOS)); }
    int SetScrollPos(int pos, BOOL redraw = TRUE)
    {
        return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(pos), static_cast<LPARAM>(redraw)));
    }
    void GetScrollRange(int* minPos, int* maxPos) const
    {
        // Both pointers travel in the message and the control writes the limits through them.
        SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
    }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE)
    {
        // The two limits fill both message parameters, so redraw can only be expressed by the
        // choice of message.
        SendMessage(redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
    }
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE)
    {
        SendMessage(SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info));
        // The message's answer is not passed on; the result is a constant.
        return TRUE;
    }
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const
    {
        // Overwrites the caller's fMask; the other fields are sent as the caller left them.
        info->fMask = mask;
        return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    }
    void ShowScrollBar(BOOL show = TRUE) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
};
