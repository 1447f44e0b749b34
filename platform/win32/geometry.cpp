// geometry.cpp: window rectangles and coordinates, showing and hiding, placement, z-order,
// hit testing, invalid regions and the paint cycle.
#include "platform/win32/backend.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/surface.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window_impl.h"

#include <algorithm>

namespace vt::win32::detail {

namespace {

// Window geometry rests on each window's `rect`, which is in screen coordinates for a top-level
// window and in the parent's client coordinates for a child. Client areas, origins and visible
// regions are derived from it by walking up the parents, and sibling lists run from front to back.
// Moving, showing or invalidating a window adds to its update region; FindWindowToPaint looks for
// such windows, and BeginPaint takes the region over as the clip of the paint DC. Delivered
// messages can destroy the window, so code that goes on using it has to ask IsLive again.
bool Check(HWND hwnd)
{
    if (IsLive(hwnd))
        return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

RECT Offset(RECT r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// Right and bottom edges lie outside: a rectangle from 0 to 10 holds 9 but not 10. Adjacent
// windows thus never share a point, and an empty rectangle holds none.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Invalidates `r` (client coordinates; null: all) of w and, unless w clips its children or
// `allChildren` says otherwise, of the children it overlaps.
void InvalidateTree(HWND w, const RECT* r, bool erase, bool allChildren)
{
    // A hidden window collects no update area; ShowWindowInternal invalidates all of it when it is
    // shown.
    if (!IsVisibleChain(w))
        return;
    RECT client = ClientRectOf(w);
    RECT area = r ? RectIntersect(*r, client) : client;
    if (RectEmpty(area))
        return;
    w->update.add(area);
    // Only ever set here, so an erase requested earlier survives a later invalidation without one.
    if (erase)
        w->erase = true;
    if ((w->style & WS_CLIPCHILDREN) && !allChildren)
        return;
    for (HWND c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        // c->rect and `area` are both in w's client coordinates, so they can be intersected
        // directly.
        RECT in = RectIntersect(area, c->rect);
        if (RectEmpty(in))
            continue;
        RECT ins = NonClientInsets(c);
        // Moves the overlap into the child's own client coordinates: with the child at 20 and an
        // inset of 2, parent x 30 becomes 8. Parts that lie on the child's frame fall outside its
        // client area and are cut by the recursive call.
        RECT local = Offset(in, -(c->rect.left + ins.left), -(c->rect.top + ins.top));
        InvalidateTree(c, &local, erase, allChildren);
    }
}

// A rectangle removes only that part and leaves a pending internal paint alone; null clears both.
// With `allChildren`, descendants are cleared whole even when `r` is given.
void ValidateTree(HWND w, const RECT* r, bool allChildren)
{
    if (r)
        w->update.subtract(*r);
    else
        w->update.clear();
    if (!r)
        w->internalPaint = false;
    if (allChildren)
        for (HWND c : w->children)
            ValidateTree(c, nullptr, true);
}

// Repaints what a window covered in its parent (or nothing for a top-level window).
void ExposeUnder(HWND w, const RECT& windowRect)
{
    if (w->parent)
        InvalidateTree(w->parent, &windowRect, true, false);
}

// Finds the deepest visible, enabled window under a point that the caller already knows to be
// inside w. The frontmost match wins. A point on w's frame, or over no such child, belongs to w
// itself, so a disabled child lets the point through to what lies behind it.
HWND ChildAt(HWND w, POINT screen)
{
    POINT origin = ClientOriginOnScreen(w);
    POINT local{screen.x - origin.x, screen.y - origin.y};
    if (!Contains(ClientRectOf(w), local))
        return w;
    for (HWND c : w->children) {
        if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED))
            continue;
        if (Contains(c->rect, local))
            return ChildAt(c, screen);
    }
    return w;
}

void MoveInZOrder(HWND w, HWND insertAfter)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto& list = w->parent ? w->parent->children : TopLevels();
    // w is taken out first, so the position is found in a list without it. If `insertAfter` is w
    // itself or is not in the list, w goes to the front.
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    auto pos = list.begin();
    if (insertAfter == HWND_BOTTOM) {
        pos = list.end();
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // An ordinary top-level window stops behind the leading topmost ones: moving B to the top
        // of T1, T2, A, B gives T1, T2, B, A. This reads WS_EX_TOPMOST, which SetWindowPos updates
        // before the call.
        if (!w->parent && !(w->exStyle & WS_EX_TOPMOST))
            while (pos != list.end() && ((*pos)->exStyle & WS_EX_TOPMOST))
                ++pos;
    } else {
        auto it = std::find(list.begin(), list.end(), insertAfter);
        pos = it == list.end() ? list.begin() : it + 1;
    }
    list.insert(pos, w);
}

} // namespace

// The result holds four thicknesses, not a rectangle. The frame styles exclude each other,
// thickest first, while the edge styles add to them: WS_THICKFRAME with WS_EX_CLIENTEDGE gives 6
// on each side, plus the caption height at the top.
RECT NonClientInsets(const HWND__* w)
{
    int b = 0;
    if (w->style & WS_THICKFRAME)
        b = 4;
    else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME))
        b = 3;
    else if (w->style & WS_BORDER)
        b = 1;
    if (w->exStyle & WS_EX_CLIENTEDGE)
        b += 2;
    if (w->exStyle & WS_EX_STATICEDGE)
        b += 1;
    // WS_CAPTION is made of the WS_BORDER and WS_DLGFRAME bits, so the whole mask must match; a
    // plain border has no caption.
    int caption = (w->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    return RECT{b, b + caption, b, b};
}

// Always starts at (0, 0). A minimized window has an empty client area although its `rect` keeps
// the old size, and a window smaller than its frame is held at zero instead of going negative.
RECT ClientRectOf(const HWND__* w)
{
    if (w->style & WS_MINIMIZE)
        return RECT{};
    RECT ins = NonClientInsets(w);
    LONG cx = std::max<LONG>(w->rect.right - w->rect.left - ins.left - ins.right, 0);
    LONG cy = std::max<LONG>(w->rect.bottom - w->rect.top - ins.top - ins.bottom, 0);
    return RECT{0, 0, cx, cy};
}

// Adds up position and inset at each level. A top-level window at x 100 with inset 4 and a child
// at 10 with inset 2 give 104 + 12 = 116.
POINT ClientOriginOnScreen(const HWND__* w)
{
    RECT ins = NonClientInsets(w);
    POINT p{w->rect.left + ins.left, w->rect.top + ins.top};
    if (w->parent) {
        POINT o = ClientOriginOnScreen(w->parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

HWND TopLevelOf(HWND w)
{
    while (w->parent)
        w = w->parent;
    return w;
}

// Like ClientOriginOnScreen, but measured from the top-level window's own corner, because its
// surface covers the frame too. The top-level position is left out: insets 4 and 2 with a child at
// 10 give 16.
POINT ClientOriginInTopLevel(const HWND__* w)
{
    RECT ins = NonClientInsets(w);
    if (!w->parent)
        return POINT{ins.left, ins.top};
    POINT o = ClientOriginInTopLevel(w->parent);
    return POINT{o.x + w->rect.left + ins.left, o.y + w->rect.top + ins.top};
}

bool IsVisibleChain(const HWND__* w)
{
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

// Starts with the client area in surface coordinates, cuts it to every ancestor's client area,
// then takes away the visible children and the siblings in front, where w's clip styles ask for
// it.
Region VisibleRegionInSurface(const HWND__* w, bool clipChildren)
{
    POINT o = ClientOriginInTopLevel(w);
    Region r(Offset(ClientRectOf(w), o.x, o.y));
    for (const HWND__* p = w->parent; p; p = p->parent) {
        POINT po = ClientOriginInTopLevel(p);
        r.intersect(Offset(ClientRectOf(p), po.x, po.y));
    }
    if (clipChildren && (w->style & WS_CLIPCHILDREN))
        for (HWND c : w->children)
            if (c->style & WS_VISIBLE)
                r.subtract(Offset(c->rect, o.x, o.y));
    if (w->parent && (w->style & WS_CLIPSIBLINGS)) {
        POINT po = ClientOriginInTopLevel(w->parent);
        for (HWND s : w->parent->children) {
            // The list runs from front to back, so the siblings after w lie behind it and hide
            // nothing.
            if (s == w)
                break;
            if (s->style & WS_VISIBLE)
                r.subtract(Offset(s->rect, po.x, po.y));
        }
    }
    return r;
}

// Searches front to back, a parent before its children, so that a parent's painting comes before
// that of the children on top of it. A hidden window ends the search of its whole subtree.
// `internalPaint` makes a window count even with an empty update region.
HWND FindWindowToPaint(ThreadQueue& q)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    struct Walk {
        static HWND find(HWND w)
        {
            if (!(w->style & WS_VISIBLE))
                return nullptr;
            if (!w->update.empty() || w->internalPaint)
                return w;
            for (HWND c : w->children)
                if (HWND f = find(c))
                    return f;
            return nullptr;
        }
    };
    for (HWND t : TopLevels())
        if (t->queue.get() == &q)
            if (HWND f = Walk::find(t))
                return f;
    return nullptr;
}

void SurfaceChanged(HWND top)
{
    if (IsLive(top) && !top->parent && (top->style & WS_VISIBLE))
        Backend().pixelsChanged(top);
}

void ShowWindowInternal(HWND w, bool show, bool activate)
{
    bool visible = (w->style & WS_VISIBLE) != 0;
    // Nothing to show or hide, so no message is sent; a visible top-level window can still be
    // activated.
    if (show == visible) {
        if (show && activate && !w->parent)
            SetActiveWindow(w);
        return;
    }
    // Sent before the style changes, so the handler still sees the old visibility.
    Deliver(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!IsLive(w))
        return;
    if (show) {
        // The bit must be set before InvalidateTree, which ignores hidden windows.
        w->style |= WS_VISIBLE;
        if (!w->parent)
            Backend().shown(w);
        InvalidateTree(w, nullptr, true, true);
        if (activate && !w->parent)
            SetActiveWindow(w);
    } else {
        // Cleared first, so that exposing the parent's area skips this window.
        w->style &= ~WS_VISIBLE;
        if (!w->parent)
            Backend().hidden(w);
        ExposeUnder(w, w->rect);
    }
}

} // namespace vt::win32::detail

using namespace vt::win32::detail;
using vt::win32::Region;

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!Check(hwnd))
        return FALSE;
    RECT r = hwnd->rect;
    if (hwnd->parent) {
        POINT o = ClientOriginOnScreen(hwnd->parent);
        r = Offset(r, o.x, o.y);
    }
    *rect = r;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!Check(hwnd))
        return FALSE;
    *rect = ClientRectOf(hwnd);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!Check(hwnd))
        return FALSE;
    POINT o = ClientOriginOnScreen(hwnd);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    if (!Check(hwnd))
        return FALSE;
    POINT o = ClientOriginOnScreen(hwnd);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null window stands for the screen. With origins (100, 50) and (30, 20), each point moves by
// (70, 30), and the same offset is packed into the result. A result of 0 can mean failure or
// simply no offset.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    if ((from && !Check(from)) || (to && !Check(to)))
        return 0;
    POINT a = from ? ClientOriginOnScreen(from) : POINT{};
    POINT b = to ? ClientOriginOnScreen(to) : POINT{};
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// A temporary window carrying only the styles lets NonClientInsets do the work. With a border of 4
// and a caption of 19, a client area of 200 x 100 at the origin becomes (-4, -23, 204, 104).
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle)
{
    HWND__ probe;
    probe.style = style;
    probe.exStyle = exStyle;
    RECT ins = NonClientInsets(&probe);
    rect->left -= ins.left;
    rect->top -= ins.top;
    rect->right += ins.right;
    rect->bottom += ins.bottom;
    return TRUE;
}

// Works in a fixed order: z-order, rectangle and surface, invalidation, backend, WM_MOVE and
// WM_SIZE, and last showing or hiding, so that a window being shown appears in its new place.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!Check(hwnd))
        return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        // The topmost bit has to be right before MoveInZOrder, which reads it to find the place.
        if (insertAfter == HWND_TOPMOST && !hwnd->parent)
            hwnd->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST && !hwnd->parent)
            hwnd->exStyle &= ~WS_EX_TOPMOST;
        MoveInZOrder(hwnd, insertAfter);
        if (hwnd->parent && (hwnd->style & WS_VISIBLE))
            InvalidateTree(hwnd, nullptr, true, true);
    }
    RECT old = hwnd->rect;
    RECT next = old;
    if (!(flags & SWP_NOMOVE)) {
        next.right = x + (old.right - old.left);
        next.bottom = y + (old.bottom - old.top);
        next.left = x;
        next.top = y;
    }
    // Follows the move, so the new size is counted from the new corner; negative sizes become 0.
    if (!(flags & SWP_NOSIZE)) {
        next.right = next.left + std::max(cx, 0);
        next.bottom = next.top + std::max(cy, 0);
    }
    bool moved = next.left != old.left || next.top != old.top;
    bool sized = (next.right - next.left) != (old.right - old.left) || (next.bottom - next.top) != (old.bottom - old.top);
    if (moved || sized) {
        hwnd->rect = next;
        // normalRect follows the window only in its normal state. ShowWindow relies on this by
        // setting WS_MAXIMIZE before it calls here.
        if (!(hwnd->style & (WS_MAXIMIZE | WS_MINIMIZE)))
            hwnd->normalRect = next;
        if (!hwnd->parent && sized)
            hwnd->surface->resize(next.right - next.left, next.bottom - next.top, PixelFromColor(GetSysColor(COLOR_WINDOW)));
        if (!(flags & SWP_NOREDRAW) && (hwnd->style & WS_VISIBLE)) {
            // A child shares its top-level window's surface, so both the area it left and its new
            // place need painting. A top-level window has its own surface and needs new pixels
            // only when its size changes.
            if (hwnd->parent) {
                ExposeUnder(hwnd, old);
                InvalidateTree(hwnd, nullptr, true, true);
            } else if (sized) {
                InvalidateTree(hwnd, nullptr, true, true);
            }
        }
        if (!hwnd->parent)
            Backend().moved(hwnd);
        if (moved) {
            RECT ins = NonClientInsets(hwnd);
            // WM_MOVE carries the corner of the client area, not that of the window.
            Deliver(hwnd, WM_MOVE, 0, MAKELPARAM(next.left + ins.left, next.top + ins.top));
        }
        if (sized && IsLive(hwnd)) {
            RECT c = ClientRectOf(hwnd);
            WPARAM kind = (hwnd->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (hwnd->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
            Deliver(hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
        }
    }
    if (!IsLive(hwnd))
        return TRUE;
    if (flags & SWP_SHOWWINDOW)
        ShowWindowInternal(hwnd, true, !(flags & SWP_NOACTIVATE) && !hwnd->parent);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindowInternal(hwnd, false, false);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns the window's own visible bit from before the call, without regard to its ancestors.
BOOL ShowWindow(HWND hwnd, int command)
{
    if (!Check(hwnd))
        return FALSE;
    BOOL was = (hwnd->style & WS_VISIBLE) ? TRUE : FALSE;
    bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE;
    switch (command) {
    case SW_HIDE:
        ShowWindowInternal(hwnd, false, false);
        return was;
    case SW_MAXIMIZE: {
        if (!hwnd->parent && !(hwnd->style & WS_MAXIMIZE)) {
            RECT work;
            SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
            RECT normal = hwnd->normalRect;
            // The style changes before SetWindowPos, so WM_SIZE reports SIZE_MAXIMIZED and the
            // work area is not recorded as the normal rectangle.
            hwnd->style = (hwnd->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            SetWindowPos(hwnd, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            hwnd->normalRect = normal;
        }
        break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // Minimizing leaves `rect` alone and does not go through SetWindowPos, so WM_SIZE is sent
        // from here.
        if (!(hwnd->style & WS_MINIMIZE)) {
            hwnd->style = (hwnd->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            Deliver(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        activate = false;
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
        if (hwnd->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
            bool wasMinimized = (hwnd->style & WS_MINIMIZE) != 0;
            // Cleared first, so that SetWindowPos reports SIZE_RESTORED with a real client size.
            hwnd->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
            RECT n = hwnd->normalRect;
            RECT before = hwnd->rect;
            SetWindowPos(hwnd, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
            // Minimizing kept `rect`, so a window of 640 x 480 comes back at the same size and
            // SetWindowPos sends no WM_SIZE; the block below sends it and repaints. After
            // maximizing and then minimizing, the sizes usually differ and SetWindowPos has
            // already done both.
            bool sameSize = (before.right - before.left) == (n.right - n.left) && (before.bottom - before.top) == (n.bottom - n.top);
            if (wasMinimized && sameSize && IsLive(hwnd)) {
                RECT c = ClientRectOf(hwnd);
                Deliver(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
                InvalidateTree(hwnd, nullptr, true, true);
            }
        }
        break;
    default:
        break;
    }
    if (IsLive(hwnd))
        ShowWindowInternal(hwnd, true, activate && !hwnd->parent);
    return was;
}

BOOL IsWindowVisible(HWND hwnd) { return IsLive(hwnd) && IsVisibleChain(hwnd) ? TRUE : FALSE; }
BOOL IsIconic(HWND hwnd) { return IsLive(hwnd) && (hwnd->style & WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hwnd) { return IsLive(hwnd) && (hwnd->style & WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (!Check(hwnd))
        return FALSE;
    BOOL wasDisabled = (hwnd->style & WS_DISABLED) ? TRUE : FALSE;
    // Equal values mean a real change: TRUE for a disabled window, FALSE for an enabled one.
    // Otherwise no message is sent.
    if (enable == wasDisabled) {
        if (enable)
            hwnd->style &= ~WS_DISABLED;
        else
            hwnd->style |= WS_DISABLED;
        // A disabled window must not keep the keyboard focus, whether it holds it itself or
        // through a descendant. The focus goes before WM_ENABLE is sent.
        if (!enable && (GetFocus() == hwnd || IsChild(hwnd, GetFocus())))
            SetFocus(nullptr);
        Deliver(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) { return IsLive(hwnd) && !(hwnd->style & WS_DISABLED) ? TRUE : FALSE; }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    if (!Check(hwnd))
        return FALSE;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    placement->showCmd = (hwnd->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                         : (hwnd->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                        : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // While maximized or minimized, `rect` is not the normal position, so the remembered one is
    // reported.
    placement->rcNormalPosition = (hwnd->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? hwnd->normalRect : hwnd->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (!Check(hwnd))
        return FALSE;
    const RECT& n = placement->rcNormalPosition;
    // Stored first because SW_RESTORE takes its target position from normalRect.
    hwnd->normalRect = n;
    switch (placement->showCmd) {
    case SW_HIDE:
        ShowWindow(hwnd, SW_HIDE);
        if (!(hwnd->style & (WS_MAXIMIZE | WS_MINIMIZE)))
            SetWindowPos(hwnd, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case SW_SHOWMAXIMIZED:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        ShowWindow(hwnd, static_cast<int>(placement->showCmd));
        hwnd->normalRect = n;
        break;
    default:
        if (hwnd->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
            ShowWindow(hwnd, SW_RESTORE);
        } else {
            // Placed before it is shown, so that it does not appear at the old position first.
            SetWindowPos(hwnd, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWindow(hwnd, static_cast<int>(placement->showCmd));
        }
        break;
    }
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND WindowFromPoint(POINT screen)
{
    std::vector<HWND> tops;
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        // The list is copied, so the lock is not held during the search.
        tops = TopLevels();
    }
    for (HWND t : tops) {
        if (!(t->style & WS_VISIBLE) || !Contains(t->rect, screen))
            continue;
        // A disabled top-level window hides what is behind it: the answer is null, and the search
        // does not go on.
        if (t->style & WS_DISABLED)
            return nullptr;
        return ChildAt(t, screen);
    }
    return nullptr;
}

// Looks only at direct children and, unlike ChildAt, also returns disabled ones. `p` is in the
// parent's client coordinates; outside them the result is null, and over no child it is the
// parent.
HWND ChildWindowFromPoint(HWND parent, POINT p)
{
    if (!Check(parent))
        return nullptr;
    if (!Contains(ClientRectOf(parent), p))
        return nullptr;
    for (HWND c : parent->children)
        if ((c->style & WS_VISIBLE) && Contains(c->rect, p))
            return c;
    return parent;
}

// Null stands for the screen, as it does in MapWindowPoints.
HWND GetDesktopWindow() { return nullptr; }

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    // Without a window, the visible top-level windows of the calling thread are invalidated whole
    // with their children, and `rect` is ignored.
    if (!hwnd) {
        std::vector<HWND> tops;
        {
            std::lock_guard<std::recursive_mutex> lock(Lock());
            tops = TopLevels();
        }
        for (HWND t : tops)
            if (t->queue == CurrentQueue())
                InvalidateTree(t, nullptr, erase, true);
        return TRUE;
    }
    if (!Check(hwnd))
        return FALSE;
    InvalidateTree(hwnd, rect, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    if (!Check(hwnd))
        return FALSE;
    ValidateTree(hwnd, rect, false);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    if (!Check(hwnd))
        return FALSE;
    if (rect)
        *rect = hwnd->update.bounds();
    if (erase && hwnd->erase && !hwnd->update.empty()) {
        HDC dc = GetDC(hwnd);
        // A handler that returns 0 has not erased, so the request stays pending for BeginPaint.
        hwnd->erase = !Deliver(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(hwnd, dc);
    }
    return hwnd->update.empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!Check(hwnd))
        return FALSE;
    if (IsVisibleChain(hwnd) && (!hwnd->update.empty() || hwnd->internalPaint)) {
        // Delivered directly instead of waiting for FindWindowToPaint to come upon the window.
        Deliver(hwnd, WM_PAINT, 0, 0);
        if (IsLive(hwnd)) {
            // A handler that never calls BeginPaint would leave the region in place, and the
            // window would be found for painting again and again.
            hwnd->update.clear();
            hwnd->internalPaint = false;
        }
    }
    return TRUE;
}

namespace {

void UpdateTree(HWND w)
{
    UpdateWindow(w);
    if (!IsLive(w))
        return;
    // Paint handlers may create or destroy children, so a copy of the list is walked and each
    // entry is checked before use.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        if (IsLive(c))
            UpdateTree(c);
}

} // namespace

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    if (!Check(hwnd))
        return FALSE;
    bool all = (flags & RDW_ALLCHILDREN) != 0;
    if (flags & RDW_INVALIDATE) {
        if (region)
            InvalidateRgn(hwnd, region, (flags & RDW_ERASE) != 0);
        else
            InvalidateTree(hwnd, rect, (flags & RDW_ERASE) != 0, all);
        // The region is not translated for the children; each visible one is invalidated whole.
        if (all && region) {
            for (HWND c : hwnd->children)
                InvalidateTree(c, nullptr, (flags & RDW_ERASE) != 0, true);
        }
    }
    if (flags & RDW_INTERNALPAINT)
        hwnd->internalPaint = true;
    // Comes after invalidation, so with both flags validation wins where they overlap. Immediate
    // painting comes last and sees the result of both.
    if (flags & RDW_VALIDATE)
        ValidateTree(hwnd, rect, all);
    if (flags & RDW_UPDATENOW) {
        if (all)
            UpdateTree(hwnd);
        else
            UpdateWindow(hwnd);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!Check(hwnd))
        return nullptr;
    HideCaret(hwnd);
    Region update = hwnd->update;
    bool erase = hwnd->erase;
    // Taken over and cleared before anything is drawn, so what is invalidated during painting is
    // kept for the next paint.
    hwnd->update.clear();
    hwnd->erase = false;
    hwnd->internalPaint = false;
    POINT o = ClientOriginInTopLevel(hwnd);
    Region clip = update;
    // The DC clips in surface coordinates while rcPaint stays in client coordinates. With the
    // client origin at (4, 23), an update at (10, 10) is clipped at (14, 33).
    clip.offset(o.x, o.y);
    HDC dc = CreateWindowDc(hwnd, &clip);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = update.bounds();
    // Sent once the DC exists, since the handler draws through it. fErase is TRUE when the handler
    // returned 0, leaving the background to the caller.
    if (erase)
        paint->fErase = Deliver(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

// Pairs with BeginPaint: it releases that call's DC and undoes its HideCaret. The update region
// needs no work here, as BeginPaint has already emptied it.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!Check(hwnd))
        return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    ShowCaret(hwnd);
    return TRUE;
}
