// CWnd.cpp: the handle map, creation and subclassing, the message path with its reflection of
// notices to their controls, modal loops and the window wrappers.
#include "platform/mfc/CWnd.h"

#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDataExchange.h"

#include "platform/win32/ctl_treeview.h"
#include "platform/win32/dialog.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/ui.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// Guards both maps below. It is not recursive: code that holds it must not call FromHandle,
// FromHandlePermanent, TieHandle or UntieHandle, nor delete a CWnd whose m_hWnd is still set.
std::mutex g_mapLock;

// The objects in this map are borrowed, not owned: TieHandle enters them and UntieHandle takes
// them out. As a function's static, the map exists from its first use, whatever the order of
// static initialization.
std::unordered_map<HWND, CWnd*>& Permanent()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// The temporary objects FromHandle made; those left at process end are freed with the map
// (they own no window).
struct TemporaryMap : std::unordered_map<HWND, CWnd*> {
    ~TemporaryMap()
    {
        // With the handle cleared, the destructor neither destroys the window nor goes to
        // UntieHandle.
        for (auto& entry : *this) {
            entry.second->m_hWnd = nullptr;
            delete entry.second;
        }
    }
};

std::unordered_map<HWND, CWnd*>& Temporary()
{
    static TemporaryMap map;
    return map;
}

// Frees temporary objects of windows that are gone. Called with g_mapLock held.
void PurgeTemporaries()
{
    auto& temp = Temporary();
    // erase() returns the next entry, so the iterator is advanced by hand only past entries that
    // stay.
    for (auto it = temp.begin(); it != temp.end();) {
        if (!::IsWindow(it->first)) {
            // It also keeps the destructor out of UntieHandle, which would lock g_mapLock a second
            // time on this thread.
            it->second->m_hWnd = nullptr; // a temporary object owns no window
            delete it->second;
            it = temp.erase(it);
        } else {
            ++it;
        }
    }
}

// The message each thread is handling now, for Default() and reflection.
thread_local MSG t_current;

// The window whose control notices are ignored while its UpdateData runs.
thread_local HWND t_lockoutNotify = nullptr;

// The colour messages are numbered in a row, so the difference is the control kind:
// WM_CTLCOLORMSGBOX gives 0, WM_CTLCOLOREDIT gives 1 and WM_CTLCOLORSTATIC gives 6.
UINT CtlColorType(UINT message) { return message - WM_CTLCOLORMSGBOX; }

bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

} // namespace

// These messages reach a parent on behalf of its controls, so each window answers them here and
// can reflect them. The other standard handlers are not listed: a derived class has to name the
// message in its own map for its handler to be found.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

CWnd::CWnd() { m_hook.owner = this; }

// The window does not outlive its object. A hooked window stays tied while it is destroyed, so
// that Dispatch sees WM_NCDESTROY; an attached one has no hook and is let go first. Overrides of
// derived classes no longer run at this point, because their part of the object is already
// destroyed.
CWnd::~CWnd()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        if (m_subclassed)
            ::DestroyWindow(m_hWnd); // WM_NCDESTROY unties the handle
        else
            ::DestroyWindow(Detach());
    }
    // Still set when the window was already gone, or when its WM_NCDESTROY did not come through
    // Dispatch. Without this the map would keep a pointer to a dead object.
    if (m_hWnd)
        UntieHandle();
}

HWND CWnd::GetSafeHwnd() const
{
    // The compiler may take `this` as never null; hide where the pointer came from so that the
    // check stays.
    const CWnd* self = this;
    // The empty assembly emits no instruction, but it tells the compiler that the register may
    // have changed, so nothing known about `this` carries over to self.
    asm("" : "+r"(self));
    return self ? self->m_hWnd : nullptr;
}

// ---- the handle map ----

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    // The lock covers the lookup only; it does not keep the returned object alive afterwards.
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// Prefers the tied object, then an existing temporary one, and makes a new one only for a live
// window. A temporary object belongs to the map: a caller must not delete it, nor keep the
// pointer, since a purge or a later TieHandle for the same window frees it.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = Permanent().find(hwnd);
    if (it != Permanent().end())
        return it->second;
    auto& temp = Temporary();
    auto t = temp.find(hwnd);
    if (t != temp.end())
        return t->second;
    if (!::IsWindow(hwnd))
        return nullptr;
    // The sweep starts once 256 entries are held and removes only those of dead windows. With 256
    // live windows nothing is freed and the map grows to 257.
    if (temp.size() >= 256)
        PurgeTemporaries();
    CWnd* w = new CWnd;
    w->m_hWnd = hwnd;
    temp[hwnd] = w;
    return w;
}

// Objects of windows that still exist stay in the map, so pointers to them remain valid after this
// call.
void CWnd::DeleteTempMap()
{
    std::lock_guard<std::mutex> lock(g_mapLock);
    PurgeTemporaries();
}

void CWnd::TieHandle(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_mapLock);
    m_hWnd = hwnd;
    // Replaces whatever entry the handle had. Attach refuses a handle that already has an object
    // before it gets here.
    Permanent()[hwnd] = this;
    // A temporary object made before the window had its own is no longer handed out.
    auto t = Temporary().find(hwnd);
    // Pointers that FromHandle gave out earlier for this window end here. The handle is cleared
    // before the delete because the window is alive, and the destructor would otherwise destroy
    // it.
    if (t != Temporary().end()) {
        t->second->m_hWnd = nullptr;
        delete t->second;
        Temporary().erase(t);
    }
}

void CWnd::UntieHandle()
{
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = Permanent().find(m_hWnd);
    // If the handle has since been tied to another object, that object's entry must survive; only
    // this object's own handle is cleared then.
    if (it != Permanent().end() && it->second == this)
        Permanent().erase(it);
    m_hWnd = nullptr;
}

// Keeps the pairing one to one: it fails when this object already has a window or the window
// already has an object. It installs no hook, so an object that is only attached receives no
// messages from the window; SubclassWindow adds that.
BOOL CWnd::Attach(HWND hwnd)
{
    if (!hwnd || m_hWnd || !::IsWindow(hwnd) || FromHandlePermanent(hwnd))
        return FALSE;
    TieHandle(hwnd);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return nullptr;
    // An object that was only attached has nothing installed in the window, so untying is enough
    // for it.
    if (m_subclassed) {
        // The window's object is exchanged only while it is still this hook; one installed later
        // by someone else is left in place.
        if (vt::win32::GetWindowObject(hwnd) == &m_hook) {
            // The replaced object gets its place back; when there was none, the window is left
            // without one.
            if (m_hook.previous)
                vt::win32::SubclassWindow(hwnd, m_hook.previous);
            else
                vt::win32::UnsubclassWindow(hwnd);
        }
        m_subclassed = false;
        m_hook.previous = nullptr;
    }
    UntieHandle();
    return hwnd;
}

// Attach comes first so that PreSubclassWindow can already use m_hWnd. That override runs before
// the hook is in, so messages it causes do not yet arrive through this object.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    // Has to be read before the hook goes in. Afterwards it would yield the hook itself, and
    // DefWindowProc would call back into this object without end.
    m_hook.previous = vt::win32::GetWindowObject(hwnd);
    vt::win32::SubclassWindow(hwnd, &m_hook);
    m_subclassed = true;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent || !parent->m_hWnd)
        return FALSE;
    HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return item ? SubclassWindow(item) : FALSE;
}

// Gives up the map entry along with the hook. The window lives on, and its handle goes back to the
// caller.
HWND CWnd::UnsubclassWindow() { return Detach(); }

// ---- creation ----

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
// Dispatch calls this last, with the handle already cleared, and touches no member afterwards, so
// an override may delete the object.
void CWnd::PostNcDestroy() {}

// WS_CHILD is added whatever the style says. The unnamed last argument is not used: the window
// gets a null creation parameter.
BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    // Turns edges into a size: left 10 and right 110 become x 10 and width 100. The control id
    // travels in the menu argument, where the system expects it for child windows.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    // An override may change any field, which is why the call below reads everything back from cs.
    // A refusal returns before the hook is armed, so there is nothing to undo.
    if (!PreCreateWindow(cs))
        return FALSE;
    BeginCreateHook();
    HWND hwnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                 cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    return EndCreateHook(hwnd);
}

// Must be followed by the creation call and then EndCreateHook. The hook goes to the next window
// created, so no other window may be created in between.
void CWnd::BeginCreateHook()
{
    m_creating = true;
    vt::win32::AttachObjectToNextWindow(&m_hook);
}

BOOL CWnd::EndCreateHook(HWND hwnd)
{
    vt::win32::AttachObjectToNextWindow(nullptr); // unused when the class was not found
    m_creating = false;
    // A handler can destroy the window during its own creation, so a non-null handle alone does
    // not prove success.
    if (!hwnd || !::IsWindow(hwnd))
        return FALSE;
    if (m_hWnd != hwnd) // not seen during creation: take it over now
        return SubclassWindow(hwnd);
    if (vt::win32::GetWindowObject(hwnd) != &m_hook) {
        // The window's class put its own object in during creation: pass messages on to it.
        m_hook.previous = vt::win32::GetWindowObject(hwnd);
        vt::win32::SubclassWindow(hwnd, &m_hook);
    }
    return TRUE;
}

// A hooked window stays tied here so that WM_NCDESTROY reaches Dispatch, which unties it and calls
// PostNcDestroy. For a window that is only attached, PostNcDestroy is not called.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Copied because destroying the window clears m_hWnd and may delete the object; nothing of the
    // object is used after the call below.
    HWND hwnd = m_hWnd;
    if (!m_subclassed)
        Detach(); // an attached object sees no WM_NCDESTROY: let go of the handle now
    return ::DestroyWindow(hwnd);
}

// ---- the message path ----

LRESULT CWnd::Hook::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages arrive before CreateWindowEx has returned the handle, so the first one ties the
    // object. Without this, handlers of the creation messages would run with a null m_hWnd. The
    // m_creating test keeps an object that has since let go of its window from being tied again.
    if (!owner->m_hWnd && owner->m_creating) {
        owner->TieHandle(hwnd);
        owner->m_subclassed = true;
        previous = nullptr;
        // As when a window is subclassed: the object may change the new window's style
        // before the window's own creation messages run.
        owner->PreSubclassWindow();
    }
    return owner->Dispatch(hwnd, message, wParam, lParam);
}

// Saving and restoring the record lets messages nest. If the handler of one message sends a second
// one, Default() called after that send still repeats the first.
LRESULT CWnd::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const MSG saved = t_current;
    t_current.hwnd = hwnd;
    t_current.message = message;
    t_current.wParam = wParam;
    t_current.lParam = lParam;
    LRESULT r = WindowProc(message, wParam, lParam);
    t_current = saved;
    // The handle is compared because a handler may already have detached the object. For other
    // messages the test stops at the message number and reads no member, which matters if a
    // handler deleted the object.
    if (message == WM_NCDESTROY && m_hWnd == hwnd) {
        // The window is gone: let go of it, then the object may go too.
        m_subclassed = false;
        m_hook.previous = nullptr;
        UntieHandle();
        PostNcDestroy();
    }
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Passes the message below this object: to the object that the hook replaced, else to the window's
// original procedure. An object that is only attached replaced nothing, so it calls the window's
// current procedure. Once the handle is gone the answer is 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    if (m_subclassed && m_hook.previous)
        return m_hook.previous->OnWindowMessage(m_hWnd, message, wParam, lParam);
    if (m_subclassed)
        return vt::win32::CallOriginalProc(m_hWnd, message, wParam, lParam);
    return ::CallWindowProc(reinterpret_cast<WNDPROC>(::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC)), m_hWnd, message,
                            wParam, lParam);
}

// Takes the message and its parameters from the thread's record but sends them to this object's
// own window, whatever handle the record holds.
LRESULT CWnd::Default()
{
    const MSG& m = t_current;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Points at the thread's live record, which changes as messages nest and end. Copy the MSG to keep
// it.
const MSG* CWnd::GetCurrentMessage() { return &t_current; }

// Commands and notices are routed by control id and code through OnCommand and OnNotify; other
// messages are looked up in the message map. FALSE sends the message on to DefWindowProc, and
// *result is then not set.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &r))
            return FALSE;
        *result = r;
        return TRUE;
    }
    UINT searched = message;
    int code = 0;
    // All the colour messages share the one WM_CTLCOLOR entry, and the kind of control goes along
    // in nCode.
    if (IsCtlColor(message)) {
        searched = WM_CTLCOLOR;
        code = static_cast<int>(CtlColorType(message));
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), searched, 0, 0);
    if (!e)
        return FALSE;
    AFX_MSGCALL call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    call.nCode = code;
    call.pResult = &r;
    // An entry that is found may still decline the message, which then goes on as if there were no
    // entry.
    if (!e->pfn(this, call))
        return FALSE;
    *result = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the id and the high word the notice code: 0x030003E9 splits into id 1001 and
    // code 0x0300, which is EN_CHANGE.
    const UINT id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control) {
        if (t_lockoutNotify && t_lockoutNotify == m_hWnd)
            return TRUE; // UpdateData is filling the controls: their notices are not news
        // The control may handle its own notice (ON_CONTROL_REFLECT).
        if (ReflectLastMsg(control))
            return TRUE;
        // A control without an id can only be served by reflection. A command with no control
        // behind it skips this test and is routed even with id 0.
        if (id == 0)
            return FALSE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    // Counts as handled with the result untouched, so OnWndMsg answers 0.
    if (t_lockoutNotify && t_lockoutNotify == m_hWnd)
        return TRUE;
    if (nm->hwndFrom && ReflectLastMsg(nm->hwndFrom, result))
        return TRUE;
    // Travels through OnCmdMsg as the extra argument, so that whichever target takes the notice
    // can read the message and write its answer to result.
    AFX_MSGCALL call;
    call.message = WM_NOTIFY;
    call.wParam = wParam;
    call.lParam = lParam;
    call.pResult = result;
    return OnCmdMsg(static_cast<UINT>(nm->idFrom), static_cast<int>(nm->code), &call, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    // Only an object tied to the child can have a handler of its own, so no temporary object is
    // made just to ask it.
    CWnd* w = FromHandlePermanent(child);
    return w ? w->SendChildNotifyLastMsg(result) : FALSE;
}

// Runs on the control's object but reads the message its parent is handling, so it is valid only
// while the parent's handler is on the stack.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result)
{
    const MSG m = t_current;
    return OnChildNotify(m.message, m.wParam, m.lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Searches the control's own map under WM_REFLECT_BASE plus the message, which keeps a reflected
// notice apart from a message sent to the control itself. Commands and notices must match their
// code as well. On FALSE the parent goes on handling the message.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    AFX_MSGCALL call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    call.pResult = &r;
    const AFX_MSGMAP_ENTRY* e = nullptr;
    if (message == WM_COMMAND) {
        call.nCode = HIWORD(wParam);
        e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(call.nCode), 0);
    } else if (message == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (!nm)
            return FALSE;
        call.nCode = static_cast<int>(nm->code);
        e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, nm->code, 0);
    } else if (IsCtlColor(message)) {
        call.nCode = static_cast<int>(CtlColorType(message));
        e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
        if (!e || !e->pfn(this, call) || !r)
            return FALSE; // no brush: the parent's colours apply
        if (result)
            *result = r;
        return TRUE;
    } else {
        e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + message, 0, 0);
    }
    if (!e || !e->pfn(this, call))
        return FALSE;
    if (result)
        *result = message == WM_COMMAND ? 1 : r;
    return TRUE;
}

// TRUE means that the message is used up, and the message loop then neither translates nor
// dispatches it.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Asks the message's own window first, then its parents in turn, until one takes the message. The
// stop window is still asked before the walk ends; a null stop lets it run to the top. Windows
// without a tied object are passed over.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* w = FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(msg))
            return TRUE;
        if (h == stop)
            break;
    }
    return FALSE;
}

// ---- descendants and command-UI update ----

namespace {

// Collects the direct children before any message is sent, so handlers may create, destroy or
// reorder windows without upsetting the caller's loop. Callers must therefore check that each
// handle still exists.
std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND h = ::GetTopWindow(parent); h; h = ::GetWindow(h, GW_HWNDNEXT))
        children.push_back(h);
    return children;
}

void SendToDescendants(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPerm)
{
    for (HWND child : ChildrenOf(parent)) {
        if (!::IsWindow(child))
            continue; // gone while an earlier sibling handled the message
        // The onlyPerm test limits who gets the message, not how deep the walk goes: children of a
        // window without an object are still visited.
        if (!onlyPerm || CWnd::FromHandlePermanent(child))
            ::SendMessage(child, message, wParam, lParam);
        // The message just sent may have destroyed the child.
        if (deep && ::IsWindow(child))
            SendToDescendants(child, message, wParam, lParam, deep, onlyPerm);
    }
}

// Buttons that no handler takes are enabled or disabled by whether a command handler exists;
// check boxes, three-state boxes and radio buttons that toggle themselves, and group boxes,
// do something of their own when clicked and stay as they are.
bool DisabledWithoutHandler(HWND child)
{
    if (!(::SendMessage(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
        return false;
    // The low four bits of a button's style hold its kind.
    const UINT kind = static_cast<UINT>(::GetWindowLongPtr(child, GWL_STYLE)) & 0x0Fu;
    return kind != BS_AUTOCHECKBOX && kind != BS_AUTO3STATE && kind != BS_GROUPBOX && kind != BS_AUTORADIOBUTTON;
}

} // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPerm)
{
    if (m_hWnd)
        SendToDescendants(m_hWnd, message, wParam, lParam, deep, onlyPerm);
}

// Asks in a fixed order, and the first to answer ends the search for that control: the control's
// own map, this window's map, then target through DoUpdate.
void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!m_hWnd)
        return;
    for (HWND child : ChildrenOf(m_hWnd)) {
        if (!::IsWindow(child) || ::GetParent(child) != m_hWnd)
            continue; // gone or moved while an earlier control was updated
        // A fresh state for each control, so that nothing set for one carries over to the next.
        CCmdUI state;
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(child));
        state.m_pOther = FromHandle(child);
        // The control's own update handler decides first.
        if (CWnd* own = FromHandlePermanent(child)) {
            const AFX_MSGMAP_ENTRY* e = FindMessageEntry(own->GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND,
                                                         static_cast<UINT>(CN_UPDATE_COMMAND_UI), 0);
            if (e) {
                AFX_MSGCALL call;
                call.message = WM_COMMAND;
                call.nCode = CN_UPDATE_COMMAND_UI;
                call.pExtra = &state;
                e->pfn(own, call);
                // Having an entry is enough; what the handler returns is not looked at.
                continue;
            }
        }
        // Then this window's own handlers, without routing anywhere else.
        if (CCmdTarget::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        state.DoUpdate(target, disableIfNoHandler && DisabledWithoutHandler(child));
    }
}

// ---- data exchange ----

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    // Restored afterwards, so an UpdateData of another window nested inside this one does not end
    // the outer window's lockout.
    const HWND saved = t_lockoutNotify;
    t_lockoutNotify = m_hWnd;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    t_lockoutNotify = saved;
    return dx.m_bFailed ? FALSE : TRUE;
}

// ---- modal loops ----

int CWnd::RunModalLoop(DWORD flags)
{
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    // The window is shown here, before the loop starts, and not at the first idle moment.
    if ((flags & MLF_SHOWONIDLE) && m_hWnd && !::IsWindowVisible(m_hWnd))
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    // The filter uses this copy because m_hWnd becomes null if the window is destroyed during the
    // loop, and a null stop would let the walk run past the dialog.
    HWND self = m_hWnd;
    vt::win32::RunModalMessageLoop(
        [this] { return !ContinueModal(); },
        [self](MSG& msg) { return WalkPreTranslateTree(self, &msg) != FALSE; },
        vt::win32::ModalLoopMode::Blocking);
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) ? TRUE : FALSE; }

void CWnd::EndModalLoop(int result)
{
    // Stored before the flag is cleared, so the result is ready when the loop ends. A second call
    // still replaces the result but posts no further message.
    m_nModalResult = result;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        if (m_hWnd)
            ::PostMessage(m_hWnd, WM_NULL, 0, 0); // wakes a loop waiting for a message
    }
}

// ---- wrappers ----

void CWnd::GetWindowText(CString& text) const
{
    // The reported length leaves out the terminating zero, so a text of 5 characters gets a buffer
    // of 6. The system may report more than it then copies, which is why the string is built from
    // got.
    const int n = ::GetWindowTextLength(m_hWnd);
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    const int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
    text = CString(buf.c_str(), got);
}

// Returns the previous id.
int CWnd::SetDlgCtrlID(int id)
{
    return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, id));
}

// A null insertAfter is the same value as HWND_TOP, so the window moves to the top of the order
// unless flags holds SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

// The rectangle is mapped as two points, left-top and right-bottom; a null window stands for the
// screen.
void CWnd::ScreenToClient(LPRECT r) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(r), 2); }

void CWnd::ClientToScreen(LPRECT r) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(r), 2); }

void CWnd::MapWindowPoints(CWnd* to, LPRECT r) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(r), 2);
}

BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, r, region ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}

// A child window has no owner in the system's sense, so its parent is returned instead.
CWnd* CWnd::GetOwner() const
{
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

// Bits are removed before others are added, so a bit in both masks ends up set: style 6, remove 2,
// add 1 gives 5. FALSE means that nothing changed.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    const DWORD style = GetStyle();
    const DWORD next = (style & ~remove) | add;
    if (next == style)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    // With flags 0 the window is not told to recompute its frame; a change to border styles needs
    // SWP_FRAMECHANGED here.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    const DWORD style = GetExStyle();
    const DWORD next = (style & ~remove) | add;
    if (next == style)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

void CWnd::CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }

// Both ends of the range are included, and 0 means that none is checked.
int CWnd::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Emptied first, so a missing control leaves an empty text along with the returned 0.
    text.Empty();
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item)
        return 0;
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }

CWnd* CWnd::GetNextDlgTabItem(CWnd* ctl, BOOL previous) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, ctl ? ctl->m_hWnd : nullptr, previous));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* ctl, BOOL previous) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, ctl ? ctl->m_hWnd : nullptr, previous));
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) { return ::MessageBox(m_hWnd, text, caption, type); }

// Centres over the alternate owner if one is given, else over the parent of a child or the owner
// of a top-level window. SetWindowPos expects parent client coordinates for a child, so its
// position is converted at the end.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_hWnd)
        return;
    const bool child = (GetStyle() & WS_CHILD) != 0;
    HWND around = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    if (!around)
        around = child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT area;
    // A hidden or minimized window has no useful place on the screen to centre over, so the work
    // area stands in for it.
    if (around && ::IsWindowVisible(around) && !::IsIconic(around)) {
        ::GetWindowRect(around, &area);
    } else {
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    const int w = me.right - me.left, h = me.bottom - me.top;
    // An area from 100 to 900 and a width of 200 give (100 + 900 - 200) / 2 = 400, so the window
    // spans 400 to 600.
    POINT p{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
    if (!child) {
        // Keep a top-level window on the work area.
        RECT work;
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        if (p.x + w > work.right)
            p.x = work.right - w;
        if (p.y + h > work.bottom)
            p.y = work.bottom - h;
        // Left and top are corrected last, so a window larger than the work area keeps its
        // top-left corner in view: width 1000 on an area of 0 to 800 goes from -100 to -200 and
        // then to 0.
        if (p.x < work.left)
            p.x = work.left;
        if (p.y < work.top)
            p.y = work.top;
    } else {
        ::ScreenToClient(::GetParent(m_hWnd), &p);
    }
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CDC* CWnd::BeginPaint(LPPAINTSTRUCT paint) { return CDC::FromHandle(::BeginPaint(m_hWnd, paint)); }

void CWnd::EndPaint(LPPAINTSTRUCT paint) { ::EndPaint(m_hWnd, paint); }

// The DC has to go back through ReleaseDC on this same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::DragAcceptFiles(BOOL accept) { ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0); }

// ---- standard handlers: the message goes on to the window's own procedure ----

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These handlers ignore their arguments, because Default() repeats the recorded message. An
// override that calls the base with changed values does not change what the window's procedure
// receives.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnIconEraseBkgnd(CDC*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }

// A control may answer its own colours (ON_WM_CTLCOLOR_REFLECT); else the parent's procedure.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT)
{
    LRESULT r = 0;
    // Reflection succeeds only with a non-null brush, so r can be returned as it is.
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // No bar means that the message comes from the window's own scroll bar, and there is no
    // control to reflect to.
    HWND h = bar ? reinterpret_cast<CWnd*>(bar)->m_hWnd : nullptr;
    if (h && ReflectLastMsg(h))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    HWND h = bar ? reinterpret_cast<CWnd*>(bar)->m_hWnd : nullptr;
    if (h && ReflectLastMsg(h))
        return;
    Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // For a menu item hwndItem holds a menu handle, not a window, so it must not be looked up as a
    // control.
    if (dis && dis->CtlType != ODT_MENU && dis->hwndItem && ReflectLastMsg(dis->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    // The structure carries no window handle, so the control is found through its id; id 0 goes
    // straight to the default.
    if (mis && mis->CtlType != ODT_MENU && id) {
        if (HWND item = ::GetDlgItem(m_hWnd, id); item && ReflectLastMsg(item))
            return;
    }
    Default();
}

// Builds the class name from the four arguments, so equal arguments give the same name and the
// class is registered once. The lock covers both lookup and registration, so two threads cannot
// register the same class.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<std::string>> names;
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    std::lock_guard<std::mutex> guard(lock);
    // The lookup inserts an empty slot for a new name, and that marks the class as not yet
    // registered.
    auto& slot = names[name];
    if (!slot) {
        slot = std::make_unique<std::string>(name);
        WNDCLASS wc;
        wc.style = classStyle;
        // The class has no behaviour of its own; a CWnd adds its handlers through the hook.
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = slot->c_str();
        ::RegisterClass(&wc);
    }
    // The string is held by the static map and never removed, so the pointer stays valid until the
    // process ends.
    return slot->c_str();
}
