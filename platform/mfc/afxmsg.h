// afxmsg.h: the message map entries for window messages, control notices, WM_NOTIFY notices
// and reflected notices. Each entry calls its handler with the signature the framework gives
// it (see the list below); the entries are used between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP
// of a class derived from CWnd (CWnd.h includes this header).
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "platform/win32/message.h"

#ifndef WM_CONTEXTMENU
#define WM_CONTEXTMENU 0x007B
#endif

// Sent by the idle pass (CWinThread::OnIdle) to each visible frame window and the windows under
// it: wParam TRUE asks control bars to disable the controls that no handler takes (see
// CWnd::UpdateDialogControls).
#define WM_IDLEUPDATECMDUI 0x0363

// Messages a parent reflects back to the control that sent them come as WM_REFLECT_BASE + the
// message (ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT, ON_WM_CTLCOLOR_REFLECT ...).
#define WM_REFLECT_BASE 0xBC00

// The nCtlColor of OnCtlColor: which WM_CTLCOLORxxx it was.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// An entry for window message `msg` whose body runs with `self` (the object as ThisClass) and
// `c` (the AFX_MSGCALL); the body sets *c.pResult when the handler answers something.
#define VT_ON_MESSAGE_ENTRY(msg, ...)                                      \
    {static_cast<UINT>(msg), 0, 0, 0, nullptr,                             \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                     \
         ThisClass* self = static_cast<ThisClass*>(t);                     \
         (void)c;                                                          \
         __VA_ARGS__;                                                      \
         return TRUE;                                                      \
     }},

#define VT_LPARAM_POINT(l) CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))
#define VT_WND(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))
#define VT_DC(h) CDC::FromHandle(reinterpret_cast<HDC>(h))

// int OnCreate(LPCREATESTRUCT)
#define ON_WM_CREATE() VT_ON_MESSAGE_ENTRY(WM_CREATE, *c.pResult = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))
// void OnDestroy(), void OnNcDestroy(), void OnClose(), void OnPaint(), void OnNcPaint()
#define ON_WM_DESTROY() VT_ON_MESSAGE_ENTRY(WM_DESTROY, self->OnDestroy())
#define ON_WM_NCDESTROY() VT_ON_MESSAGE_ENTRY(WM_NCDESTROY, self->OnNcDestroy())
#define ON_WM_CLOSE() VT_ON_MESSAGE_ENTRY(WM_CLOSE, self->OnClose())
#define ON_WM_PAINT() VT_ON_MESSAGE_ENTRY(WM_PAINT, self->OnPaint())
#define ON_WM_NCPAINT() VT_ON_MESSAGE_ENTRY(WM_NCPAINT, self->OnNcPaint())
// void OnSize(UINT nType, int cx, int cy), void OnMove(int x, int y)
#define ON_WM_SIZE() \
    VT_ON_MESSAGE_ENTRY(WM_SIZE, self->OnSize(static_cast<UINT>(c.wParam), GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)))
#define ON_WM_MOVE() VT_ON_MESSAGE_ENTRY(WM_MOVE, self->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)))
// void OnSizing(UINT fwSide, LPRECT pRect)
#define ON_WM_SIZING() VT_ON_MESSAGE_ENTRY(WM_SIZING, self->OnSizing(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam)))
// BOOL OnEraseBkgnd(CDC*), void OnIconEraseBkgnd(CDC*)
#define ON_WM_ERASEBKGND() VT_ON_MESSAGE_ENTRY(WM_ERASEBKGND, *c.pResult = self->OnEraseBkgnd(VT_DC(c.wParam)))
#define ON_WM_ICONERASEBKGND() VT_ON_MESSAGE_ENTRY(WM_ICONERASEBKGND, self->OnIconEraseBkgnd(VT_DC(c.wParam)))
// void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu): the pop-up as its handle (there
// are no CMenu objects here)
#define ON_WM_INITMENUPOPUP()                                                                                \
    VT_ON_MESSAGE_ENTRY(WM_INITMENUPOPUP, self->OnInitMenuPopup(reinterpret_cast<HMENU>(c.wParam), LOWORD(c.lParam), \
                                                                static_cast<BOOL>(HIWORD(c.lParam))))
// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER() VT_ON_MESSAGE_ENTRY(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(c.wParam)))
// void OnSetFocus(CWnd* pOldWnd), void OnKillFocus(CWnd* pNewWnd)
#define ON_WM_SETFOCUS() VT_ON_MESSAGE_ENTRY(WM_SETFOCUS, self->OnSetFocus(VT_WND(c.wParam)))
#define ON_WM_KILLFOCUS() VT_ON_MESSAGE_ENTRY(WM_KILLFOCUS, self->OnKillFocus(VT_WND(c.wParam)))
// void OnChar/OnKeyDown/OnKeyUp/OnSysKeyDown/OnSysKeyUp/OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags)
#define VT_KEY_ENTRY(msg, fn)                                                                     \
    VT_ON_MESSAGE_ENTRY(msg, self->fn(static_cast<UINT>(c.wParam), LOWORD(static_cast<DWORD_PTR>(c.lParam)), \
                                      HIWORD(static_cast<DWORD_PTR>(c.lParam))))
#define ON_WM_CHAR() VT_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_KEYDOWN() VT_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() VT_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() VT_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() VT_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() VT_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
// void OnLButtonDown(UINT nFlags, CPoint point) and the other mouse buttons, OnMouseMove
#define VT_MOUSE_ENTRY(msg, fn) VT_ON_MESSAGE_ENTRY(msg, self->fn(static_cast<UINT>(c.wParam), VT_LPARAM_POINT(c.lParam)))
#define ON_WM_MOUSEMOVE() VT_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() VT_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VT_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VT_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VT_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() VT_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() VT_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() VT_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() VT_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() VT_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
// void OnNcLButtonDown(UINT nHitTest, CPoint point) (screen point)
#define ON_WM_NCLBUTTONDOWN() VT_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) (screen point)
#define ON_WM_MOUSEWHEEL()                                                                                 \
    VT_ON_MESSAGE_ENTRY(WM_MOUSEWHEEL, *c.pResult = self->OnMouseWheel(GET_KEYSTATE_WPARAM(c.wParam),      \
                                                                       GET_WHEEL_DELTA_WPARAM(c.wParam),   \
                                                                       VT_LPARAM_POINT(c.lParam)))
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR()                                                                       \
    VT_ON_MESSAGE_ENTRY(WM_SETCURSOR, *c.pResult = self->OnSetCursor(VT_WND(c.wParam),          \
                                                                     LOWORD(static_cast<DWORD_PTR>(c.lParam)), \
                                                                     HIWORD(static_cast<DWORD_PTR>(c.lParam))))
// LRESULT OnNcHitTest(CPoint point) (screen point)
#define ON_WM_NCHITTEST() VT_ON_MESSAGE_ENTRY(WM_NCHITTEST, *c.pResult = self->OnNcHitTest(VT_LPARAM_POINT(c.lParam)))
// int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
#define ON_WM_MOUSEACTIVATE()                                                                        \
    VT_ON_MESSAGE_ENTRY(WM_MOUSEACTIVATE, *c.pResult = self->OnMouseActivate(VT_WND(c.wParam),         \
                                                                             LOWORD(static_cast<DWORD_PTR>(c.lParam)), \
                                                                             HIWORD(static_cast<DWORD_PTR>(c.lParam))))
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor): every WM_CTLCOLORxxx, nCtlColor
// telling which (CTLCOLOR_EDIT ...).
#define ON_WM_CTLCOLOR()                                                                                  \
    VT_ON_MESSAGE_ENTRY(WM_CTLCOLOR, *c.pResult = reinterpret_cast<LRESULT>(self->OnCtlColor(             \
                                         VT_DC(c.wParam), VT_WND(c.lParam), static_cast<UINT>(c.nCode))))
// void OnHScroll/OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
#define ON_WM_HSCROLL()                                                                                 \
    VT_ON_MESSAGE_ENTRY(WM_HSCROLL, self->OnHScroll(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), \
                                                    reinterpret_cast<CScrollBar*>(VT_WND(c.lParam))))
#define ON_WM_VSCROLL()                                                                                 \
    VT_ON_MESSAGE_ENTRY(WM_VSCROLL, self->OnVScroll(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), \
                                                    reinterpret_cast<CScrollBar*>(VT_WND(c.lParam))))
// UINT OnGetDlgCode()
#define ON_WM_GETDLGCODE() VT_ON_MESSAGE_ENTRY(WM_GETDLGCODE, *c.pResult = self->OnGetDlgCode())
// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND() VT_ON_MESSAGE_ENTRY(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(c.wParam), c.lParam))
// void OnShowWindow(BOOL bShow, UINT nStatus)
#define ON_WM_SHOWWINDOW() \
    VT_ON_MESSAGE_ENTRY(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)))
// void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
#define ON_WM_ACTIVATE() \
    VT_ON_MESSAGE_ENTRY(WM_ACTIVATE, self->OnActivate(LOWORD(c.wParam), VT_WND(c.lParam), HIWORD(c.wParam) != 0))
// void OnEnable(BOOL bEnable)
#define ON_WM_ENABLE() VT_ON_MESSAGE_ENTRY(WM_ENABLE, self->OnEnable(static_cast<BOOL>(c.wParam)))
// void OnCaptureChanged(CWnd* pWnd)
#define ON_WM_CAPTURECHANGED() VT_ON_MESSAGE_ENTRY(WM_CAPTURECHANGED, self->OnCaptureChanged(VT_WND(c.lParam)))
// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON() \
    VT_ON_MESSAGE_ENTRY(WM_QUERYDRAGICON, *c.pResult = reinterpret_cast<LRESULT>(self->OnQueryDragIcon()))
// BOOL OnQueryNewPalette(), void OnPaletteChanged(CWnd* pFocusWnd)
#define ON_WM_QUERYNEWPALETTE() VT_ON_MESSAGE_ENTRY(WM_QUERYNEWPALETTE, *c.pResult = self->OnQueryNewPalette())
#define ON_WM_PALETTECHANGED() VT_ON_MESSAGE_ENTRY(WM_PALETTECHANGED, self->OnPaletteChanged(VT_WND(c.wParam)))
// void OnContextMenu(CWnd* pWnd, CPoint pos) (screen point)
#define ON_WM_CONTEXTMENU() \
    VT_ON_MESSAGE_ENTRY(WM_CONTEXTMENU, self->OnContextMenu(VT_WND(c.wParam), VT_LPARAM_POINT(c.lParam)))

// void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT), void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT)
#define ON_WM_DRAWITEM() \
    VT_ON_MESSAGE_ENTRY(WM_DRAWITEM, self->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); *c.pResult = TRUE)
#define ON_WM_MEASUREITEM()                                                                                   \
    VT_ON_MESSAGE_ENTRY(WM_MEASUREITEM, self->OnMeasureItem(static_cast<int>(c.wParam),                       \
                                                            reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)); \
                        *c.pResult = TRUE)

// LRESULT fn(WPARAM, LPARAM) for any message, or for a message registered at run time
// (`nMessageVariable` is the UINT that RegisterWindowMessage's answer was kept in).
#define ON_MESSAGE(message, memberFxn) \
    VT_ON_MESSAGE_ENTRY(message, *c.pResult = (self->*(memberFxn))(c.wParam, c.lParam))
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                    \
    {VT_MSG_REGISTERED, 0, 0, 0, &(nMessageVariable),                          \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                         \
         *c.pResult = (static_cast<ThisClass*>(t)->*(memberFxn))(c.wParam, c.lParam); \
         return TRUE;                                                          \
     }},

// WM_NOTIFY notices: void fn(NMHDR* pNMHDR, LRESULT* pResult); the _EX form answers whether
// it handled the notice and takes the id first; the _RANGE form takes the id first.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                          \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), nullptr,   \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                                 \
         (static_cast<ThisClass*>(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(c.lParam), c.pResult);    \
         return TRUE;                                                                                  \
     }},
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                         \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), nullptr,     \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                                   \
         return (static_cast<ThisClass*>(t)->*(memberFxn))(c.nID, reinterpret_cast<NMHDR*>(c.lParam), c.pResult); \
     }},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                               \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr,  \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                                    \
         (static_cast<ThisClass*>(t)->*(memberFxn))(c.nID, reinterpret_cast<NMHDR*>(c.lParam), c.pResult); \
         return TRUE;                                                                                     \
     }},

// Notices reflected to the control that sent them: void fn() for WM_COMMAND notices,
// void fn(NMHDR*, LRESULT*) for WM_NOTIFY ones (the _EX forms answer BOOL: FALSE lets the
// parent see the notice too), HBRUSH CtlColor(CDC*, UINT nCtlColor), void HScroll/VScroll(UINT
// nSBCode, UINT nPos).
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                    \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(wNotifyCode), 0, 0, nullptr,      \
     [](CCmdTarget* t, const AFX_MSGCALL&) -> BOOL { (static_cast<ThisClass*>(t)->*(memberFxn))(); return TRUE; }},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                 \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(wNotifyCode), 0, 0, nullptr,      \
     [](CCmdTarget* t, const AFX_MSGCALL&) -> BOOL { return (static_cast<ThisClass*>(t)->*(memberFxn))(); }},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                  \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(wNotifyCode), 0, 0, nullptr,                    \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                              \
         (static_cast<ThisClass*>(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(c.lParam), c.pResult); \
         return TRUE;                                                                               \
     }},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                      \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(wNotifyCode), 0, 0, nullptr,                           \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                                     \
         return (static_cast<ThisClass*>(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(c.lParam), c.pResult); \
     }},
// The control's own update handler, asked before its parent's handlers by
// CWnd::UpdateDialogControls: void fn(CCmdUI*).
#define ON_UPDATE_COMMAND_UI_REFLECT(memberFxn)                                                       \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), 0, 0, nullptr,             \
     [](CCmdTarget* t, const AFX_MSGCALL& c) -> BOOL {                                                 \
         (static_cast<ThisClass*>(t)->*(memberFxn))(static_cast<CCmdUI*>(c.pExtra));                   \
         return TRUE;                                                                                  \
     }},
#define ON_WM_CTLCOLOR_REFLECT()                                                                           \
    VT_ON_MESSAGE_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, *c.pResult = reinterpret_cast<LRESULT>(self->CtlColor( \
                                                           VT_DC(c.wParam), static_cast<UINT>(c.nCode))))
#define ON_WM_HSCROLL_REFLECT() \
    VT_ON_MESSAGE_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, self->HScroll(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam))))
#define ON_WM_VSCROLL_REFLECT() \
    VT_ON_MESSAGE_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, self->VScroll(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam))))

// Control notices of WM_COMMAND by control class (void fn()). The codes are those the
// standard controls send.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(0x0100, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(0x0200, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(0x0400, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(0x0500, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(0x0501, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(0x0601, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(0x0602, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(8, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(9, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(10, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(1, id, memberFxn)
