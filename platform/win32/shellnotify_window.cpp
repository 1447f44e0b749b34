// shellnotify_window.cpp: on a real display the notification area's icons are small top-most
// windows along the bottom right of the screen, each showing its icon's image (clicks on them
// reach the icon's owner as its callback message), and a notice is a top-most pop-up at its
// anchor that closes itself after its life time or when clicked.
#include "platform/win32/shellnotify.h"

#include <map>
#include <mutex>

#include "platform/win32/display.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icon.h"
#include "platform/win32/message.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

namespace vt::win32 {
namespace {

// Draws the notification area on a real display, with one window class for icons and one for
// notices. The icon list's code calls ShowIconOnDisplay for each entry at every layout; it
// creates, moves or hides the window and records owner, id and image in a map keyed by window.
// IconProc reads that map to paint and to pass clicks back through ClickNotifyIcon. A notice
// window instead owns a heap copy of its notice, reached through its extra bytes and freed when
// the window goes. On a headless display the two show functions return before touching any window.
const char kIconClass[] = "VtNotifyIconWindow";
const char kNoticeClass[] = "VtNoticeWindow";

// A copy of what IconProc needs from the list entry, so painting does not have to take the list's
// lock; ShowIconOnDisplay refreshes it at each layout.
struct IconWindow {
    HWND owner;
    UINT id;
    HICON icon;
};
std::map<HWND, IconWindow>& IconWindows()
{
    static auto* m = new std::map<HWND, IconWindow>;
    return *m;
}

// Owned by its window: allocated in ShowNoticeOnDisplay, deleted in NoticeProc on WM_NCDESTROY.
struct NoticeWindow {
    Notice notice;
};

// A filled octagon in the rectangle (the current brush and pen).
void Disc(HDC dc, int l, int t, int r, int b)
{
    // Each corner is cut by a third of the side. For the square 6..22 the cut is 16 / 3 = 5, so
    // the top edge runs from x = 11 to 17 and the right edge from y = 11 to 17.
    const int cx = (r - l) / 3, cy = (b - t) / 3;
    POINT p[8] = {{l + cx, t}, {r - cx, t}, {r, t + cy}, {r, b - cy}, {r - cx, b}, {l + cx, b}, {l, b - cy}, {l, t + cy}};
    Polygon(dc, p, 8);
}

LRESULT CALLBACK IconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        // The icon's image in the small icon size, centred; a plain disc for an icon without
        // one, so that there is still something to click.
        auto it = IconWindows().find(hwnd);
        const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
        const int x = (rc.right - cx) / 2, y = (rc.bottom - cy) / 2;
        // DrawIconEx is reached only with an entry and an image; its failure also leads to the
        // disc.
        if (it == IconWindows().end() || !it->second.icon ||
            !DrawIconEx(dc, x, y, it->second.icon, cx, cy, 0, nullptr, DI_NORMAL)) {
            HBRUSH blue = CreateSolidBrush(RGB(40, 90, 255));
            HGDIOBJ old = SelectObject(dc, blue);
            Disc(dc, x, y, x + cx, y + cy);
            // The old brush goes back first, because a GDI object must not be deleted while it is
            // selected into a device context.
            SelectObject(dc, old);
            DeleteObject(blue);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        // The mouse message is passed on unchanged and becomes the lParam of the owner's callback
        // message. A window without a map entry swallows the click.
        auto it = IconWindows().find(hwnd);
        if (it != IconWindows().end())
            ClickNotifyIcon(it->second.owner, it->second.id, message);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK NoticeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until ShowNoticeOnDisplay has stored the pointer, so messages sent during creation must
    // cope without it.
    auto* state = reinterpret_cast<NoticeWindow*>(GetWindowLongPtr(hwnd, 0));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH back = CreateSolidBrush(RGB(255, 255, 225));
        FillRect(dc, &rc, back);
        DeleteObject(back);
        FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        if (state) {
            // Keeps the text background from painting over the yellow disc behind the exclamation
            // mark.
            SetBkMode(dc, TRANSPARENT);
            HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            TextOut(dc, 28, 6, state->notice.title.c_str(), static_cast<int>(state->notice.title.size()));
            RECT body{28, 26, rc.right - 8, rc.bottom - 6};
            DrawText(dc, state->notice.text.c_str(), -1, &body, DT_LEFT | DT_WORDBREAK);
            // The warning sign and the close box.
            HBRUSH yellow = CreateSolidBrush(RGB(255, 200, 0));
            HGDIOBJ old = SelectObject(dc, yellow);
            Disc(dc, 6, 6, 22, 22);
            SelectObject(dc, old);
            DeleteObject(yellow);
            TextOut(dc, 12, 7, "!", 1);
            TextOut(dc, rc.right - 16, 4, "x", 1);
            SelectObject(dc, oldFont);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The life time's end and a left click anywhere in the window, not just on the drawn x, close
    // the notice the same way.
    case WM_TIMER:
    case WM_LBUTTONDOWN: DestroyWindow(hwnd); return 0;
    case WM_NCDESTROY:
        // The pointer is cleared after the delete, so a later message cannot reach the freed
        // notice.
        delete state;
        SetWindowLongPtr(hwnd, 0, 0);
        return DefWindowProc(hwnd, message, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS icon;
        // Without this style the window would get no WM_LBUTTONDBLCLK, and double clicks would not
        // reach the owner as such.
        icon.style = CS_DBLCLKS;
        icon.lpfnWndProc = IconProc;
        icon.lpszClassName = kIconClass;
        RegisterClass(&icon);
        WNDCLASS notice;
        notice.lpfnWndProc = NoticeProc;
        // Room for the NoticeWindow pointer that is kept at offset 0.
        notice.cbWndExtra = sizeof(void*);
        notice.lpszClassName = kNoticeClass;
        RegisterClass(&notice);
    });
}

} // namespace

void ShowIconOnDisplay(NotifyIconState& icon, const RECT* slot)
{
    if (DisplayIsHeadless())
        return;
    RegisterClasses();
    // An icon that is hidden from the start gets no window until a layout first gives it a slot.
    // The handle is stored in the caller's entry, so later layouts reuse the window.
    if (!icon.window && slot) {
        icon.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kIconClass, icon.tip.c_str(), WS_POPUP,
                                     slot->left, slot->top, slot->right - slot->left, slot->bottom - slot->top,
                                     nullptr, nullptr, nullptr, nullptr);
        if (!icon.window)
            return;
    }
    if (!icon.window)
        return;
    IconWindow& w = IconWindows()[icon.window];
    // Must be read before the next line overwrites the record. A new record starts with a null
    // image, so a first real image counts as a change.
    const bool changed = w.icon != icon.icon;
    w = IconWindow{icon.owner, icon.id, icon.icon};
    if (!slot) {
        ShowWindow(icon.window, SW_HIDE);
        return;
    }
    SetWindowPos(icon.window, HWND_TOPMOST, slot->left, slot->top, slot->right - slot->left,
                 slot->bottom - slot->top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (changed)
        InvalidateRect(icon.window, nullptr, TRUE);
}

void RemoveIconFromDisplay(HWND window)
{
    if (!window)
        return;
    // The record goes first, so messages handled during destruction find no owner to notify.
    IconWindows().erase(window);
    if (IsWindow(window))
        DestroyWindow(window);
}

void ShowNoticeOnDisplay(const Notice& notice)
{
    if (DisplayIsHeadless())
        return;
    RegisterClasses();
    const int w = 260, h = 84;
    // Above the anchor, kept on the screen.
    int x = notice.anchor.x - w + 16, y = notice.anchor.y - h - 4;
    // The window's right edge is 16 past the anchor and its bottom 4 above it. An anchor at x =
    // 100 gives 100 - 260 + 16 = -144, which becomes 0.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kNoticeClass, notice.title.c_str(),
                               WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new NoticeWindow{notice}));
    // The window is created visible and may have painted before its state was attached; this asks
    // for a paint with the text.
    InvalidateRect(hwnd, nullptr, TRUE);
    // A life time of 0 means the default of ten seconds.
    SetTimer(hwnd, 1, notice.lifetimeMs ? notice.lifetimeMs : 10000, nullptr);
}

} // namespace vt::win32
