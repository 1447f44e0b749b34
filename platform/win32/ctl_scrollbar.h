// ctl_scrollbar.h: the SCROLLBAR: scroll bars and the size grip window class and its messages.
//
// A plain scroll bar (SBS_HORZ or SBS_VERT) draws two arrow buttons, the track and the thumb.
// It keeps a range, a page and a position (SBM_*), but it never moves itself: a click sends
// WM_HSCROLL / WM_VSCROLL to the parent (wParam MAKEWPARAM(code, position), lParam the scroll
// bar) and the parent sets the new position. Arrows send SB_LINEUP/SB_LINEDOWN, the track on
// either side of the thumb SB_PAGEUP/SB_PAGEDOWN (both repeat on a timer while the button is
// held), dragging the thumb SB_THUMBTRACK for each new place and SB_THUMBPOSITION at the
// release; every press ends with SB_ENDSCROLL. With the focus, the arrow keys, Page Up/Down,
// Home and End send the same codes.
//
// A size box (SBS_SIZEBOX or SBS_SIZEGRIP) draws the diagonal grip and answers WM_NCHITTEST
// with HTBOTTOMRIGHT. When it lies in the bottom-right corner of a resizable top-level parent
// (WS_THICKFRAME, not maximised), dragging it resizes that parent: the grip takes the capture
// at the press (WM_NCLBUTTONDOWN, or WM_LBUTTONDOWN when a subclass answers HTCLIENT) and sets
// the parent's size from the pointer's travel, never below SM_CXMINTRACK x SM_CYMINTRACK.
// SBS_SIZEBOXBOTTOMRIGHTALIGN / SBS_SIZEBOXTOPLEFTALIGN give the box the system size in that
// corner of the rectangle it was created with; SBS_TOPALIGN, SBS_BOTTOMALIGN, SBS_LEFTALIGN and
// SBS_RIGHTALIGN do the same for the thickness of plain bars.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/message.h"
#include "platform/win32/types.h"

// Scroll bar styles.
#ifndef SBS_HORZ
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
#define SBS_TOPALIGN 0x0002u
#define SBS_LEFTALIGN 0x0002u
#define SBS_BOTTOMALIGN 0x0004u
#define SBS_RIGHTALIGN 0x0004u
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002u
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004u
#define SBS_SIZEBOX 0x0008u
#define SBS_SIZEGRIP 0x0010u
#endif

// Messages.
#ifndef SBM_SETPOS
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA
#endif

// Scroll codes (LOWORD of WM_HSCROLL / WM_VSCROLL's wParam).
#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#endif

// Which bar (for the window-level scroll calls of other classes).
#ifndef SB_HORZ
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#endif

#ifndef SIF_RANGE
#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#endif

// SBM_SETSCROLLINFO / SBM_GETSCROLLINFO: fMask says which fields count. The page is at most
// the range's size (nMax - nMin + 1); the position runs from nMin to nMax - max(nPage - 1, 0).
// nTrackPos is the thumb's place while it is dragged (else the position).
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterScrollBarClass();

} // namespace vt::win32
