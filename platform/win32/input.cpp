// input.cpp: focus, capture and activation, the keyboard and pointer state, cursors, the
// caret, input routing into the queues, and the test API of the display.
#include "platform/win32/backend.h"
#include "platform/win32/display.h"
#include "platform/win32/error.h"
#include "platform/win32/headless_clock.h"
#include "platform/win32/icon_impl.h"
#include "platform/win32/resources.h"
#include "platform/win32/surface.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window_impl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <array>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace vt::win32::detail {

// Turns pointer and key events into window messages, and keeps the focus, capture, active window,
// key, cursor and caret state that the API functions read. The test calls convert client points to
// screen points and hand them to DeliverMouse, which updates the state, picks a target by capture
// or hit test and posts to the queue; PumpMessages then dispatches. Focus, capture and activation
// changes are delivered to the windows at once, so their handlers may destroy windows, which is
// why liveness is checked again after such calls.
void AdvanceTestClock(uint64_t ms); // backend_headless.cpp
void UseWallClock();                // backend_headless.cpp

namespace {

HWND g_focus = nullptr;
HWND g_capture = nullptr;
HWND g_active = nullptr;
std::array<uint8_t, 256> g_keys{}; // 0x80 down, 0x01 toggled
POINT g_cursorPos{640, 512};
POINT g_leftDownAt{640, 512}; // where the left button last went down (a window move's anchor)
int g_cursorCount = 0;

// The standard cursors of LoadCursor(null, IDC_xxx).
HCURSOR__ g_shapes[] = {{32512}, {32513}, {32514}, {32515}, {32516}, {32642}, {32643},
                        {32644}, {32645}, {32646}, {32648}, {32649}, {32650}};

// ShowCaret and HideCaret count in `hidden`, and the caret is visible only at 0. It starts at 1,
// so a new caret needs one ShowCaret.
struct Caret {
    HWND owner = nullptr;
    POINT pos;
    SIZE size;
    int hidden = 1;
};
Caret g_caret;

// The press a following one is compared with to find a double click; a null hwnd matches no
// target.
struct LastPress {
    HWND hwnd = nullptr;
    UINT message = 0;
    uint64_t time = 0;
    POINT pt;
};
LastPress g_lastPress;

void SetKey(UINT vk, bool down)
{
    uint8_t& k = g_keys[vk & 0xFF];
    // The toggle bit flips only when the key goes from up to down, so auto-repeated downs do not
    // flip it again.
    if (down && !(k & 0x80))
        k ^= 0x01;
    k = static_cast<uint8_t>(down ? (k | 0x80) : (k & ~0x80));
}

// Built from g_keys, so SetKey must have run for the current event before this is called.
WPARAM MouseKeys()
{
    WPARAM k = 0;
    if (g_keys[VK_LBUTTON] & 0x80)
        k |= MK_LBUTTON;
    if (g_keys[VK_RBUTTON] & 0x80)
        k |= MK_RBUTTON;
    if (g_keys[VK_MBUTTON] & 0x80)
        k |= MK_MBUTTON;
    if (g_keys[VK_SHIFT] & 0x80)
        k |= MK_SHIFT;
    if (g_keys[VK_CONTROL] & 0x80)
        k |= MK_CONTROL;
    return k;
}

bool InTree(HWND root, HWND w) { return w && (w == root || IsChild(root, w)); }

bool Passed(const std::vector<HWND>& passed, HWND w) { return std::find(passed.begin(), passed.end(), w) != passed.end(); }

// The deepest visible, enabled window under a screen point inside `w`, passing over the
// windows in `passed` (they answered HTTRANSPARENT) to the siblings beneath them.
HWND ChildBeneath(HWND w, POINT screen, const std::vector<HWND>& passed)
{
    POINT origin = ClientOriginOnScreen(w);
    POINT local{screen.x - origin.x, screen.y - origin.y};
    RECT client = ClientRectOf(w);
    // A point on the window's frame, outside its client area, belongs to the window itself and not
    // to a child.
    if (local.x < client.left || local.y < client.top || local.x >= client.right || local.y >= client.bottom)
        return w;
    for (HWND c : std::vector<HWND>(w->children)) {
        // A skipped child does not end the search: a later sibling at the same point can be found,
        // and otherwise the parent.
        if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED) || Passed(passed, c))
            continue;
        // Child rectangles are in the parent's client coordinates, with right and bottom excluded.
        // The first match wins, so the order of `children` decides between overlapping siblings.
        if (local.x >= c->rect.left && local.y >= c->rect.top && local.x < c->rect.right && local.y < c->rect.bottom)
            return ChildBeneath(c, screen, passed);
    }
    return w;
}

// What WindowFromPoint finds once the windows in `passed` are seen through; null when the
// top-level window itself was passed over.
HWND WindowBeneath(POINT screen, const std::vector<HWND>& passed)
{
    HWND found = WindowFromPoint(screen);
    if (!found)
        return nullptr;
    HWND top = TopLevelOf(found);
    HWND w = Passed(passed, top) ? nullptr : ChildBeneath(top, screen, passed);
    return w && !Passed(passed, w) ? w : nullptr;
}

} // namespace

void ForgetWindowState(HWND w)
{
    // The focus may be on a descendant, which goes away with `w`. The global is cleared before the
    // message, so the handler no longer finds the window as focus.
    if (InTree(w, g_focus)) {
        HWND old = g_focus;
        g_focus = nullptr;
        if (IsLive(old))
            Deliver(old, WM_KILLFOCUS, 0, 0);
    }
    if (InTree(w, g_capture)) {
        HWND old = g_capture;
        g_capture = nullptr;
        if (IsLive(old))
            Deliver(old, WM_CAPTURECHANGED, 0, 0);
        WindowMoveLostCapture(old);
    }
    // g_active only ever holds a top-level window, so no search of the tree is needed.
    if (g_active == w)
        g_active = nullptr;
    if (g_caret.owner == w)
        g_caret = Caret{};
    if (g_lastPress.hwnd == w)
        g_lastPress = LastPress{};
}

void DeliverMouse(UINT message, POINT screen, UINT extraKeys, int wheelDelta)
{
    g_cursorPos = screen;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // The state changes before MouseKeys reads it, so a button-down message carries its own
        // button flag and a button-up message does not.
        SetKey(VK_LBUTTON, message == WM_LBUTTONDOWN);
        if (message == WM_LBUTTONDOWN)
            g_leftDownAt = screen;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        SetKey(VK_RBUTTON, message == WM_RBUTTONDOWN);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        SetKey(VK_MBUTTON, message == WM_MBUTTONDOWN);
        break;
    default:
        break;
    }
    WPARAM keys = MouseKeys() | extraKeys;
    // The wheel goes to the focus window, or to the window under the pointer if there is none. It
    // ignores capture and hit testing, and its point stays in screen coordinates.
    if (message == WM_MOUSEWHEEL) {
        HWND target = g_focus ? g_focus : WindowFromPoint(screen);
        if (target)
            PostInputMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(keys), wheelDelta),
                             MAKELPARAM(screen.x, screen.y), screen);
        return;
    }
    HWND target = g_capture ? g_capture : WindowFromPoint(screen);
    if (!target)
        return;
    // With capture set, hit testing and WM_SETCURSOR are skipped, and the client point sent may
    // lie outside the window or be negative.
    if (!g_capture) {
        LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        // A window that answers HTTRANSPARENT (a group box) lets the pointer through to the
        // windows beneath it.
        std::vector<HWND> passed;
        // Each round adds one more window to `passed` and WindowBeneath never returns one of
        // those, so the loop ends.
        while (hit == HTTRANSPARENT && IsLive(target)) {
            passed.push_back(target);
            target = WindowBeneath(screen, passed);
            if (!target)
                return;
            hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        }
        // The hit test ran window code, which may have destroyed the target; the same holds after
        // WM_SETCURSOR.
        if (!IsLive(target))
            return;
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<int>(hit), static_cast<int>(message)));
        if (!IsLive(target))
            return;
        // Non-client ids run parallel to the client ones: WM_LBUTTONDOWN 0x0201 - 0x0200 + 0x00A0
        // gives 0x00A1, WM_NCLBUTTONDOWN. Codes below HTCLIENT, such as HTNOWHERE, post nothing.
        if (hit != HTCLIENT) {
            // Outside the client area (a frame, or a size grip answering HTBOTTOMRIGHT) the
            // window gets the non-client form of the message: the hit code and the screen point.
            if (hit > HTCLIENT)
                PostInputMessage(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                                 MAKELPARAM(screen.x, screen.y), screen);
            return;
        }
    }
    POINT origin = ClientOriginOnScreen(target);
    POINT client{screen.x - origin.x, screen.y - origin.y};
    bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    if (press) {
        uint64_t now = Backend().now();
        // The metrics give the full width and height of the area, so half is allowed on either
        // side: a metric of 4 accepts a second press up to 2 pixels away.
        int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // Only classes with CS_DBLCLKS get double clicks, and the second press must come from the
        // same button on the same window. The time limit is inclusive: 500 ms still counts, 501
        // does not.
        bool dbl = (target->cls->wc.style & CS_DBLCLKS) && g_lastPress.hwnd == target && g_lastPress.message == message &&
                   now - g_lastPress.time <= GetDoubleClickTime() && std::abs(screen.x - g_lastPress.pt.x) <= dx &&
                   std::abs(screen.y - g_lastPress.pt.y) <= dy;
        if (dbl) {
            message += 2; // WM_xBUTTONDOWN + 2 = WM_xBUTTONDBLCLK
            // Forgetting the press keeps a third one from pairing with the second: presses at 0,
            // 200 and 400 ms give down, double click, down.
            g_lastPress = LastPress{};
        } else {
            g_lastPress = LastPress{target, message, now, screen};
        }
    }
    PostInputMessage(target, message, keys, MAKELPARAM(client.x, client.y), screen);
}

POINT LeftButtonDownPoint() { return g_leftDownAt; }

void DeliverKey(UINT vk, bool down)
{
    // Recorded even when no window takes the key, so GetKeyState stays right without a focus.
    SetKey(vk, down);
    HWND target = g_focus ? g_focus : g_active;
    if (!target)
        return;
    // The low word is the repeat count of 1. A release also sets bit 30 (the key was down before)
    // and bit 31 (it is being released).
    LPARAM flags = down ? 1 : static_cast<LPARAM>(0xC0000001u);
    PostInputMessage(target, down ? WM_KEYDOWN : WM_KEYUP, vk, flags, g_cursorPos);
}

void DeliverChar(UINT ch)
{
    HWND target = g_focus ? g_focus : g_active;
    if (target)
        PostInputMessage(target, WM_CHAR, ch, 1, g_cursorPos);
}

} // namespace vt::win32::detail

using namespace vt::win32::detail;

// Returns the previous focus. Null can mean that there was none or that the handle was bad; only
// the bad handle sets the last error.
HWND SetFocus(HWND hwnd)
{
    if (hwnd && !IsLive(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old = g_focus;
    if (old == hwnd)
        return old;
    // Sent while g_focus still holds the old window, so GetFocus inside the handler returns that
    // window.
    if (old && IsLive(old))
        Deliver(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed the window that was to receive the focus.
    if (hwnd && !IsLive(hwnd))
        return old;
    g_focus = hwnd;
    if (hwnd)
        Deliver(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsLive(old) ? old : nullptr), 0);
    return old;
}

HWND GetFocus() { return IsLive(g_focus) ? g_focus : nullptr; }

HWND SetCapture(HWND hwnd)
{
    if (!IsLive(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old = g_capture;
    if (old == hwnd)
        return old;
    // Unlike SetFocus, this changes the global first, so the window losing capture already sees
    // the new one from GetCapture.
    g_capture = hwnd;
    if (old && IsLive(old))
        Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    // Called after the message on each path that takes capture away, so a window move that relied
    // on it learns of the loss.
    WindowMoveLostCapture(old);
    return old;
}

HWND GetCapture() { return IsLive(g_capture) ? g_capture : nullptr; }

BOOL ReleaseCapture()
{
    HWND old = g_capture;
    g_capture = nullptr;
    if (old && IsLive(old))
        Deliver(old, WM_CAPTURECHANGED, 0, 0);
    WindowMoveLostCapture(old);
    return TRUE;
}

HWND SetActiveWindow(HWND hwnd)
{
    if (hwnd && !IsLive(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Activation belongs to top-level windows: a child handle activates the window it sits in, and
    // null leaves none active.
    HWND top = hwnd ? TopLevelOf(hwnd) : nullptr;
    HWND old = IsLive(g_active) ? g_active : nullptr;
    if (old == top)
        return old;
    g_active = top;
    if (old)
        Deliver(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
    // Checked again because the WA_INACTIVE handler may have destroyed the window being activated.
    if (top && IsLive(top))
        Deliver(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    return old;
}

HWND GetActiveWindow() { return IsLive(g_active) ? g_active : nullptr; }
BOOL SetForegroundWindow(HWND hwnd)
{
    SetActiveWindow(hwnd);
    return IsLive(hwnd) ? TRUE : FALSE;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }

SHORT GetKeyState(int vk)
{
    uint8_t k = g_keys[static_cast<unsigned>(vk) & 0xFF];
    // Bit 15 makes the result negative while the key is down, and bit 0 is the toggle. A stored
    // 0x81 becomes 0x8001.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reads the same table as GetKeyState but drops the toggle bit.
SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>(GetKeyState(vk) & 0x8000); }

// Only integer ids are resolved; a string name always ends in ERROR_RESOURCE_NAME_NOT_FOUND. The
// handles point at static storage or the process-wide map, so callers must not delete them.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    if (!instance && IS_INTRESOURCE(name)) {
        int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& s : g_shapes)
            if (s.shape == id)
                return &s;
    }
    if (instance && IS_INTRESOURCE(name)) {
        // A module's own cursor: one handle per module and id, kept for the process (the shape
        // is the resource id; the image itself is not drawn by the displays).
        const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        std::string path;
        if (vt::win32::FindResourceCursor(instance, id, path)) {
            static std::mutex lock;
            static std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<HCURSOR__>> loaded;
            std::lock_guard<std::mutex> guard(lock);
            // Keyed by module and id, so loading the same cursor twice gives equal handles. The
            // objects live on the heap and do not move as the map grows.
            auto& slot = loaded[{instance, id}];
            if (!slot) slot = std::make_unique<HCURSOR__>(static_cast<int>(id));
            return slot.get();
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

namespace {
HCURSOR g_cursor = nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // The backend is told only about a real change, so setting the same cursor on every mouse move
    // costs nothing there.
    if (old != cursor)
        Backend().cursorChanged(cursor);
    return old;
}

HCURSOR GetCursor() { return g_cursor; }

namespace vt::win32::detail {
// The standard shape id of a cursor or icon handle (32512 for the arrow ...), 0 for none or
// an icon made from an image.
int CursorShapeId(HCURSOR c) { return c ? c->shape : 0; }
// Whether a handle is one of the standard cursors (compared, never read).
bool IsStandardCursor(HCURSOR c)
{
    for (const auto& s : g_shapes)
        if (c == &s)
            return true;
    return false;
}
} // namespace vt::win32::detail

BOOL GetCursorPos(POINT* point)
{
    *point = g_cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Only the stored position changes; no mouse message is posted.
    g_cursorPos = POINT{x, y};
    return TRUE;
}

int ShowCursor(BOOL show) { return show ? ++g_cursorCount : --g_cursorCount; }

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height)
{
    if (!IsLive(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Replaces any earlier caret, whoever owned it, and returns to the hidden state. The bitmap is
    // ignored, and a zero width or height becomes 1 or 16.
    g_caret = Caret{};
    g_caret.owner = hwnd;
    g_caret.size = SIZE{width ? width : 1, height ? height : 16};
    return TRUE;
}

BOOL DestroyCaret()
{
    bool had = g_caret.owner != nullptr;
    g_caret = Caret{};
    return had ? TRUE : FALSE;
}

BOOL ShowCaret(HWND hwnd)
{
    // A null hwnd stands for the owner. Hides add up: after CreateCaret and one HideCaret the
    // count is 2, so two ShowCaret calls are needed. At 0 a further call answers FALSE and changes
    // nothing.
    if (!g_caret.owner || (hwnd && hwnd != g_caret.owner) || g_caret.hidden == 0)
        return FALSE;
    --g_caret.hidden;
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    if (!g_caret.owner || (hwnd && hwnd != g_caret.owner))
        return FALSE;
    ++g_caret.hidden;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    if (!g_caret.owner)
        return FALSE;
    g_caret.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    *point = g_caret.pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }
UINT GetDoubleClickTime() { return 500; }
namespace {
std::atomic<int> g_beeps{0};
}
// No sound is made; tests read how many beeps were asked for.
void MessageBeep(UINT) { ++g_beeps; }

namespace vt::win32 {

CaretState GetCaretState()
{
    CaretState s;
    // If the owner is no longer live, the default state is returned instead of the stale position.
    if (IsLive(g_caret.owner)) {
        s.owner = g_caret.owner;
        s.pos = g_caret.pos;
        s.size = g_caret.size;
        s.shown = g_caret.hidden == 0;
    }
    return s;
}

bool DisplayIsHeadless() { return Backend().headless(); }

void UseWallClockWhenHeadless() { UseWallClock(); }

bool SaveWindowPng(HWND hwnd, const std::string& path)
{
    if (!IsLive(hwnd))
        return false;
    HWND top = TopLevelOf(hwnd);
    POINT o = ClientOriginInTopLevel(hwnd);
    RECT c = ClientRectOf(hwnd);
    // A child's pixels are part of its top-level window's surface, so its client area is cut out
    // of that at its offset.
    RECT r{o.x, o.y, o.x + c.right, o.y + c.bottom};
    return top->surface->savePng(path, &r);
}

COLORREF GetWindowPixel(HWND hwnd, int x, int y)
{
    if (!IsLive(hwnd))
        return CLR_INVALID;
    RECT c = ClientRectOf(hwnd);
    if (x < 0 || y < 0 || x >= c.right || y >= c.bottom)
        return CLR_INVALID;
    HWND top = TopLevelOf(hwnd);
    POINT o = ClientOriginInTopLevel(hwnd);
    Surface& s = *top->surface;
    int sx = o.x + x, sy = o.y + y;
    // The surface can be smaller than the client area suggests, so its own bounds are checked as
    // well.
    if (sx >= s.width() || sy >= s.height())
        return CLR_INVALID;
    s.flush();
    return ColorFromPixel(s.pixel(sx, sy) & 0xFFFFFFu);
}

namespace test {

void MouseInput(HWND hwnd, UINT message, int x, int y, UINT extraKeys)
{
    POINT p{x, y};
    // The input is dropped if the point cannot be converted.
    if (!ClientToScreen(hwnd, &p))
        return;
    DeliverMouse(message, p, extraKeys, 0);
}

void WheelInput(HWND hwnd, int delta, int x, int y)
{
    POINT p{x, y};
    if (!ClientToScreen(hwnd, &p))
        return;
    DeliverMouse(WM_MOUSEWHEEL, p, 0, delta);
}

void KeyInput(UINT vk, bool down) { DeliverKey(vk, down); }
void CharInput(UINT ch) { DeliverChar(ch); }
void AdvanceClock(uint64_t ms) { AdvanceTestClock(ms); }
int BeepCount() { return g_beeps.load(); }

int PumpMessages()
{
    int n = 0;
    MSG msg;
    // The bound stops a window that invalidates itself on every paint from looping forever.
    while (n < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posts the quit again so that an outer message loop sees it too. The quit itself is
            // not counted in the result.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++n;
    }
    return n;
}

} // namespace test

} // namespace vt::win32
