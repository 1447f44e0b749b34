// CWnd.h: CWnd, the C++ object over a window: the handle map, creation and subclassing, the
// message path (WindowProc -> OnWndMsg -> message map -> DefWindowProc), command and notice
// routing with reflection to the sending control, modal loops, and the window wrappers.
//
// A CWnd is tied to a window by Create/CreateEx (it sees the window's first message), by
// SubclassWindow/SubclassDlgItem (it takes the messages of a window that exists) or by Attach
// (handle map only: it sees no message). The handle map is one per process: FromHandlePermanent
// answers the object tied to a window, FromHandle the same or else a temporary object that
// owns nothing (kept until the window is gone and DeleteTempMap runs, or the process ends).
// When the window is destroyed, the object gets WM_NCDESTROY last, lets go of the handle and
// then PostNcDestroy runs (where a heap object may delete itself).
//
// Messages reach the object through vt::win32::SubclassWindow; an object that takes over a
// window another C++ object already handled passes the messages it does not handle on to
// that object, and gives it back its place when unsubclassed.
//
// Error contract: the wrappers answer what the window calls answer (FALSE / 0 / null for a
// CWnd without a window). Create answers FALSE and leaves m_hWnd null when the class does not
// exist or the window refuses to be made.
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/ctl_button.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"

class CDataExchange;
class CScrollBar;
struct NMHDR;

// m_nFlags bits.
#define WF_MODALLOOP 0x0008u    // a modal loop runs for this window
#define WF_CONTINUEMODAL 0x0010u // the modal loop goes on

// RunModalLoop flags.
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    // A window still tied to the object is destroyed with it.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    // Both answer null when called through a null CWnd pointer, as callers of the framework
    // expect (pParent->GetSafeHwnd() with no parent).
    operator HWND() const { return GetSafeHwnd(); }
    HWND GetSafeHwnd() const;

    // The handle map.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Frees the temporary objects of windows that no longer exist.
    static void DeleteTempMap();
    // Ties the object to `hwnd` in the handle map (no messages); FALSE for a bad or taken window.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Ties the object to `hwnd` and takes over its messages; FALSE for a bad or taken window.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creation.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int cx,
                          int cy, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // The message path.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notice the parent reflected back to this control; TRUE when the control handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // DefWindowProc with the message being handled now (for handlers that pass it on).
    LRESULT Default();
    const MSG* GetCurrentMessage();
    // Offers a notice to the permanent object of the control that sent it; TRUE when taken.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // PreTranslateMessage of msg's window and its parents up to `stop`; TRUE when one took it.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    // Sends the message to each child window (deep: and every window below them), children
    // before their own children; onlyPerm: only to windows a CWnd object has taken over. The
    // list of windows is taken before the first send, so a handler may destroy windows.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                  BOOL onlyPerm = FALSE);
    // Command-UI update of this window's direct children, each as the command of its control
    // id (CCmdUI's m_pOther is the child): the child's own ON_UPDATE_COMMAND_UI_REFLECT handler
    // first, then this window's ON_UPDATE_COMMAND_UI handlers, then `target`'s (routed through
    // its OnCmdMsg). With disableIfNoHandler, a push button that no handler takes is enabled
    // exactly when `target` has a command handler for its id; other controls, check boxes,
    // radio buttons and group boxes that toggle themselves are left as they are.
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

    // Modal loops: RunModalLoop dispatches the thread's messages (each offered to the
    // PreTranslateMessage of its window and parents) until EndModalLoop; answers its result.
    virtual int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);

    // Window wrappers.
    void SetWindowText(LPCTSTR text) { ::SetWindowText(m_hWnd, text); }
    int GetWindowText(LPTSTR buffer, int max) const { return ::GetWindowText(m_hWnd, buffer, max); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessage(m_hWnd, message, wParam, lParam);
    }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
    }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, wnd ? wnd->m_hWnd : nullptr); }
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
    {
        ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
    }
    void MapWindowPoints(CWnd* to, LPRECT r) const;
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
    CWnd* ChildWindowFromPoint(POINT p) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, p)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapseMs, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
    DWORD GetStyle() const { return m_hWnd ? static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)) : 0; }
    DWORD GetExStyle() const { return m_hWnd ? static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)) : 0; }
    // Takes `remove` bits away and adds `add`; with flags, SetWindowPos applies them (frame change).
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    int GetDlgItemText(int id, LPTSTR buffer, int max) const { return static_cast<int>(::GetDlgItemText(m_hWnd, id, buffer, max)); }
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemText(m_hWnd, id, text); }
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* ctl, BOOL previous = FALSE) const;
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = 0x00000000u /* MB_OK */);
    // Centres on `alternateOwner`, else the owner or parent, else the screen's work area.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    CDC* BeginPaint(LPPAINTSTRUCT paint);
    void EndPaint(LPPAINTSTRUCT paint);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    HICON SetIcon(HICON icon, BOOL big);
    void DragAcceptFiles(BOOL accept = TRUE);

    // ActiveX control sites: a dialog control whose template class is a class id ("{...}") is a
    // site window holding the object made from that class (ControlSite.cpp). GetControlUnknown
    // answers that object (no reference added), null for any other window or when it could
    // not be made. InvokeHelper calls a member of it by DISPID (DISPATCH_METHOD,
    // DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT) with the arguments that follow as the VTS_
    // codes of `paramInfo` say (VTS_BSTR as const char*), and stores the result as `returnType`
    // (VT_BSTR as a CString, VT_BOOL as BOOL, VT_I2 as short, VT_I4 as long; VT_EMPTY: none).
    // Failures are thrown as pointers, as the framework does: COleException (no object, or the
    // call's HRESULT) and COleDispatchException (an exception the member raised).
    LPUNKNOWN GetControlUnknown() const;
    void InvokeHelper(DISPID id, WORD flags, VARTYPE returnType, void* result, const BYTE* paramInfo, ...);
    // SetProperty's type is taken as an int: the variable arguments start after it, and
    // va_start after a parameter that is promoted (VARTYPE, an unsigned short) is undefined.
    void SetProperty(DISPID id, int type, ...);
    void GetProperty(DISPID id, VARTYPE type, void* value);

    // Dialog data exchange: DoDataExchange lists the DDX_/DDV_ calls; UpdateData(FALSE) fills
    // the controls, UpdateData(TRUE) reads and checks them and answers FALSE when a value
    // failed (its control then has the focus). Control notices sent while it runs are not
    // routed to this window's handlers.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // Creation and destruction hooks. PreSubclassWindow runs when the object takes over a
    // window: by SubclassWindow, and by Create/CreateEx before the window's first message.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();

    UINT m_nFlags = 0;
    int m_nModalResult = 0;

protected:
    // The standard handlers pass their message on (Default()); a derived class's handler
    // calls them to keep the standard behaviour.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnIconEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnSysKeyUp(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnSysChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* focusWnd);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    // Owner-drawn controls draw and measure themselves when their object takes the reflected
    // message (OnChildNotify); else the window's procedure gets it.
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);

    DECLARE_MESSAGE_MAP()

private:
    struct Hook : vt::win32::WindowObject {
        CWnd* owner = nullptr;
        vt::win32::WindowObject* previous = nullptr; // the C++ object that had the window before
        LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    };
    friend struct Hook;
    LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    friend class CDialog;
    friend class CDialogBar;
    // Creation through a window call that makes the window: the object sees its first message.
    void BeginCreateHook();
    BOOL EndCreateHook(HWND made);
    void TieHandle(HWND hwnd);
    void UntieHandle();

    Hook m_hook;
    bool m_subclassed = false;
    bool m_creating = false;
};

// A window class of the given style, cursor, background and icon, registered once per set of
// values (with DefWindowProc as its procedure); answers its name.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);
