// ctl_progress.cpp: the msctls_progress32: the progress bar window class.
#include "platform/win32/ctl_progress.h"

#include "platform/win32/gdi.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdint>

namespace vt::win32 {
namespace {

// Draws a bar filled in proportion to a position within a range, and answers the messages that
// read or change the two. One of these records belongs to each window: it is made at WM_NCCREATE,
// reached through the window's extra bytes and freed at WM_NCDESTROY. Position changes go through
// MoveTo and range changes through SetRange; both clamp the position and invalidate the window,
// and the drawing itself waits for WM_PAINT.
struct Progress {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

Progress* State(HWND hwnd) { return reinterpret_cast<Progress*>(GetWindowLongPtr(hwnd, 0)); }
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// The previous range as the range setters answer it: 16 bits each.
LRESULT PackRange(const Progress& p) { return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.low), static_cast<WORD>(p.high))); }

// The bounds are put in order first, because std::clamp needs low <= high and a caller may set a
// reversed range. With low 100 and high 0, a position of 150 becomes 100.
int Clamp(const Progress& p, int64_t pos)
{
    const int64_t lo = std::min(p.low, p.high), hi = std::max(p.low, p.high);
    return static_cast<int>(std::clamp<int64_t>(pos, lo, hi));
}

// Sets a new position (kept inside the range) and answers the previous one.
LRESULT MoveTo(HWND hwnd, Progress& p, int64_t pos)
{
    const int old = p.pos;
    p.pos = Clamp(p, pos);
    if (p.pos != old)
        InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT SetRange(HWND hwnd, Progress& p, int low, int high)
{
    // Packed before the fields change, since the answer is the previous range.
    const LRESULT old = PackRange(p);
    p.low = low;
    p.high = high;
    // The old position may lie outside the new range: 80 becomes 50 when the range shrinks to
    // 0..50.
    p.pos = Clamp(p, p.pos);
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

// One step: past the end of the range the position wraps round to the start (and before the
// start round to the end), so that a bar stepped on and on keeps moving.
int64_t Stepped(const Progress& p)
{
    // Worked in 64 bits, so extreme ranges and steps do not overflow. With 0..100 and a step of
    // 10, 95 goes to 105 and wraps to 5; with a step of -10, 5 goes to -5 and wraps to 95. Landing
    // exactly on 100 stays there, and the following step gives 10.
    const int64_t range = static_cast<int64_t>(p.high) - p.low;
    int64_t pos = static_cast<int64_t>(p.pos) + p.step;
    // Must come before the remainders below, which would divide by zero on an empty range.
    if (range <= 0)
        return p.low;
    if (pos > p.high)
        pos = p.low + (pos - p.low) % range;
    else if (pos < p.low)
        pos = p.high - (p.high - pos) % range;
    return pos;
}

void Paint(HWND hwnd, HDC dc, const Progress& p)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = rc;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    RECT inner = rc;
    InflateRect(&inner, -2, -2);
    const int64_t range = static_cast<int64_t>(p.high) - p.low;
    // An empty or reversed range, or a window too small for its border, shows just the face and
    // the edge. This also keeps the division below from a zero range.
    if (range <= 0 || inner.right <= inner.left || inner.bottom <= inner.top)
        return;
    const DWORD style = StyleOf(hwnd);
    const bool vertical = (style & PBS_VERTICAL) != 0;
    const int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    // The 64-bit factor keeps the product from overflowing. A length of 196 at position 50 of
    // 0..100 gives 98 pixels.
    const int filled = static_cast<int>(length * (static_cast<int64_t>(p.pos) - p.low) / range);
    HBRUSH bar = GetSysColorBrush(COLOR_HIGHLIGHT);
    if (style & PBS_SMOOTH) {
        RECT r = vertical ? RECT{inner.left, inner.bottom - filled, inner.right, inner.bottom}
                          : RECT{inner.left, inner.top, inner.left + filled, inner.bottom};
        FillRect(dc, &r, bar);
        return;
    }
    // Blocks two thirds as long as the bar is thick, two pixels apart; a block is shown once
    // the position reaches into it.
    const int thickness = vertical ? inner.right - inner.left : inner.bottom - inner.top;
    // A thickness of 16 gives blocks of 10 pixels, starting every 12. With 98 pixels filled, the
    // ninth block starts at 96 and is drawn whole.
    const int block = std::max(2, thickness * 2 / 3), gap = 2;
    for (int at = 0; at < filled; at += block + gap) {
        const int end = std::min(at + block, length);
        RECT r = vertical ? RECT{inner.left, inner.bottom - end, inner.right, inner.bottom - at}
                          : RECT{inner.left + at, inner.top, inner.left + end, inner.bottom};
        FillRect(dc, &r, bar);
    }
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Progress* p = State(hwnd);
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the
    // default handling.
    if (!p && message != WM_NCCREATE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new Progress));
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        // Cleared before the delete, so that a later message cannot reach the freed state.
        SetWindowLongPtr(hwnd, 0, 0);
        delete p;
        return 0;
    // Paint covers the whole client area, so erasing first would just add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(hwnd, dc, *p);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case PBM_SETRANGE:
        // The two halves of lParam are read as unsigned words, so this message can set bounds of 0
        // to 65535; negative or larger ones need PBM_SETRANGE32.
        return SetRange(hwnd, *p, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
    case PBM_SETRANGE32:
        return SetRange(hwnd, *p, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
            range->iLow = p->low;
            range->iHigh = p->high;
        }
        return wParam ? p->low : p->high;
    case PBM_SETPOS:
        return MoveTo(hwnd, *p, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        // Added in 64 bits, so a huge delta ends at a bound of the range instead of overflowing.
        return MoveTo(hwnd, *p, static_cast<int64_t>(p->pos) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return p->pos;
    case PBM_SETSTEP: {
        const int old = p->step;
        p->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_GETSTEP:
        return p->step;
    case PBM_STEPIT:
        return MoveTo(hwnd, *p, Stepped(*p));
    case PBM_SETMARQUEE:
        return TRUE;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterProgressClass()
{
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ProgressProc;
    // Room for the state pointer that State reads at offset 0.
    wc.cbWndExtra = sizeof(Progress*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = PROGRESS_CLASS;
    RegisterClass(&wc);
}

} // namespace vt::win32
