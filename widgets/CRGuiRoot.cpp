// CRGuiRoot.cpp: the root window: the "RGuiRoot" class, creation and attachment, the message
// map, command dispatch with the root's defaults, keys to commands (Escape that no widget takes
// goes to the dialog as IDCANCEL), mouse routing through the installed handler, the wheel,
// painting through one flicker-free memory DC under a process-wide paint guard, the repeat
// timer, capture, cursors and the destruction order.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiCtrl.h"
#include "widgets/CRGuiCtrlEdit.h"
#include "widgets/CRGuiDropTarget.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRootDrop.h"
#include "widgets/CRGuiVisitor.h"

#include "foundation/CRDCFlkFree.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win32/ctl_button.h"
#include "platform/win32/dialog.h"
#include "platform/win32/error.h"
#include "platform/win32/sysparams.h"

#include <cstring>

namespace {

// One flag for every root of the process: a paint is running.
BOOL g_painting = FALSE;
// Shared by all roots of the process; a change through SetEditorFactory therefore applies to each
// of them.
CRGuiRoot::EditorFactory g_editorFactory = &CRGuiCtrlEdit::Make;

// Escape that no widget of a root took, as the dialog manager gives Escape from any other
// control: IDCANCEL to the dialog the root sits in (posted, so that the root is out of its key
// handler when the dialog ends). A root outside a dialog keeps it.
void HandEscapeToDialog(HWND root)
{
    HWND dialog = root ? ::GetParent(root) : nullptr;
    // One byte more than the dialog class name needs, so a longer name that begins the same way is
    // not cut down to a match.
    char className[sizeof WC_DIALOG + 1] = "";
    if (!dialog || !::GetClassName(dialog, className, sizeof className) || std::strcmp(className, WC_DIALOG) != 0)
        return;
    ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
}

} // namespace

BOOL CRGuiRoot::RegisterWindowClass()
{
    WNDCLASS wc{};
    // CS_DBLCLKS is needed for the double-click messages in the message map, and CS_GLOBALCLASS
    // lets other modules of the process create windows of this class.
    wc.style = CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "RGuiRoot";
    if (::RegisterClass(&wc))
        return TRUE;
    // The constructor and Create both register, so finding the class already there counts as
    // success.
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? TRUE : FALSE;
}

void CRGuiRoot::SetEditorFactory(EditorFactory factory)
{
    g_editorFactory = factory;
}

CRGuiRoot::EditorFactory CRGuiRoot::GetEditorFactory()
{
    return g_editorFactory;
}

BOOL CRGuiRoot::IsPainting()
{
    return g_painting;
}

CRGuiRoot::CRGuiRoot()
{
    RegisterWindowClass();
    m_typeName = "Root";
    // The root is its own root at level 0. CRGuiPath::Set relies on both, so they must be set
    // before m_path is made at the end.
    m_root = this;
    m_level = 0;
    // The values stand in the order of the metric indices. InitWindow replaces the text and line
    // heights once a window exists to measure the font in.
    const int metrics[RGM_METRIC_COUNT] = {0, 18, 20, 20, 1, 1, 4, 4, ::GetSystemMetrics(SM_CXVSCROLL), 4, 14, 14,
                                           8, ::GetSystemMetrics(SM_CXVSCROLL), 2};
    for (int i = 0; i < RGM_METRIC_COUNT; ++i)
        m_metrics[i] = metrics[i];
    // Also in index order, and as COLORREF values, with blue in the high byte: 0xFFF0F0 is blue
    // FF, green F0, red F0.
    const COLORREF colours[RGC_CLR_COUNT] = {0xF0F0F0, 0xFFFFFF, ::GetSysColor(COLOR_BTNFACE), 0x808080, 0x000000,
                                             0xFFF0F0, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x808080, 0x50313D,
                                             0xB2ACA5};
    for (int i = 0; i < RGC_CLR_COUNT; ++i)
        m_colors[i] = colours[i];
    // The positions are the values of m_cursorShape: 0 arrow, 1 sideways, 2 up and down.
    m_cursors[0] = ::LoadCursor(nullptr, IDC_ARROW);
    m_cursors[1] = ::LoadCursor(nullptr, IDC_SIZEWE);
    m_cursors[2] = ::LoadCursor(nullptr, IDC_SIZENS);
    // A resource module without bitmap 502 leaves the list empty: nothing draws images then.
    m_images.Create(502, 20, 20, RGB(255, 0, 255));
    m_pens[0].CreatePen(PS_SOLID, 1, m_colors[RGC_CLR_DARK]);
    m_pens[1].CreatePen(PS_SOLID, 1, m_colors[RGC_CLR_LIGHT]);
    m_pens[2].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    m_path = new CRGuiPath(this);
}

CRGuiRoot::~CRGuiRoot()
{
    // WM_DESTROY clears the focus while the whole tree still exists.
    if (m_hWnd)
        CWnd::DestroyWindow();
    // From here on ForgetSubtree returns at once, so removing the children at the end does not
    // reach helpers that are already deleted.
    m_destroying = TRUE;
    delete m_path;
    m_path = nullptr;
    m_activeCtrl = nullptr;
    delete m_editor;
    m_editor = nullptr;
    delete m_dropTarget;
    m_dropTarget = nullptr;
    delete m_dropList;
    m_dropList = nullptr;
    for (INT_PTR i = 0; i < m_fonts.GetSize(); ++i)
        delete m_fonts[i];
    m_fonts.RemoveAll();
    // OnDestroy has already removed the handler if there was a window; this covers a root that
    // never had one.
    delete m_handler;
    m_handler = nullptr;
    m_focus = nullptr;
    m_pendingFocus = nullptr;
    // The widgets go last, because the editor, the drop objects and the handler may still refer to
    // them while they are being deleted.
    RemoveAll();
}

BOOL CRGuiRoot::Create(CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    RegisterWindowClass();
    return CWnd::Create("RGuiRoot", "", style, rect, parent, id);
}

BOOL CRGuiRoot::AttachToControl(CWnd* dialog, UINT id)
{
    if (!dialog || !dialog->m_hWnd)
        return FALSE;
    HWND control = ::GetDlgItem(dialog->m_hWnd, static_cast<int>(id));
    if (!control || !SubclassWindow(control))
        return FALSE;
    // An existing control had its WM_CREATE before it was subclassed, so OnCreate never runs for
    // it; the setup and the first layout are done here.
    InitWindow();
    RecalcLayout();
    return TRUE;
}

void CRGuiRoot::EnableDrop()
{
    if (!m_dropTarget)
        m_dropTarget = new CRGuiDropTarget(this);
    // Before the window exists only the target object is made; InitWindow registers it later.
    if (m_ready && m_hWnd)
        m_dropTarget->Register(this);
}

void CRGuiRoot::InitWindow()
{
    m_ready = TRUE;
    m_focusFirst = TRUE;
    if (m_dropTarget)
        m_dropTarget->Register(this);
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return;
    CFont* font = GetDefaultFont();
    HGDIOBJ old = font ? ::SelectObject(dc, font->m_hObject) : nullptr;
    TEXTMETRIC tm{};
    if (::GetTextMetrics(dc, &tm)) {
        m_metrics[RGM_TEXTHEIGHT] = tm.tmHeight;
        // The line height is the measured text height plus 4: a font 16 high gives 20.
        m_metrics[RGM_LINEHEIGHT] = tm.tmHeight + 4;
    }
    // The window class has CS_OWNDC, so a font left selected would stay in the window's DC after
    // the release.
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
}

void CRGuiRoot::RecalcLayout()
{
    Relayout();
    InvalidateArea(nullptr);
    if (m_pendingFocus) {
        CRGui* w = m_pendingFocus;
        // Cleared before the call, so that a focus request made while SetFocusWidget runs is not
        // wiped out afterwards.
        m_pendingFocus = nullptr;
        SetFocusWidget(w, FALSE);
    }
}

void CRGuiRoot::InvalidateArea(const RECT* r)
{
    // A null rectangle means the whole client area. No erase is asked for, since OnPaint draws the
    // background too.
    if (m_ready && m_hWnd)
        ::InvalidateRect(m_hWnd, r, FALSE);
}

BOOL CRGuiRoot::ApplyHandlerResult(int result)
{
    // This deletes the handler, so callers must not touch it after this call. RGMR_UNUSED_REMOVE
    // removes it and still returns FALSE, which lets the event travel on.
    if (result == RGMR_USED_REMOVE || result == RGMR_UNUSED_REMOVE)
        SetMouseHandler(nullptr);
    return result == RGMR_USED || result == RGMR_USED_REMOVE;
}

BOOL CRGuiRoot::DispatchCommand(int code, INT_PTR arg)
{
    // The handler comes first, then the focus widget, then the defaults below. TRUE means that
    // someone took the command.
    if (m_handler) {
        CRGuiMsHndlr* h = m_handler;
        const int result = h->OnCommand(code, arg);
        // The handler may have been replaced, and thus deleted, during its own OnCommand. Its
        // result then says nothing about the new handler and is ignored.
        if (m_handler == h && ApplyHandlerResult(result))
            return TRUE;
    }
    if (m_focus && m_focus->OnCommand(code, arg, 0))
        return TRUE;
    switch (code) {
    case RGC_DROPSELECT:
        CloseDropList();
        return TRUE;
    case RGC_FOCUSDEFERRED:
        if (!m_pendingFocus)
            return FALSE;
        {
            CRGui* w = m_pendingFocus;
            m_pendingFocus = nullptr;
            SetFocusWidget(w, TRUE);
        }
        return TRUE;
    case RGC_SCROLLLINES:
        // FALSE without an open drop list tells OnMouseWheel to look for the widget under the
        // pointer instead.
        if (!GetDropOwner())
            return FALSE;
        m_dropList->OnCommand(RGC_SCROLLLINES, arg, 0);
        return TRUE;
    case RGC_FOCUSNEXT:
        MoveFocus(FOCUS_NEXT);
        return TRUE;
    case RGC_FOCUSPREV:
        MoveFocus(FOCUS_PREV);
        return TRUE;
    case RGC_REPAINT:
        Invalidate();
        return TRUE;
    case RGC_RELAYOUT:
        Relayout();
        Invalidate();
        return TRUE;
    case RGC_REFRESH:
        Relayout();
        Refresh(0);
        Invalidate();
        return TRUE;
    case RGC_SHOWFOCUS:
        if (!m_activeCtrl || !m_activeCtrl->m_hidden)
            return FALSE;
        ShowFocus(TRUE);
        return TRUE;
    case RGC_VALIDATE:
        // The answer is dropped: the command counts as handled whether or not the focus widget
        // could let go.
        CanLoseFocus();
        return TRUE;
    default:
        return FALSE;
    }
}

void CRGuiRoot::PostCommand(int code, INT_PTR arg)
{
    // The command comes back through OnRGuiCommand after the current message is done, so anything
    // arg points to must live until then. Without a window it is lost.
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_RGUI_COMMAND, static_cast<WPARAM>(code), static_cast<LPARAM>(arg));
}

void CRGuiRoot::PostToParent(int id, INT_PTR data)
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (parent)
        ::PostMessage(parent, WM_RGUI_COMMAND, static_cast<WPARAM>(id), static_cast<LPARAM>(data));
}

void CRGuiRoot::SetMouseHandler(CRGuiMsHndlr* handler)
{
    // The root owns its handler. The pointer is cleared before the delete, so a destructor that
    // calls back into the root does not find the dying object. Setting the same handler again does
    // not delete it.
    if (m_handler && m_handler != handler) {
        CRGuiMsHndlr* old = m_handler;
        m_handler = nullptr;
        delete old;
    }
    // The capture of the previous handler ends before the new one is entered, and is taken again
    // only if the new one asks for it.
    SetCapture(FALSE);
    m_handler = handler;
    if (handler) {
        handler->m_root = this;
        if (handler->m_takesCapture)
            SetCapture(TRUE);
    }
}

void CRGuiRoot::SetCapture(BOOL on)
{
    if (on) {
        if (m_hWnd) {
            ::SetCapture(m_hWnd);
            m_captureHeld = TRUE;
        }
        return;
    }
    if (m_captureHeld) {
        m_captureHeld = FALSE;
        // Another window may have taken the capture in the meantime; it must not lose it here.
        if (m_hWnd && ::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
}

void CRGuiRoot::SetTimer(int ms)
{
    // A negative time stands for the repeat delay. There is one timer id, so a new call restarts
    // the running timer with the new time.
    if (m_hWnd)
        CWnd::SetTimer(RGUI_TIMER_ID, static_cast<UINT>(ms < 0 ? m_repeatDelay : ms));
}

void CRGuiRoot::KillTimer()
{
    if (m_hWnd)
        CWnd::KillTimer(RGUI_TIMER_ID);
}

int CRGuiRoot::GetLogPixelsX()
{
    // Without a window this is the screen DC, so the resolution can be asked for early; 96 is the
    // fallback when no DC is to be had.
    HDC dc = ::GetDC(m_hWnd);
    const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc)
        ::ReleaseDC(m_hWnd, dc);
    return dpi;
}

void CRGuiRoot::ForgetSubtree(const CRGui* w)
{
    // Must run while w and its subtree still exist, because IsWithin is asked of the widgets that
    // are about to be forgotten. It drops the root's pending focus, edit, focus, handler and drop
    // list where they belong to w.
    if (m_destroying || !w)
        return;
    if (m_pendingFocus && m_pendingFocus->IsWithin(w))
        m_pendingFocus = nullptr;
    if (m_activeCtrl && m_activeCtrl->GetWidget() && m_activeCtrl->GetWidget()->IsWithin(w))
        EndEdit();
    if (m_editor && m_editor->GetWidget() && m_editor->GetWidget()->IsWithin(w))
        m_editor->Detach();
    if (m_focus && m_focus->IsWithin(w))
        ApplyFocus(nullptr);
    if (m_dropTarget)
        m_dropTarget->Forget(w);
    if (m_handler && m_handler->GetTarget() && m_handler->GetTarget()->IsWithin(w))
        SetMouseHandler(nullptr);
    CRGui* owner = GetDropOwner();
    if (owner && owner->IsWithin(w))
        CloseDropList();
}

// The container part.

BOOL CRGuiRoot::CanLoseFocus()
{
    return m_focus ? m_focus->CanLoseFocus() : TRUE;
}

BOOL CRGuiRoot::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_COMMAND) {
        // A widget command that got as far as the root leaves the tree here: arg becomes the id
        // that the parent window receives.
        PostToParent(static_cast<int>(arg), data);
        return TRUE;
    }
    return CRGuiCont::OnCommand(code, arg, data);
}

BOOL CRGuiRoot::OnKeyDown(UINT vk)
{
    switch (vk) {
    case VK_TAB:
        // The focus moves go through DispatchCommand, so the handler and the focus widget can take
        // them before MoveFocus runs.
        DispatchCommand(::GetKeyState(VK_SHIFT) < 0 ? RGC_FOCUSPREV : RGC_FOCUSNEXT, 0);
        break;
    case VK_RETURN:
    case VK_DOWN:
        DispatchCommand(RGC_FOCUSNEXT, 0);
        break;
    case VK_UP:
        DispatchCommand(RGC_FOCUSPREV, 0);
        break;
    case VK_ESCAPE:
        if (!DispatchCommand(RGC_CANCEL, 0))
            HandEscapeToDialog(m_hWnd);
        break;
    case 3:
        DispatchCommand(RGC_WMCOMMAND, ID_EDIT_COPY);
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CRGuiRoot::OnChar(UINT ch)
{
    if (ch != 3)
        return FALSE;
    DispatchCommand(RGC_WMCOMMAND, ID_EDIT_COPY);
    return TRUE;
}

BOOL CRGuiRoot::OnMouse(int event, UINT flags, int x, int y)
{
    if (CRGuiCont::OnMouse(event, flags, x, y))
        return TRUE;
    if (event == RGM_LDOWN && m_clickClearsFocus && m_focus) {
        RECT r;
        m_focus->GetRect(&r);
        POINT p = {x, y};
        // A press inside the focus widget that nobody used leaves the focus alone; one outside it
        // takes the focus away.
        if (!::PtInRect(&r, p)) {
            SetFocusWidget(nullptr, FALSE);
            return TRUE;
        }
    }
    return FALSE;
}

void CRGuiRoot::CalcSize(int, int)
{
    RECT client = {0, 0, 0, 0};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    m_cx = client.right > 0 ? client.right : 0;
    m_cy = client.bottom > 0 ? client.bottom : 0;
    int y = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiMem* mem = m_children[i];
        // The children are stacked, each offered the full width and the height still left. In a
        // client area 300 high, a first child of 100 leaves 200 for the second, placed at y = 100;
        // when nothing is left, 0 is offered.
        const int remaining = m_cy - y;
        mem->child->CalcSize(m_cx, remaining > 0 ? remaining : 0);
        mem->x = 0;
        mem->y = y;
        y += mem->child->m_cy;
    }
}

void CRGuiRoot::Accept(CRGuiVisitor* v)
{
    if (!v)
        return;
    v->VisitRoot(this);
    VisitChildren(v);
}

// Messages.

BEGIN_MESSAGE_MAP(CRGuiRoot, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_GETDLGCODE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_SETCURSOR()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEWHEEL()
    ON_WM_TIMER()
    ON_MESSAGE(WM_RGUI_COMMAND, &CRGuiRoot::OnRGuiCommand)
    ON_COMMAND(ID_EDIT_COPY, &CRGuiRoot::OnEditCopy)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CRGuiRoot::OnUpdateEditCopy)
END_MESSAGE_MAP()

int CRGuiRoot::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    InitWindow();
    return 0;
}

void CRGuiRoot::OnDestroy()
{
    // The drop registration belongs to the window and has to go while the handle is still valid.
    if (m_dropTarget)
        m_dropTarget->Revoke();
    CWnd::OnDestroy();
    ApplyFocus(nullptr);
    SetMouseHandler(nullptr);
    // Only now, since removing the focus and the handler above still works on a live window.
    // InvalidateArea does nothing from here on.
    m_ready = FALSE;
    m_activeCtrl = nullptr;
}

BOOL CRGuiRoot::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

UINT CRGuiRoot::OnGetDlgCode()
{
    // Keeps the dialog manager from using Tab, Enter, Escape and the arrows for itself.
    return DLGC_WANTALLKEYS;
}

void CRGuiRoot::OnPaint()
{
    if (g_painting) {
        // A paint of some root runs a nested message loop: repaint later instead of nesting.
        // The area is validated so the empty queue does not make WM_PAINT again and again.
        PostCommand(RGC_REPAINT, 0);
        ::ValidateRect(m_hWnd, nullptr);
        return;
    }
    g_painting = TRUE;
    if (m_activeCtrl)
        m_activeCtrl->BeforePaint();
    PAINTSTRUCT ps{};
    CDC* dc = BeginPaint(&ps);
    // Kept for the tracking lines, which are put back after EndPaint in the part that was painted
    // over.
    const RECT painted = ps.rcPaint;
    if (dc) {
        // The memory DC lives to the end of this block, so it is gone before EndPaint gives back
        // the DC it was made from.
        CRDCFlkFree memory(dc, &ps.rcPaint, &m_paintSurface);
        m_paintDC = &memory;
        m_dcUse = 1;
        // No font index is -1, so the font counts as not yet selected in this DC; it is reset
        // again below because the DC goes away.
        m_curFont = -1;
        RECT clip = ps.rcPaint;
        Draw(&clip);
        m_paintDC = nullptr;
        m_dcUse = 0;
        m_curFont = -1;
    }
    EndPaint(&ps);
    if (m_activeCtrl)
        m_activeCtrl->AfterPaint();
    RestoreTrackLines(&painted);
    // Cleared last, so a paint that arrives during AfterPaint or RestoreTrackLines is still
    // postponed.
    g_painting = FALSE;
}

void CRGuiRoot::OnSize(UINT type, int cx, int cy)
{
    // Asked before the layout moves things: a focus widget that was in view is brought back into
    // view, one scrolled away stays away.
    const BOOL visible = m_focus ? m_focus->IsRectVisible() : FALSE;
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
    ShowFocus(visible);
}

void CRGuiRoot::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    if (m_focus) {
        if (m_activeCtrl)
            m_activeCtrl->Focus();
    } else if (m_focusFirst) {
        // The first time the window gets the focus with no focus widget, the walk picks one. Later
        // a root without a focus widget is left so.
        MoveFocus(FOCUS_NEXT);
        m_focusFirst = FALSE;
    }
}

BOOL CRGuiRoot::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(m_cursors[m_cursorShape]);
    // TRUE stops further processing, which would otherwise set the class cursor again.
    return TRUE;
}

void CRGuiRoot::OnChar(UINT ch, UINT, UINT)
{
    // Tab (9), Enter (13) and Escape (27) were already handled as key-downs; passing their
    // characters too would make them act twice.
    if (ch != 9 && ch != 13 && ch != 27 && m_focus && m_focus->OnChar(ch))
        return;
    Default();
}

BOOL CRGuiRoot::IsNavigationKey(UINT vk)
{
    // Keys in this set go to the focus widget as key-downs, the rest reach it as characters. VK_UP
    // (38) lies within 33 to 40; the letter A (65) is in no range.
    return vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || (vk >= 33 && vk <= 40) || vk == 45 || vk == 46 ||
           (vk >= 112 && vk <= 135);
}

void CRGuiRoot::OnKeyDown(UINT vk, UINT, UINT)
{
    if (IsNavigationKey(vk) && m_focus && m_focus->OnKeyDown(vk))
        return;
    // Without a focus widget Escape still cancels what the root has running (a drag), or
    // reaches the dialog: the root wants every key, so the dialog manager never sees it.
    if (vk == VK_ESCAPE && !m_focus && OnKeyDown(vk))
        return;
    Default();
}

void CRGuiRoot::RouteMouse(int event, UINT flags, int x, int y)
{
    if (m_handler) {
        CRGuiMsHndlr* h = m_handler;
        const int result = h->OnMouse(event, flags, x, y);
        if (m_handler != h)
            return; // the handler was replaced while it ran
        // A handler can finish without using the event, and the widgets then still get it from
        // OnMouse below.
        if (ApplyHandlerResult(result))
            return;
    }
    OnMouse(event, flags, x, y);
}

// The points are client coordinates and, while the capture is held, may lie outside the client
// area or be negative.
void CRGuiRoot::OnLButtonDblClk(UINT flags, CPoint p) { RouteMouse(RGM_LDBLCLK, flags, p.x, p.y); }
void CRGuiRoot::OnLButtonDown(UINT flags, CPoint p) { RouteMouse(RGM_LDOWN, flags, p.x, p.y); }
void CRGuiRoot::OnLButtonUp(UINT flags, CPoint p) { RouteMouse(RGM_LUP, flags, p.x, p.y); }
void CRGuiRoot::OnMouseMove(UINT flags, CPoint p) { RouteMouse(RGM_MOVE, flags, p.x, p.y); }
void CRGuiRoot::OnRButtonDblClk(UINT flags, CPoint p) { RouteMouse(RGM_RDBLCLK, flags, p.x, p.y); }
void CRGuiRoot::OnRButtonDown(UINT flags, CPoint p) { RouteMouse(RGM_RDOWN, flags, p.x, p.y); }
void CRGuiRoot::OnRButtonUp(UINT flags, CPoint p) { RouteMouse(RGM_RUP, flags, p.x, p.y); }

BOOL CRGuiRoot::OnMouseWheel(UINT, short delta, CPoint p)
{
    UINT lines = 3;
    ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Zero lines is the system setting for no wheel scrolling.
    if (lines == 0)
        return FALSE;
    // Scrolling by pages is sent as 10000 lines, so receivers have to limit the count to their own
    // range.
    int count = lines == WHEEL_PAGESCROLL ? 10000 : static_cast<int>(lines);
    // Only the sign of delta is used, and a positive one scrolls up: 120 with 3 lines gives -3.
    if (delta > 0)
        count = -count;
    if (!DispatchCommand(RGC_SCROLLLINES, count)) {
        // Wheel messages carry screen coordinates, unlike the other mouse messages, so the point
        // is converted before the search.
        POINT pt = p;
        ::ScreenToClient(m_hWnd, &pt);
        CRGui* w = this;
        // Goes down to the deepest widget under the pointer. Where no child lies there, the
        // container reached so far gets the command.
        while (w->IsContainer()) {
            CRGuiCont* c = static_cast<CRGuiCont*>(w);
            const int i = c->FindChildAt(pt.x, pt.y);
            if (i < 0)
                break;
            w = c->GetChild(i);
        }
        w->OnCommand(RGC_SCROLLLINES, count, 0);
    }
    return TRUE;
}

void CRGuiRoot::OnTimer(UINT_PTR id)
{
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    // A tick travels as a mouse event at the current pointer position, with the timer id in place
    // of the flags. This is how a scroll bar handler can repeat while the mouse stands still.
    RouteMouse(RGM_TIMER, static_cast<UINT>(id), pt.x, pt.y);
    CWnd::OnTimer(id);
}

LRESULT CRGuiRoot::OnRGuiCommand(WPARAM wParam, LPARAM lParam)
{
    DispatchCommand(static_cast<int>(wParam), static_cast<INT_PTR>(lParam));
    return 1;
}

void CRGuiRoot::OnEditCopy()
{
    // Goes straight to the focus widget, past any mouse handler and without the defaults of
    // DispatchCommand.
    if (m_focus)
        m_focus->OnCommand(RGC_WMCOMMAND, ID_EDIT_COPY, 0);
}

void CRGuiRoot::OnUpdateEditCopy(CCmdUI* ui)
{
    if (m_focus)
        m_focus->OnCommand(RGC_UPDATECMDUI, reinterpret_cast<INT_PTR>(ui), 0);
}
