// window.cpp: window classes, creation and destruction, the window tree, window longs,
// C++ subclassing, text, and DefWindowProc.
#include "platform/win32/backend.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/modules.h"
#include "platform/win32/surface.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window_impl.h"
#include "platform/win32/window_menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

namespace vt::win32::detail {

void RemoveTimersOf(HWND hwnd);                  // message.cpp
bool TimerProcsInto(const vt::win32::ModuleSpan& span); // message.cpp
void DropQueuedFor(HWND hwnd);                   // message.cpp
void ForgetWindowState(HWND hwnd);               // input.cpp: focus, capture, caret, active
void ShowWindowInternal(HWND hwnd, bool show, bool activate); // geometry.cpp

namespace {

// Makes "Button" and "BUTTON" the same key in the class table.
struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The class table, used under Lock(). Entries are shared pointers because each window holds its
// class too, so a class outlives its removal from the table while a window uses it.
std::map<std::string, std::shared_ptr<WindowClass>, LessNoCase>& Classes()
{
    static std::map<std::string, std::shared_ptr<WindowClass>, LessNoCase> classes;
    return classes;
}

// The handles that count as valid: CreateWindowEx adds one before the first message, Unlink takes
// it out.
std::unordered_set<HWND>& Live()
{
    static std::unordered_set<HWND> live;
    return live;
}

// Set by AttachObjectToNextWindow and used up by the next window created on the same thread.
thread_local vt::win32::WindowObject* t_nextObject = nullptr;

// Turns a class name or an integer atom into a table key: the integer 32770 becomes "#32770",
// which finds a class registered under that text. Null gives "", which RegisterClass refuses as a
// name, so lookups with it fail.
std::string ClassKey(LPCSTR name)
{
    if (!name)
        return std::string();
    if (!IS_INTRESOURCE(name))
        return name;
    std::string key = "#";
    key += std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return key;
}

// Frees a destroyed window once no message call on it is still running. Whoever lowers inUse must
// call this afterwards and must not touch w again.
void FreeIfDone(HWND w)
{
    if (w->dead && w->inUse == 0)
        delete w;
}

// Takes w out of its sibling list and the live set in one locked step. From here on IsLive(w) is
// false, though the memory remains until FreeIfDone.
void Unlink(HWND w)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto& list = w->parent ? w->parent->children : TopLevels();
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    Live().erase(w);
    // A handle is the window's address, which a later window may get: nothing still queued
    // for this window may reach that one.
    DropQueuedFor(w);
}

// Sends WM_DESTROY to the parent first, then to its children. It walks a copy of the list because
// handlers may destroy or add children, and checks each handle again before use.
void SendDestroyTree(HWND w)
{
    w->destroying = true;
    Deliver(w, WM_DESTROY, 0, 0);
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        if (IsLive(c) && !c->destroying)
            SendDestroyTree(c);
}

// Second pass, children before parent. For A with child B the order is WM_DESTROY to A, WM_DESTROY
// to B, WM_NCDESTROY to B, WM_NCDESTROY to A.
void NcDestroyTree(HWND w)
{
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        if (IsLive(c))
            NcDestroyTree(c);
    RemoveTimersOf(w);
    ForgetWindowState(w);
    // This extra count keeps w allocated through the handler and the cleanup below.
    ++w->inUse;
    Deliver(w, WM_NCDESTROY, 0, 0);
    vt::win32::detail::FreeWindowMenu(w);
    // Cleared only after WM_NCDESTROY, so the attached object still receives that last message.
    w->object = nullptr;
    bool top = !w->parent;
    Unlink(w);
    if (top)
        Backend().destroyed(w);
    // Marks the memory as free to go. If DestroyWindow was called from inside a handler of w, the
    // outer Deliver still holds a count and does the delete when it returns.
    w->dead = true;
    --w->inUse;
    FreeIfDone(w);
}

} // namespace

// Guards the class table, the live set and changes to the window lists. It must be recursive:
// CreateWindowEx holds it while calling GetAncestor, which locks again through IsLive.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Windows without a parent, front of the list on top. Use it under Lock().
std::vector<HWND>& TopLevels()
{
    static std::vector<HWND> tops;
    return tops;
}

// Looks the address up without dereferencing it, so a handle whose window is already freed may be
// passed. The answer can change as soon as a handler runs.
bool IsLive(HWND hwnd)
{
    if (!hwnd)
        return false;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return Live().count(hwnd) != 0;
}

// Runs a window's handler: the attached object if there is one, else the window procedure, else
// DefWindowProc. The count keeps w allocated while the handler runs, even if it destroys w. After
// the return w may be freed, so callers test IsLive before using it again.
LRESULT Deliver(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    ++w->inUse;
    LRESULT r;
    if (w->object)
        r = w->object->OnWindowMessage(w, message, wParam, lParam);
    else if (w->proc)
        r = w->proc(w, message, wParam, lParam);
    else
        r = DefWindowProc(w, message, wParam, lParam);
    --w->inUse;
    FreeIfDone(w);
    return r;
}

HBRUSH ClassBrush(const HWND__* w) { return w->cls ? w->cls->wc.hbrBackground : nullptr; }

} // namespace vt::win32::detail

using namespace vt::win32::detail;

namespace {

// IsLive for API entry points that must also set the last error.
bool Check(HWND hwnd)
{
    if (IsLive(hwnd))
        return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

} // namespace

// Copies the class description into the table and returns a new nonzero atom, or 0 on failure.
// Names that differ only in case count as duplicates.
ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto& classes = Classes();
    if (classes.count(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->wc = *wc;
    // The name strings belong to the caller and may not last, so they are kept as own copies and
    // the raw pointers are dropped.
    c->wc.lpszClassName = nullptr;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        c->menuName = wc->lpszMenuName;
    c->wc.lpszMenuName = nullptr;
    classes[c->name] = c;
    // Counted up under the lock: the first class gets 0xC000, the second 0xC001.
    static ATOM next = 0xC000;
    return next++;
}

// Removes only the table entry. Existing windows keep their class and go on working; new ones can
// no longer be created from it.
BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (Classes().erase(ClassKey(className)) == 0) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out)
{
    // The standard controls must be in the table before the lookup, or their names would not be
    // found.
    vt::win32::RegisterStandardControls();
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto it = Classes().find(ClassKey(className));
    if (it == Classes().end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = it->second->wc;
    // Points into the class's own string, so it is valid only as long as the class exists.
    out->lpszClassName = it->second->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int bufferMax)
{
    if (!Check(hwnd) || bufferMax <= 0)
        return 0;
    const std::string& n = hwnd->cls->name;
    // One byte is kept for the zero: "Button" with bufferMax 4 gives "But" and returns 3.
    int len = std::min<int>(static_cast<int>(n.size()), bufferMax - 1);
    std::memcpy(buffer, n.data(), static_cast<size_t>(len));
    buffer[len] = 0;
    return len;
}

// Builds the window, links it into the tree, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE before showing it. Each of these handlers may destroy the window, so every step ends
// with a liveness test, and the result is null if the window did not survive.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    vt::win32::RegisterStandardControls();
    std::shared_ptr<WindowClass> cls;
    {
        // Locked for the lookup only; the shared pointer keeps the class if it is unregistered
        // meanwhile.
        std::lock_guard<std::recursive_mutex> lock(Lock());
        auto it = Classes().find(ClassKey(className));
        if (it != Classes().end())
            cls = it->second;
    }
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent && !Check(parent))
        return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    if (!child) {
        // The default in x replaces y as well, and the one in cx replaces cy. Child windows get no
        // defaults.
        if (x == CW_USEDEFAULT) {
            x = 100;
            y = 100;
        }
        if (cx == CW_USEDEFAULT) {
            cx = 640;
            cy = 480;
        }
    }
    HWND w = new HWND__;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // WS_VISIBLE is held back until the end, so the creation handlers see a hidden window.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    // The same argument is a control id for a child and a menu for other windows.
    w->id = child ? reinterpret_cast<UINT_PTR>(menuOrId) : 0;
    w->instance = instance;
    // Negative sizes count as 0. With all defaults the rectangle is 100, 100, 740, 580.
    w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
    w->normalRect = w->rect;
    w->extra.assign(static_cast<size_t>(std::max(cls->wc.cbWndExtra, 0)), 0);
    w->queue = CurrentQueue();
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        if (child) {
            w->parent = parent;
            parent->children.push_back(w); // new children go to the bottom
        } else {
            // For a window that is not a child, `parent` means the owner, raised to its top-level
            // window.
            w->owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
            auto& tops = TopLevels();
            auto pos = tops.begin();
            // Ordinary windows go below the topmost ones: in the list T1, T2, A a new one lands
            // between T2 and A. A topmost window goes to the very front.
            if (!(exStyle & WS_EX_TOPMOST))
                while (pos != tops.end() && ((*pos)->exStyle & WS_EX_TOPMOST))
                    ++pos;
            tops.insert(pos, w);
            w->surface = std::make_unique<Surface>(cx, cy, PixelFromColor(GetSysColor(COLOR_WINDOW)));
        }
        // Must come before the first message: DefWindowProc returns 0 for a handle that is not
        // live, and a 0 from WM_NCCREATE ends the creation.
        Live().insert(w);
    }
    // Attached before WM_NCCREATE so the object sees every message, and cleared at once so that a
    // window created inside its handlers does not take it too.
    if (t_nextObject) {
        w->object = t_nextObject;
        t_nextObject = nullptr;
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = cx;
    cs.cy = cy;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A zero answer ends the creation. The handler may already have destroyed the window itself,
    // hence the test before DestroyWindow.
    if (!Deliver(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !IsLive(w)) {
        if (IsLive(w))
            DestroyWindow(w);
        return nullptr;
    }
    // Here only -1 means failure; 0 is the normal answer.
    if (Deliver(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !IsLive(w)) {
        if (IsLive(w))
            DestroyWindow(w);
        return nullptr;
    }
    // A window that is not a child takes `menuOrId` as its menu (a failed creation leaves it
    // with the caller).
    if (!child && menuOrId && GetMenuItemCount(menuOrId) >= 0)
        SetMenu(w, menuOrId);
    // WM_SIZE carries the client size, not the outer size.
    RECT client = ClientRectOf(w);
    Deliver(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if (!IsLive(w))
        return nullptr;
    // WM_MOVE reports the client area's corner: the outer corner moved in by the left and top
    // insets.
    POINT origin{w->rect.left + NonClientInsets(w).left, w->rect.top + NonClientInsets(w).top};
    Deliver(w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (!IsLive(w))
        return nullptr;
    // A child is shown without being activated.
    if (style & WS_VISIBLE)
        ShowWindowInternal(w, true, !child);
    return IsLive(w) ? w : nullptr;
}

// Destroys owned windows first, then hides the window, sends WM_DESTROY down the tree and finally
// WM_NCDESTROY from the bottom up. The handle is not valid afterwards.
BOOL DestroyWindow(HWND hwnd)
{
    if (!Check(hwnd))
        return FALSE;
    // A handler that calls DestroyWindow again for the same window ends here instead of starting a
    // second teardown.
    if (hwnd->destroying)
        return TRUE;
    hwnd->destroying = true;
    // Collected first and destroyed after the loop, because each destruction removes entries from
    // the list being walked.
    std::vector<HWND> owned;
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        for (HWND t : TopLevels())
            if (t->owner == hwnd)
                owned.push_back(t);
    }
    // Destroying one owned window may take others with it, so each is checked again.
    for (HWND o : owned)
        if (IsLive(o))
            DestroyWindow(o);
    if (hwnd->style & WS_VISIBLE)
        ShowWindowInternal(hwnd, false, false);
    ForgetWindowState(hwnd);
    SendDestroyTree(hwnd);
    if (IsLive(hwnd))
        NcDestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return IsLive(hwnd) ? TRUE : FALSE; }

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

// Negative indexes name fixed fields; from 0 up the index is a byte offset into the class's extra
// window bytes.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    if (!Check(hwnd))
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(hwnd->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(hwnd->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(hwnd->parent ? hwnd->parent : hwnd->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(hwnd->id);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(hwnd->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(hwnd->exStyle);
    case GWLP_USERDATA:
        return hwnd->userData;
    default:
        // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, offset 8 is
        // accepted and 9 refused. memcpy allows offsets that are not aligned.
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= hwnd->extra.size()) {
            LONG_PTR v;
            std::memcpy(&v, hwnd->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// Returns the previous value, read before the change, or 0 on failure.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    if (!Check(hwnd))
        return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        hwnd->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        hwnd->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_ID:
        hwnd->id = static_cast<UINT_PTR>(value);
        break;
    case GWL_STYLE:
        // The old WS_VISIBLE bit is kept first and then flipped if the new value differs, so the
        // stored style ends up equal to value. Only the bit changes; ShowWindowInternal is not
        // called.
        hwnd->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (hwnd->style & WS_VISIBLE);
        if ((static_cast<DWORD>(value) & WS_VISIBLE) != (hwnd->style & WS_VISIBLE))
            hwnd->style ^= WS_VISIBLE; // a style change does not show or hide (no repaint)
        break;
    case GWL_EXSTYLE:
        hwnd->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        hwnd->userData = value;
        break;
    case GWLP_HWNDPARENT:
        // Changes the owner of a window without a parent. A child keeps its parent; SetParent
        // moves it.
        if (!hwnd->parent)
            hwnd->owner = reinterpret_cast<HWND>(value);
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= hwnd->extra.size()) {
            std::memcpy(hwnd->extra.data() + index, &value, sizeof value);
            break;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return old;
}

// A child gives its parent and a popup its owner. Other windows give null even if they have an
// owner, unlike GWLP_HWNDPARENT.
HWND GetParent(HWND hwnd)
{
    if (!Check(hwnd))
        return nullptr;
    if (hwnd->style & WS_CHILD)
        return hwnd->parent;
    return (hwnd->style & WS_POPUP) ? hwnd->owner : nullptr;
}

// Moves a child to another parent and returns the old one. It is hidden before the move and shown
// again after it, each time under the parent it then has.
HWND SetParent(HWND child, HWND newParent)
{
    if (!Check(child) || (newParent && !Check(newParent)))
        return nullptr;
    HWND old = child->parent;
    if (!old || !newParent) {
        SetLastError(ERROR_INVALID_PARAMETER); // only child windows move between parents here
        return nullptr;
    }
    bool visible = (child->style & WS_VISIBLE) != 0;
    if (visible)
        ShowWindowInternal(child, false, false);
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        auto& list = old->children;
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
        child->parent = newParent;
        // A moved child goes to the top of its new siblings, whereas a newly created one goes to
        // the bottom.
        newParent->children.insert(newParent->children.begin(), child);
    }
    if (visible)
        ShowWindowInternal(child, true, false);
    return old;
}

// Child and owner come from the window itself, the other relations from its sibling list. The
// front is the top, so GW_HWNDNEXT is the window just below; both ends give null.
HWND GetWindow(HWND hwnd, UINT relation)
{
    if (!Check(hwnd))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (relation == GW_CHILD)
        return hwnd->children.empty() ? nullptr : hwnd->children.front();
    if (relation == GW_OWNER)
        return hwnd->owner;
    const auto& list = hwnd->parent ? hwnd->parent->children : TopLevels();
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end())
        return nullptr;
    switch (relation) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == list.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd) {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        return TopLevels().empty() ? nullptr : TopLevels().front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

// Searches direct children only, from the top down. If several share an id, the topmost is
// returned.
HWND GetDlgItem(HWND parent, int id)
{
    if (!Check(parent))
        return nullptr;
    for (HWND c : parent->children)
        if (static_cast<int>(c->id) == id)
            return c;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return Check(hwnd) ? static_cast<int>(hwnd->id) : 0; }

// Follows parent links, not owners, at any depth. A window is not its own child, and null handles
// give FALSE without setting the last error.
BOOL IsChild(HWND parent, HWND hwnd)
{
    if (!IsLive(parent) || !IsLive(hwnd))
        return FALSE;
    for (HWND p = hwnd->parent; p; p = p->parent)
        if (p == parent)
            return TRUE;
    return FALSE;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    if (!Check(hwnd))
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return hwnd->parent;
    case GA_ROOT:
        return TopLevelOf(hwnd);
    // Also climbs through owners: for a button in a dialog owned by a main window, GA_ROOT gives
    // the dialog and this gives the main window.
    case GA_ROOTOWNER: {
        HWND r = TopLevelOf(hwnd);
        while (r->owner)
            r = TopLevelOf(r->owner);
        return r;
    }
    default:
        return nullptr;
    }
}

// Goes through a message so that a window which handles WM_SETTEXT itself can store the text its
// own way. Null counts as empty text.
BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!Check(hwnd))
        return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int bufferMax)
{
    if (!Check(hwnd) || bufferMax <= 0)
        return 0;
    // Leaves a valid empty string if the handler writes nothing.
    buffer[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(bufferMax), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    if (!Check(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemText(HWND parent, int id, LPCSTR text)
{
    HWND c = GetDlgItem(parent, id);
    return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND parent, int id, LPSTR buffer, int bufferMax)
{
    HWND c = GetDlgItem(parent, id);
    if (!c) {
        // The buffer is emptied even when the control is missing, so the caller never reads old
        // content.
        if (bufferMax > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(c, buffer, bufferMax));
}

LRESULT SendDlgItemMessage(HWND parent, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(parent, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

// The answer to messages that neither an object nor a window procedure handles. The liveness test
// lets a handler pass a message on after destroying its window.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsLive(hwnd))
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The creation name becomes the first text; an integer resource id is not a string and is
        // skipped.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            hwnd->text = cs->lpszName;
        return TRUE;
    }
    case WM_SETTEXT:
        hwnd->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case WM_GETTEXT: {
        // Tested first because wParam - 1 would wrap. wParam counts the zero too: "Hello" with 4
        // gives "Hel" and returns 3.
        if (wParam == 0)
            return 0;
        size_t n = std::min(hwnd->text.size(), static_cast<size_t>(wParam) - 1);
        char* out = reinterpret_cast<char*>(lParam);
        std::memcpy(out, hwnd->text.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(hwnd->text.size());
    // The empty BeginPaint and EndPaint pair marks the area as painted; without it WM_PAINT would
    // keep coming.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = ClassBrush(hwnd);
        // Without a class brush nothing is drawn, and 0 reports the background as not erased.
        if (!brush)
            return 0;
        RECT r = ClientRectOf(hwnd);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_SETCURSOR: {
        // The parent is asked first; if it answers nonzero, the class cursor is not set.
        if (hwnd->parent && SendMessage(hwnd->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT && hwnd->cls->wc.hCursor) {
            SetCursor(hwnd->cls->wc.hCursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEWHEEL:
        if (hwnd->parent)
            return SendMessage(hwnd->parent, message, wParam, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
        // A nonzero answer from the parent decides; otherwise the click activates.
        if (hwnd->parent) {
            LRESULT r = SendMessage(hwnd->parent, message, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_NCHITTEST: {
        // The position is in screen coordinates and signed, since it can be negative.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &p);
        RECT c = ClientRectOf(hwnd);
        if (p.x >= 0 && p.y >= 0 && p.x < c.right && p.y < c.bottom)
            return HTCLIENT;
        // The caption: the strip above the client area inside the side borders.
        const RECT ins = NonClientInsets(hwnd);
        // WS_CAPTION is made of two bits, so both must be set. With insets of 4 left and 30 top,
        // p.y from -26 to -1 is caption, and the 4 rows above it are border.
        if ((hwnd->style & WS_CAPTION) == WS_CAPTION && p.y < 0 && p.y >= ins.left - ins.top && p.x >= 0 &&
            p.x < c.right)
            return HTCAPTION;
        return HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
        // A left press on the caption asks the window to move with the mouse.
        if (wParam == HTCAPTION)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits carry the hit code and the rest the command, so both are masked apart.
        // Only a move started from the caption is handled here.
        if ((wParam & 0xFFF0) == SC_MOVE && (wParam & 0x000F) == HTCAPTION)
            BeginWindowMove(hwnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ACTIVATE: {
        // An activated window takes the focus unless it already lies inside it.
        HWND focus = GetFocus();
        if (LOWORD(wParam) != WA_INACTIVE && focus != hwnd && !IsChild(hwnd, focus))
            SetFocus(hwnd);
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // Edits and list boxes get the window colour, scroll bars their own, the others the button
        // face. The text background matches the returned brush.
        bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        int back = window ? COLOR_WINDOW : message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE;
        SetBkColor(dc, GetSysColor(back));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
    }
    default:
        return 0;
    }
}

namespace vt::win32 {

// From now on Deliver sends messages to the object instead of the window procedure. Only the
// pointer is stored; the object is not deleted with the window.
bool SubclassWindow(HWND hwnd, WindowObject* object)
{
    if (!Check(hwnd))
        return false;
    hwnd->object = object;
    return true;
}

WindowObject* UnsubclassWindow(HWND hwnd)
{
    if (!Check(hwnd))
        return nullptr;
    WindowObject* o = hwnd->object;
    hwnd->object = nullptr;
    return o;
}

WindowObject* GetWindowObject(HWND hwnd) { return IsLive(hwnd) ? hwnd->object : nullptr; }

// Lets an attached object pass a message on to the window procedure. Going through Deliver instead
// would call the object again without end. The count protects the window as it does there.
LRESULT CallOriginalProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsLive(hwnd))
        return 0;
    ++hwnd->inUse;
    LRESULT r = hwnd->proc ? hwnd->proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
    --hwnd->inUse;
    FreeIfDone(hwnd);
    return r;
}

void AttachObjectToNextWindow(WindowObject* object) { t_nextObject = object; }

size_t WindowCount()
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return Live().size();
}

bool WindowCallbacksInto(const ModuleSpan& span)
{
    auto into = [&](WNDPROC proc) { return proc && span.Holds(reinterpret_cast<const void*>(proc)); };
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        for (const auto& entry : Classes())
            if (into(entry.second->wc.lpfnWndProc))
                return true;
        // Windows are checked apart from classes, since SetWindowLongPtr can give one its own
        // procedure and a window may outlive its class's registration.
        for (HWND w : Live())
            if (into(w->proc))
                return true;
    }
    return TimerProcsInto(span);
}

} // namespace vt::win32
