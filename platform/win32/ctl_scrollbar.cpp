// ctl_scrollbar.cpp: the SCROLLBAR: scroll bars and the size grip window class.
#include "platform/win32/ctl_scrollbar.h"

#include "platform/win32/gdi.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdint>

namespace vt::win32 {
namespace {

// Turns mouse and key input into scroll notices for the parent, or, with a size box or size grip
// style, resizes the top-level parent by dragging. A bar does not move its own position on user
// input: the parent gets WM_HSCROLL or WM_VSCROLL and sets the new position with the SBM_
// messages. Press, Track and Release carry a mouse press from start to end under capture, with a
// timer repeating held arrows and page areas. Painting and hit tests both take their geometry from
// LayoutOf, so what is drawn and what is clicked agree. Notices are sent synchronously and the
// parent may destroy the bar in one, so the state must not be touched after Notify without an
// IsWindow check.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400; // a held arrow or page area repeats after this
constexpr UINT kRepeatMs = 50;       // and then this often
// The least thumb length in pixels, and also the shortest track that still gets a thumb.
constexpr int kMinThumb = 8;

// LineUp and PageUp lie towards the start of the bar, which is the left end of a horizontal one.
enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// The state of one window, used for both kinds; the style decides which fields matter. The
// position is kept between min and MaxPos by Normalise, which has to run after a change to the
// range, page or position.
struct ScrollBar {
    int min = 0; // a scroll bar control starts with an empty range
    int max = 0;
    UINT page = 0;
    int pos = 0;
    // Where a dragged thumb stands. It is kept apart from pos, which changes only when an SBM_
    // message sets it.
    int trackPos = 0;
    // A press on a plain bar: the part pressed, whether the pointer is still over it, where the
    // pointer was last, and for the thumb where it was grabbed.
    Part pressed = Part::None;
    bool over = false;
    POINT last{};
    // The distance from the thumb's start to the point pressed, along the bar.
    int grab = 0;
    // Set by a scrolling key going down, so that its release sends one SB_ENDSCROLL however often
    // the key repeated.
    bool keyScroll = false;
    // A drag of the size grip: the pointer's screen point and the parent's size at the press.
    bool sizing = false;
    POINT sizeFrom{};
    SIZE startSize{};
};

// Null before WM_NCCREATE and after WM_NCDESTROY.
ScrollBar* State(HWND hwnd) { return reinterpret_cast<ScrollBar*>(GetWindowLongPtr(hwnd, 0)); }
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool IsGrip(DWORD style) { return (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }
bool IsVertical(DWORD style) { return (style & SBS_VERT) != 0; }

// The highest position: the thumb then shows the last page.
int MaxPos(const ScrollBar& s)
{
    // With 0..99 and a page of 10 the highest position is 90, which shows 90 to 99. A page of 0
    // takes nothing off, so the position can reach max. The sums are 64-bit because a page may
    // exceed the int range.
    const int64_t top = static_cast<int64_t>(s.max) - std::max<int64_t>(static_cast<int64_t>(s.page) - 1, 0);
    return static_cast<int>(std::max<int64_t>(top, s.min));
}

// Brings page and position back within the range. The page is cut first because MaxPos depends on
// it. A reversed range gets page 0 and the position min, since MaxPos does not go below min and
// the clamp bounds stay in order.
void Normalise(ScrollBar& s)
{
    const int64_t size = static_cast<int64_t>(s.max) - s.min + 1;
    if (size <= 0)
        s.page = 0;
    else if (static_cast<int64_t>(s.page) > size)
        s.page = static_cast<UINT>(size);
    s.pos = std::clamp(s.pos, s.min, MaxPos(s));
}

// Where the parts lie along the bar (pixels from its start).
struct Layout {
    int length = 0;
    int arrow = 0;
    int trackStart = 0;
    int trackEnd = 0;
    bool hasThumb = false;
    int thumbStart = 0;
    int thumbLength = 0;
};

// Works out the geometry for a given position, which the caller passes so that a dragged thumb can
// be drawn away from s.pos. For example, a bar 200 long and 16 thick with range 0..99 and page 25
// has arrows of 16 and a track of 168. The thumb is 168 * 25 / 100 = 42 long, which leaves 126
// pixels of travel for positions 0 to 75, so position 50 puts it at 16 + 84 = 100.
Layout LayoutOf(HWND hwnd, const ScrollBar& s, int pos)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    const bool vertical = IsVertical(StyleOf(hwnd));
    Layout l;
    l.length = vertical ? rc.bottom : rc.right;
    const int thickness = vertical ? rc.right : rc.bottom;
    // On a bar too short for two square arrows they share the length: 20 pixels give two arrows of
    // 10 and no track.
    l.arrow = std::min(thickness, l.length / 2);
    l.trackStart = l.arrow;
    l.trackEnd = l.length - l.arrow;
    const int track = l.trackEnd - l.trackStart;
    const int64_t size = static_cast<int64_t>(s.max) - s.min + 1;
    // No thumb when there is nothing to scroll or no room to show it. The thumb fields then stay
    // 0, and callers check hasThumb before they use them as a place.
    if (s.max <= s.min || track < kMinThumb || static_cast<int64_t>(s.page) >= size)
        return l;
    l.hasThumb = true;
    if (s.page)
        l.thumbLength = static_cast<int>(std::max<int64_t>(track * static_cast<int64_t>(s.page) / size, kMinThumb));
    else
        l.thumbLength = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    // The system thumb size may be longer than a short track.
    l.thumbLength = std::min(l.thumbLength, track);
    const int64_t span = static_cast<int64_t>(MaxPos(s)) - s.min;
    const int64_t room = track - l.thumbLength;
    // The check on span avoids dividing by zero when just one position is possible; the thumb then
    // sits at the start.
    l.thumbStart = l.trackStart + static_cast<int>(span > 0 ? room * (static_cast<int64_t>(pos) - s.min) / span : 0);
    return l;
}

int Along(HWND hwnd, POINT p) { return IsVertical(StyleOf(hwnd)) ? p.y : p.x; }

// Finds the part at a distance along the bar. Each test relies on the ones before it, so their
// order matters. Distance across the bar is not looked at, so a captured pointer that strays
// sideways still counts as over the part.
Part PartAt(const Layout& l, int a)
{
    if (a < 0 || a >= l.length)
        return Part::None;
    if (a < l.trackStart)
        return Part::LineUp;
    if (a >= l.trackEnd)
        return Part::LineDown;
    // Without a thumb the track is dead, while the arrows still answer.
    if (!l.hasThumb)
        return Part::None;
    if (a < l.thumbStart)
        return Part::PageUp;
    if (a < l.thumbStart + l.thumbLength)
        return Part::Thumb;
    return Part::PageDown;
}

// The position shares wParam with the code and is cut to 16 bits; a parent with a larger range can
// read the full value through SBM_GETSCROLLINFO with SIF_TRACKPOS.
void Notify(HWND hwnd, int code, int pos = 0)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, IsVertical(StyleOf(hwnd)) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                    reinterpret_cast<LPARAM>(hwnd));
}

// The SB_LINE and SB_PAGE codes have the same values for horizontal bars. The default stands for
// PageDown: callers keep None and Thumb out.
int CodeOf(Part part)
{
    switch (part) {
    case Part::LineUp:
        return SB_LINEUP;
    case Part::LineDown:
        return SB_LINEDOWN;
    case Part::PageUp:
        return SB_PAGEUP;
    default:
        return SB_PAGEDOWN;
    }
}

// --- painting --------------------------------------------------------------------------------

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void DrawArrowButton(HDC dc, RECT r, bool vertical, bool towardsStart, bool pushed, bool enabled)
{
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = r;
    if (pushed)
        FrameRect(dc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
    else
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    // A small filled triangle in the middle, pointing away from the track.
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A 16 pixel button gives half = 4. An upward arrow that is not pushed then has its tip at 8 -
    // 2 - 1 = 5 and its base at 9, both from the top of the button.
    const int half = std::max(1, std::min(w, h) / 4);
    const int cx = r.left + w / 2 + (pushed ? 1 : 0), cy = r.top + h / 2 + (pushed ? 1 : 0);
    POINT pts[3];
    if (vertical) {
        const int tip = towardsStart ? cy - half / 2 - 1 : cy + half / 2 + 1;
        const int base = towardsStart ? tip + half : tip - half;
        pts[0] = POINT{cx, tip};
        pts[1] = POINT{cx - half, base};
        pts[2] = POINT{cx + half, base};
    } else {
        const int tip = towardsStart ? cx - half / 2 - 1 : cx + half / 2 + 1;
        const int base = towardsStart ? tip + half : tip - half;
        pts[0] = POINT{tip, cy};
        pts[1] = POINT{base, cy - half};
        pts[2] = POINT{base, cy + half};
    }
    const COLORREF colour = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, pts, 3);
    // The old objects go back first, because a brush or pen must not be deleted while it is
    // selected into a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// A rectangle of the bar from `a` to `b` along it.
RECT Span(const RECT& rc, bool vertical, int a, int b)
{
    return vertical ? RECT{0, a, rc.right, b} : RECT{a, 0, b, rc.bottom};
}

void PaintBar(HWND hwnd, HDC dc, const ScrollBar& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    const bool vertical = IsVertical(StyleOf(hwnd));
    // An empty range greys the arrows just as a disabled window does.
    const bool enabled = IsWindowEnabled(hwnd) && s.max > s.min;
    HWND parent = GetParent(hwnd);
    // The parent may supply the track brush. It remains the parent's and is not deleted here;
    // without one the system colour is used.
    HBRUSH track = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORSCROLLBAR,
                                                                reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)))
                          : nullptr;
    if (!track)
        track = GetSysColorBrush(COLOR_SCROLLBAR);
    // During a drag the thumb is drawn where the pointer holds it, even if the parent has not yet
    // set a new position.
    const Layout l = LayoutOf(hwnd, s, s.pressed == Part::Thumb ? s.trackPos : s.pos);
    RECT trackRect = Span(rc, vertical, l.trackStart, l.trackEnd);
    FillRect(dc, &trackRect, track);
    // Darkens the page area being pressed, from the thumb to the arrow, for as long as the pointer
    // stays over it.
    if (l.hasThumb && s.over && (s.pressed == Part::PageUp || s.pressed == Part::PageDown)) {
        const RECT part = s.pressed == Part::PageUp ? Span(rc, vertical, l.trackStart, l.thumbStart)
                                                    : Span(rc, vertical, l.thumbStart + l.thumbLength, l.trackEnd);
        FillSolid(dc, part, GetSysColor(COLOR_3DDKSHADOW));
    }
    DrawArrowButton(dc, Span(rc, vertical, 0, l.arrow), vertical, true, s.over && s.pressed == Part::LineUp, enabled);
    DrawArrowButton(dc, Span(rc, vertical, l.trackEnd, l.length), vertical, false,
                    s.over && s.pressed == Part::LineDown, enabled);
    if (l.hasThumb && IsWindowEnabled(hwnd)) {
        RECT thumb = Span(rc, vertical, l.thumbStart, l.thumbStart + l.thumbLength);
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

void PaintGrip(HWND hwnd, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    // Three ridges across the bottom-right corner: a light line and two shadow lines each.
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const int w = rc.right, h = rc.bottom;
    for (int ridge = 0; ridge < 3; ++ridge) {
        for (int k = 0; k < 3; ++k) {
            // The lines lie at distances 2 to 4, 6 to 8 and 10 to 12, the light one of each ridge
            // nearest the corner.
            const int d = 2 + ridge * 4 + k; // distance of the line from the corner pixel
            for (int i = 0; i <= d; ++i) {
                const int x = w - 1 - d + i, y = h - 1 - i;
                // Leaves the last row and column free, and skips pixels outside a very small box.
                if (x >= 0 && y >= 0 && x < w - 1 && y < h - 1)
                    SetPixelV(dc, x, y, k == 0 ? light : shadow);
            }
        }
    }
}

// --- the size grip ---------------------------------------------------------------------------

// The top-level parent that dragging the grip resizes: resizable, not maximised or minimised,
// and with the grip over the bottom-right pixel of its client area. Null otherwise.
HWND SizedParent(HWND grip)
{
    HWND parent = GetParent(grip);
    if (!parent)
        return nullptr;
    const DWORD ps = StyleOf(parent);
    if ((ps & WS_CHILD) || !(ps & WS_THICKFRAME) || IsZoomed(parent) || IsIconic(parent))
        return nullptr;
    RECT client, box;
    GetClientRect(parent, &client);
    GetWindowRect(grip, &box);
    // Two points are mapped, so the whole rectangle moves from screen to the parent's client
    // coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
    // The right and bottom of a client rectangle are exclusive, so the last pixel is one less in
    // each direction.
    return PtInRect(&box, POINT{client.right - 1, client.bottom - 1}) ? parent : nullptr;
}

// Begins a drag if the parent can be resized, and does nothing otherwise. The start point is kept
// in screen coordinates because the grip moves along with the parent's corner, which would shift
// client coordinates during the drag.
void StartSizing(HWND hwnd, ScrollBar& s, POINT screen)
{
    HWND parent = SizedParent(hwnd);
    if (!parent)
        return;
    RECT wr;
    GetWindowRect(parent, &wr);
    s.sizing = true;
    s.sizeFrom = screen;
    s.startSize = SIZE{wr.right - wr.left, wr.bottom - wr.top};
    SetCapture(hwnd);
}

// Sizes the parent from the size and pointer at the press, not from the last move, so errors do
// not add up. A parent 400 wide at the press, with the pointer now 30 pixels further right, is
// asked to become 430 wide. The top-left corner stays put unless the parent changes it.
void SizeTo(HWND hwnd, const ScrollBar& s, POINT screen)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    const int w = std::max<int>(s.startSize.cx + screen.x - s.sizeFrom.x, GetSystemMetrics(SM_CXMINTRACK));
    const int h = std::max<int>(s.startSize.cy + screen.y - s.sizeFrom.y, GetSystemMetrics(SM_CYMINTRACK));
    RECT wr;
    GetWindowRect(parent, &wr);
    // The window may adjust the rectangle (a minimum size, say) before it takes it.
    RECT want{wr.left, wr.top, wr.left + w, wr.top + h};
    SendMessage(parent, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&want));
    // The parent's own handler has just run and may have destroyed it.
    if (!IsWindow(parent))
        return;
    // Avoids a needless move when the size is unchanged, for instance while it is held at the
    // minimum.
    if (want.left != wr.left || want.top != wr.top || want.right != wr.right || want.bottom != wr.bottom)
        SetWindowPos(parent, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT ScreenPoint(HWND hwnd, LPARAM lParam)
{
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &p);
    return p;
}

// --- the plain bar's press -------------------------------------------------------------------

void Press(HWND hwnd, ScrollBar& s, POINT p)
{
    const Layout l = LayoutOf(hwnd, s, s.pos);
    const Part part = PartAt(l, Along(hwnd, p));
    if (part == Part::None)
        return;
    // Taking the focus sends messages to other windows, and their handlers may destroy this one,
    // hence the check that follows.
    if ((StyleOf(hwnd) & WS_TABSTOP) && GetFocus() != hwnd)
        SetFocus(hwnd);
    if (!IsWindow(hwnd))
        return;
    // The press is recorded and captured before the parent hears of it, so a message that comes
    // back during the notice finds the state complete.
    s.pressed = part;
    s.over = true;
    s.last = p;
    SetCapture(hwnd);
    if (part == Part::Thumb) {
        // Pressing at 110 on a thumb that starts at 100 gives 10. Track subtracts it, so the thumb
        // does not jump to the pointer.
        s.grab = Along(hwnd, p) - l.thumbStart;
        s.trackPos = s.pos;
    } else {
        // The first scroll happens at once. The timer for the repeats starts only if the window
        // survived the notice.
        Notify(hwnd, CodeOf(part));
        if (IsWindow(hwnd))
            SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Track(HWND hwnd, ScrollBar& s, POINT p)
{
    s.last = p;
    const Layout l = LayoutOf(hwnd, s, s.pos);
    // For an arrow or a page area, leaving the part just shows it as not pressed; the press goes
    // on and takes effect again when the pointer comes back.
    if (s.pressed != Part::Thumb) {
        const bool over = PartAt(l, Along(hwnd, p)) == s.pressed;
        if (over != s.over) {
            s.over = over;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return;
    }
    const int room = l.trackEnd - l.trackStart - l.thumbLength;
    // The thumb stops at the ends of the track however far the pointer goes. Room is held at 0 or
    // more because std::clamp needs ordered bounds.
    const int start = std::clamp(Along(hwnd, p) - s.grab, l.trackStart, l.trackStart + std::max(room, 0));
    const int64_t span = static_cast<int64_t>(MaxPos(s)) - s.min;
    // The reverse of the thumb place in LayoutOf. Adding half the room rounds to the nearest
    // position, since LayoutOf rounds down. With 126 pixels for positions 0 to 75, position 37 is
    // drawn at pixel 62, and (62 * 75 + 63) / 126 gives 37 again, where plain division would give
    // 36.
    const int pos = room > 0 ? s.min + static_cast<int>((static_cast<int64_t>(start - l.trackStart) * span + room / 2) / room)
                             : s.min;
    // Small moves within one position send nothing. The notice comes last because the state may be
    // gone afterwards.
    if (pos != s.trackPos) {
        s.trackPos = pos;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, SB_THUMBTRACK, pos);
    }
}

// Ends a press: the thumb's last place as SB_THUMBPOSITION, then SB_ENDSCROLL.
void Release(HWND hwnd, ScrollBar& s, bool sendPosition)
{
    // The press is cleared before the capture is let go, because ReleaseCapture sends
    // WM_CAPTURECHANGED back to this window and a press still set there would be ended twice.
    const Part part = s.pressed;
    s.pressed = Part::None;
    s.over = false;
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    if (part == Part::Thumb && sendPosition)
        Notify(hwnd, SB_THUMBPOSITION, s.trackPos);
    if (IsWindow(hwnd))
        Notify(hwnd, SB_ENDSCROLL);
}

// Maps both pairs of arrow keys whatever the direction of the bar; -1 means the key does not
// scroll.
int KeyCode(WPARAM vk)
{
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
        return SB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
        return SB_TOP;
    case VK_END:
        return SB_BOTTOM;
    default:
        return -1;
    }
}

// Handles both kinds of window, telling them apart by style at each message. Without state,
// everything but WM_NCCREATE goes to the default procedure.
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ScrollBar* s = State(hwnd);
    if (!s && message != WM_NCCREATE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    const DWORD style = StyleOf(hwnd);
    const bool grip = IsGrip(style);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new ScrollBar));
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        // Cleared before the delete, so that a later message cannot reach freed state.
        SetWindowLongPtr(hwnd, 0, 0);
        delete s;
        return 0;
    case WM_CREATE: {
        // The alignment styles give the box or the bar its system thickness in that corner or
        // along that side of the rectangle asked for.
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // Each alignment style keeps one side or corner of the rectangle asked for and replaces
        // the thickness. A right-aligned vertical bar asked for at 0 to 100 with a system width of
        // 17 ends up at 83 to 100.
        const int cxv = GetSystemMetrics(SM_CXVSCROLL), cyh = GetSystemMetrics(SM_CYHSCROLL);
        RECT r{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy};
        bool move = true;
        if (grip && (style & SBS_SIZEBOXBOTTOMRIGHTALIGN))
            r = RECT{r.right - cxv, r.bottom - cyh, r.right, r.bottom};
        else if (grip && (style & SBS_SIZEBOXTOPLEFTALIGN))
            r = RECT{r.left, r.top, r.left + cxv, r.top + cyh};
        else if (!grip && IsVertical(style) && (style & SBS_LEFTALIGN))
            r.right = r.left + cxv;
        else if (!grip && IsVertical(style) && (style & SBS_RIGHTALIGN))
            r.left = r.right - cxv;
        else if (!grip && !IsVertical(style) && (style & SBS_TOPALIGN))
            r.bottom = r.top + cyh;
        else if (!grip && !IsVertical(style) && (style & SBS_BOTTOMALIGN))
            r.top = r.bottom - cyh;
        else
            move = false;
        if (move)
            MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        return 0;
    }
    case WM_NCHITTEST: {
        const LRESULT hit = DefWindowProc(hwnd, message, wParam, lParam);
        // Reporting a sizing corner turns presses on the grip into WM_NCLBUTTONDOWN and selects
        // the diagonal cursor below.
        return grip && hit == HTCLIENT ? HTBOTTOMRIGHT : hit;
    }
    case WM_SETCURSOR:
        if (grip && LOWORD(static_cast<DWORD>(lParam)) == HTBOTTOMRIGHT) {
            SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
            return TRUE;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move between controls while a bar has the
        // focus.
        return grip ? 0 : DLGC_WANTARROWS;
    // The paint code fills the whole client area, so a separate erase would just flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (grip)
            PaintGrip(hwnd, dc);
        else
            PaintBar(hwnd, dc, *s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    // Non-client mouse messages carry screen coordinates, so the point needs no conversion here,
    // unlike the client press below.
    case WM_NCLBUTTONDOWN:
        if (grip && wParam == HTBOTTOMRIGHT && IsWindowEnabled(hwnd))
            StartSizing(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS a quick second press arrives as a double click; treating it as a press keeps
    // fast clicking on an arrow from losing every other click.
    case WM_LBUTTONDBLCLK:
        if (!IsWindowEnabled(hwnd))
            return 0;
        if (grip)
            StartSizing(hwnd, *s, ScreenPoint(hwnd, lParam));
        else if (s->pressed == Part::None)
            Press(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        if (s->sizing)
            SizeTo(hwnd, *s, ScreenPoint(hwnd, lParam));
        else if (s->pressed != Part::None)
            Track(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        if (s->sizing) {
            SizeTo(hwnd, *s, ScreenPoint(hwnd, lParam));
            s->sizing = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        } else if (s->pressed != Part::None) {
            Release(hwnd, *s, true);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // The capture went to another window, so a drag or press ends. A thumb sends no
        // SB_THUMBPOSITION in that case, just SB_ENDSCROLL. After a normal release the press is
        // already cleared and nothing happens.
        if (reinterpret_cast<HWND>(lParam) != hwnd) {
            s->sizing = false;
            if (s->pressed != Part::None)
                Release(hwnd, *s, false);
        }
        return 0;
    case WM_TIMER:
        if (wParam != kRepeatTimer)
            return 0;
        // A notice can end the press before Press sets the timer, so a timer without a fitting
        // press is stopped here.
        if (s->pressed == Part::None || s->pressed == Part::Thumb) {
            KillTimer(hwnd, kRepeatTimer);
            return 0;
        }
        // Repeats while the pointer stays over the part pressed; a page area stops once the
        // thumb has come under the pointer.
        if (PartAt(LayoutOf(hwnd, *s, s->pos), Along(hwnd, s->last)) == s->pressed) {
            Notify(hwnd, CodeOf(s->pressed));
            // Setting the same timer id again replaces the first delay of 400 ms with the repeat
            // interval of 50 ms.
            if (IsWindow(hwnd))
                SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
        }
        return 0;
    case WM_KEYDOWN: {
        const int code = grip ? -1 : KeyCode(wParam);
        if (code >= 0 && IsWindowEnabled(hwnd)) {
            s->keyScroll = true;
            Notify(hwnd, code);
        }
        return 0;
    }
    case WM_KEYUP:
        if (s->keyScroll && KeyCode(wParam) >= 0) {
            // Cleared before the notice, after which the state may be gone.
            s->keyScroll = false;
            Notify(hwnd, SB_ENDSCROLL);
        }
        return 0;
    case SBM_SETPOS: {
        const int old = s->pos;
        // The value is clamped, so the stored position can differ from the one asked for: 95
        // becomes 90 with range 0..99 and page 10. The answer is the position before the change.
        s->pos = static_cast<int>(wParam);
        Normalise(*s);
        if (lParam && s->pos != old)
            InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS:
        return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int old = s->pos;
        s->min = static_cast<int>(wParam);
        s->max = static_cast<int>(lParam);
        Normalise(*s);
        if (message == SBM_SETRANGEREDRAW)
            InvalidateRect(hwnd, nullptr, FALSE);
        // Answers the old position only if the new range forced it to move, and 0 otherwise.
        return s->pos != old ? old : 0;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s->min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s->max;
        return 0;
    case SBM_SETSCROLLINFO: {
        const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!si)
            return s->pos;
        // The fields named in the mask are all stored before Normalise runs, so a new position is
        // judged against the range and page that came with it and not against the old ones.
        if (si->fMask & SIF_RANGE) {
            s->min = si->nMin;
            s->max = si->nMax;
        }
        if (si->fMask & SIF_PAGE)
            s->page = si->nPage;
        if (si->fMask & SIF_POS)
            s->pos = si->nPos;
        Normalise(*s);
        if (wParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        // The position after clamping, which tells the caller where the bar really stands.
        return s->pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        // A null pointer or a mask that asks for nothing known is refused, and the structure is
        // left untouched.
        if (!si || !(si->fMask & SIF_ALL))
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = s->min;
            si->nMax = s->max;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = s->page;
        if (si->fMask & SIF_POS)
            si->nPos = s->pos;
        // Gives the dragged thumb's place in full, without the 16-bit cut of the notices; when no
        // thumb is held it is the plain position.
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = s->pressed == Part::Thumb ? s->trackPos : s->pos;
        return TRUE;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterScrollBarClass()
{
    WNDCLASS wc;
    // The redraw styles repaint the whole bar after a resize, since every part's place depends on
    // the size.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ScrollBarProc;
    // Room for the state pointer that State reads at offset 0.
    wc.cbWndExtra = sizeof(ScrollBar*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "SCROLLBAR";
    RegisterClass(&wc);
}

} // namespace vt::win32
