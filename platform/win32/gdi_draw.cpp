// gdi_draw.cpp: pixel-exact drawing: fills with solid and pattern brushes, pen raster
// operations, lines without their end point, rectangles, polygons, focus rectangles and
// edges, and pixel copies with any raster operation.
#include "platform/win32/gdi_impl.h"
#include "platform/win32/sysparams.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vt::win32::detail {

namespace {

// Draws straight into the pixels of a DC's target surface. A drawing call starts with Begin, which
// finds the DC, fills in a Target and flushes the surface; it then converts logical coordinates
// with ToDevice, writes pixels and ends with TargetDone. Lines combine pen and destination through
// Rop2, while fills and blits go through FillDeviceRect or the loops of StretchBlt, with Rop3 for
// the general case. Writing is limited to the target's clip, and a monochrome target receives its
// colours through ToMono. MoveToEx, LineTo and Polyline share the current position kept in the DC
// state.
constexpr uint32_t kMask = 0xFFFFFF;

// Evaluates a binary raster operation as a truth table: rop - 1 has four bits, and bit i gives the
// result where the pen bit is i >> 1 and the destination bit is i & 1. R2_COPYPEN is 13, so the
// table is 1100 in binary: entries 2 and 3, both with the pen bit set, and the result is the pen.
uint32_t Rop2(int rop, uint32_t pen, uint32_t dst)
{
    unsigned table = static_cast<unsigned>(std::clamp(rop, 1, 16) - 1);
    uint32_t r = 0;
    for (unsigned i = 0; i < 4; ++i) {
        if (!((table >> i) & 1))
            continue;
        uint32_t p = (i & 2) ? pen : ~pen;
        uint32_t d = (i & 1) ? dst : ~dst;
        r |= p & d;
    }
    return r & kMask;
}

// Works like Rop2 with three inputs, its eight-entry table being bits 16 to 23 of the code.
// SRCCOPY has 0xCC there, entries 2, 3, 6 and 7, which are those with the source bit set, so the
// result is the source. The other bits of the code are ignored.
uint32_t Rop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst)
{
    unsigned table = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((table >> i) & 1))
            continue;
        uint32_t p = (i & 4) ? pat : ~pat;
        uint32_t s = (i & 2) ? src : ~src;
        uint32_t d = (i & 1) ? dst : ~dst;
        r |= p & s & d;
    }
    return r & kMask;
}

// Takes device coordinates and adds the target's origin. There is no clip or bounds check here, so
// callers must have tested the clip or be walking a region already cut by it.
void Write(Target& t, int x, int y, uint32_t v)
{
    uint32_t& px = t.surface->row(t.origin.y + y)[t.origin.x + x];
    px = t.mono ? ToMono(v) : v;
}

uint32_t Read(Target& t, int x, int y) { return t.surface->row(t.origin.y + y)[t.origin.x + x] & kMask; }

// Plots device pixel (x, y) with the pen through the ROP2, when the clip allows it.
void Plot(HDC__* dc, Target& t, int x, int y, uint32_t pen)
{
    if (!t.clip.contains(x, y))
        return;
    Write(t, x, y, Rop2(dc->st.rop2, pen, Read(t, x, y)));
}

// The index counts the steps along one line and selects the gaps: a dotted pen skips every odd
// step, a dashed one draws six steps and skips two. Line starts it at 0, so the pattern begins
// afresh with each segment.
void PlotPen(HDC__* dc, Target& t, const HPEN__* pen, int x, int y, int index)
{
    if (pen->style == PS_DOT && (index & 1))
        return;
    if (pen->style == PS_DASH && (index % 8) >= 6)
        return;
    uint32_t c = PixelFromColor(pen->color);
    if (pen->width <= 1) {
        Plot(dc, t, x, y, c);
        return;
    }
    // The square is centred for odd widths and leans to the left and top for even ones: width 3
    // covers offsets -1 to 1, width 4 covers -2 to 1.
    int half = pen->width / 2;
    for (int dy = -half; dy < pen->width - half; ++dy)
        for (int dx = -half; dx < pen->width - half; ++dx)
            Plot(dc, t, x + dx, y + dy, c);
}

// Bresenham from (x0, y0) to (x1, y1), device coordinates, end point left out.
void Line(HDC__* dc, Target& t, const HPEN__* pen, int x0, int y0, int x1, int y1)
{
    // Only a plain copy may take the shortcut, because it never reads the destination; other ROP2
    // codes, dots, dashes and wide pens need the pixel loop below.
    if ((x0 == x1 || y0 == y1) && pen->width <= 1 && pen->style != PS_DOT && pen->style != PS_DASH &&
        dc->st.rop2 == R2_COPYPEN) {
        // A thin solid line along an axis (grid and frame lines): one run of pixels.
        if (x0 == x1 && y0 == y1)
            return;
        // The run is half-open and must hold the start but not the end, in either direction. From
        // y0 = 2 to y1 = 5 it is [2, 5); from 5 to 2 it is [3, 6), that is rows 5, 4 and 3.
        RECT run = x0 == x1 ? RECT{x0, std::min(y0, y1 + 1), x0 + 1, std::max(y0 + 1, y1)}
                            : RECT{std::min(x0, x1 + 1), y0, std::max(x0 + 1, x1), y0 + 1};
        const uint32_t c = PixelFromColor(pen->color);
        const uint32_t v = t.mono ? ToMono(c) : c & kMask;
        // The clip is copied before it is cut down, as later segments of the same call still need
        // the whole of it.
        Region area = t.clip;
        area.intersect(run);
        for (const RECT& a : area.rects())
            for (int y = a.top; y < a.bottom; ++y) {
                uint32_t* row = t.surface->row(t.origin.y + y) + t.origin.x;
                std::fill(row + a.left, row + a.right, v);
            }
        return;
    }
    // dy is kept negative so that one error term serves all slopes; when both tests in the loop
    // succeed, the step is diagonal.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0, index = 0;
    // Testing before plotting leaves the end point out, and a line of zero length draws nothing.
    while (x != x1 || y != y1) {
        PlotPen(dc, t, pen, x, y, index++);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

bool Begin(HDC hdc, HDC__*& dc, Target& t)
{
    dc = AsDc(hdc);
    if (!dc || !GetTarget(dc, t))
        return false;
    // Cairo requires a flush before the pixels of a surface are accessed directly, or drawing
    // still pending could be missed.
    t.surface->flush();
    return true;
}

// Source pixels of a blit, as colours of the destination.
uint32_t SourcePixel(HDC__* src, Target& s, bool srcMono, HDC__* dst, bool dstMono, int x, int y)
{
    uint32_t v = s.surface->row(s.origin.y + y)[s.origin.x + x] & kMask;
    // A monochrome source takes its colours from the destination DC: set pixels become its
    // background colour, clear ones its text colour.
    if (srcMono && !dstMono)
        return v ? PixelFromColor(dst->st.bk) : PixelFromColor(dst->st.text);
    // In the other direction only pixels equal to the source DC's background colour become white;
    // all others turn black.
    if (!srcMono && dstMono)
        return v == PixelFromColor(src->st.bk) ? kMask : 0;
    return v;
}

// A plain copy between colour surfaces without stretching (the off-screen buffer of a repaint
// reaching its window): whole rows at once. Destination pixel (x, y) takes source pixel
// (x + shift.x, y + shift.y), black where that lies outside `bounds`. Within one surface the
// source rows are taken first, so that overlapping copies read the old pixels.
void CopyUnstretched(Target& t, Target& s, const Region& area, POINT shift, const RECT& bounds)
{
    // Calls row(a, y, in0, in1, source) for every row y of every rectangle a of the area;
    // destination pixels in0 .. in1 have a source, `source` pointing at that of in0 (null:
    // the whole row lies outside the bounds).
    auto eachRow = [&](auto&& row) {
        for (const RECT& a : area.rects()) {
            // Finds the destination columns that have a source. With bounds 0 to 10, a shift of -5
            // and a rectangle from 0 to 20, in0 is 5 and in1 is 15. Clamping keeps a.left <= in0
            // <= in1 <= a.right even when nothing overlaps.
            const int in0 = std::clamp<int>(bounds.left - shift.x, a.left, a.right);
            const int in1 = std::clamp<int>(bounds.right - shift.x, in0, a.right);
            for (int y = a.top; y < a.bottom; ++y) {
                const int sy = y + shift.y;
                const bool inside = sy >= bounds.top && sy < bounds.bottom && in0 < in1;
                const uint32_t* from = inside ? s.surface->row(s.origin.y + sy) + s.origin.x + in0 + shift.x : nullptr;
                row(a, y, in0, in1, from);
            }
        }
    };
    std::vector<uint32_t> saved;
    // Both passes use eachRow, so the rows are saved and taken back in the same order; rows
    // without a source are skipped in both and do not move the offset.
    if (t.surface == s.surface) {
        eachRow([&](const RECT&, int, int in0, int in1, const uint32_t* from) {
            if (from)
                saved.insert(saved.end(), from, from + (in1 - in0));
        });
    }
    size_t next = 0;
    eachRow([&](const RECT& a, int y, int in0, int in1, const uint32_t* from) {
        uint32_t* out = t.surface->row(t.origin.y + y) + t.origin.x;
        if (!from) {
            std::fill(out + a.left, out + a.right, 0u);
            return;
        }
        // An empty buffer here means that the surfaces differ, and the source row can be read
        // directly.
        if (!saved.empty()) {
            from = saved.data() + next;
            next += static_cast<size_t>(in1 - in0);
        }
        std::fill(out + a.left, out + in0, 0u);
        std::fill(out + in1, out + a.right, 0u);
        for (int x = in0; x < in1; ++x)
            out[x] = from[x - in0] & kMask;
    });
}

bool UsesSource(DWORD rop)
{
    unsigned t = (rop >> 16) & 0xFF;
    // Compares the table entries with a set source bit against those with a clear one; if they
    // agree, the source has no influence. For PATCOPY (0xF0) both sides are 0x30, for SRCCOPY
    // (0xCC) they are 0x33 and 0.
    return ((t >> 2) & 0x33) != (t & 0x33);
}

bool UsesPattern(DWORD rop)
{
    unsigned t = (rop >> 16) & 0xFF;
    // The upper four entries have the pattern bit set, the lower four have it clear. DSTINVERT
    // (0x55) has 5 in both halves and needs no brush.
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

} // namespace

// The weights add up to 100, so 12750 is half of the largest sum, 25500: grey 127 gives 12700 and
// turns black, grey 128 gives 12800 and turns white. Black and white map to themselves, so
// applying it twice changes nothing.
uint32_t ToMono(uint32_t px)
{
    unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 12750 ? kMask : 0;
}

uint32_t BrushPixel(const HBRUSH__* b, const DcState& st, int devX, int devY)
{
    if (b->style != BS_PATTERN)
        return PixelFromColor(b->color);
    // Masking with 7 also wraps positions left of or above the brush origin: an offset of -1
    // becomes 7.
    int ix = (devX - st.brushOrg.x) & 7;
    int iy = (devY - st.brushOrg.y) & 7;
    // A monochrome pattern holds no colours of its own: set bits show the DC's current background
    // colour and clear bits its text colour, so the same brush can look different in another DC.
    if (b->mono) {
        bool one = (b->bits[static_cast<size_t>(iy)] >> (7 - ix)) & 1;
        return PixelFromColor(one ? st.bk : st.text);
    }
    return b->pixels[static_cast<size_t>(iy * 8 + ix)];
}

// Expects device coordinates and leaves the flush and TargetDone to its caller. A null brush
// counts as an all-zero pattern, which suits operations that use no pattern, such as DSTINVERT.
void FillDeviceRect(HDC__* dc, Target& t, const RECT& r, const HBRUSH__* brush, DWORD rop)
{
    // A null brush style suppresses only operations that depend on the pattern; the others still
    // run.
    if (brush && brush->style == BS_NULL && UsesPattern(rop))
        return;
    Region area = t.clip;
    area.intersect(r);
    if (rop == PATCOPY && brush && brush->style != BS_PATTERN) {
        // A solid fill, the common case: whole rows at once.
        const uint32_t v = t.mono ? ToMono(PixelFromColor(brush->color)) : PixelFromColor(brush->color) & kMask;
        for (const RECT& a : area.rects())
            for (int y = a.top; y < a.bottom; ++y) {
                uint32_t* row = t.surface->row(t.origin.y + y) + t.origin.x;
                std::fill(row + a.left, row + a.right, v);
            }
        return;
    }
    if (rop == PATCOPY && brush) {
        // A pattern fill: the brush repeats every 8 pixels, so a row takes 8 values in turn.
        for (const RECT& a : area.rects())
            for (int y = a.top; y < a.bottom; ++y) {
                uint32_t cycle[8];
                for (int k = 0; k < 8; ++k) {
                    // The cycle starts at the rectangle's left edge, and BrushPixel has already
                    // allowed for the brush origin, so adjacent clip rectangles continue the same
                    // pattern.
                    const uint32_t v = BrushPixel(brush, dc->st, a.left + k, y) & kMask;
                    cycle[k] = t.mono ? ToMono(v) : v;
                }
                uint32_t* row = t.surface->row(t.origin.y + y) + t.origin.x;
                for (int x = a.left; x < a.right; ++x)
                    row[x] = cycle[(x - a.left) & 7];
            }
        return;
    }
    for (const RECT& a : area.rects())
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) {
                uint32_t p = brush ? BrushPixel(brush, dc->st, x, y) : 0;
                Write(t, x, y, Rop3(rop, p, 0, Read(t, x, y)));
            }
}

} // namespace vt::win32::detail

using namespace vt::win32::detail;
using vt::win32::Region;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->st.pos;
    // The position is stored in logical units and converted only when LineTo draws.
    dc->st.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* out)
{
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    *out = dc->st.pos;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    HDC__* dc;
    Target t;
    if (!Begin(hdc, dc, t))
        return FALSE;
    HPEN__* pen = AsPen(dc->st.pen);
    POINT a = ToDevice(dc, dc->st.pos.x, dc->st.pos.y);
    POINT b = ToDevice(dc, x, y);
    if (pen && pen->style != PS_NULL)
        Line(dc, t, pen, a.x, a.y, b.x, b.y);
    // The position moves even when there is no pen to draw with, but not when Begin has failed.
    dc->st.pos = POINT{x, y};
    TargetDone(dc, t);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    if (count < 2)
        return FALSE;
    HDC__* dc = AsDc(hdc);
    if (!dc)
        return FALSE;
    // LineTo moves the current position, so it is saved here and put back after the last segment.
    // As each segment omits its end, a joint is drawn by the segment that starts there, and the
    // final point stays undrawn.
    POINT saved = dc->st.pos;
    MoveToEx(hdc, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i)
        LineTo(hdc, points[i].x, points[i].y);
    dc->st.pos = saved;
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    if (count < 2)
        return FALSE;
    HDC__* dc;
    Target t;
    if (!Begin(hdc, dc, t))
        return FALSE;
    std::vector<POINT> p(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        p[static_cast<size_t>(i)] = ToDevice(dc, points[i].x, points[i].y);
    HBRUSH__* brush = AsBrush(dc->st.brush);
    if (brush && brush->style != BS_NULL) {
        int minY = p[0].y, maxY = p[0].y;
        for (auto& q : p) {
            minY = std::min<int>(minY, q.y);
            maxY = std::max<int>(maxY, q.y);
        }
        // Alternate fill: a pixel is inside when its centre has an odd number of edges left of it.
        for (int y = minY; y < maxY; ++y) {
            // Vertices have whole coordinates, so a scan line through the pixel centres never
            // meets one exactly.
            double cy = y + 0.5;
            std::vector<double> xs;
            for (size_t i = 0; i < p.size(); ++i) {
                const POINT& a = p[i];
                const POINT& b = p[(i + 1) % p.size()];
                // Edges with both ends on the same side of the scan line do not cross it. This
                // also drops horizontal edges, so b.y - a.y cannot be 0 in the division below.
                if ((a.y <= cy) == (b.y <= cy))
                    continue;
                xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                // Picks the pixels whose centres lie between the two crossings: 2.5 and 6.2 give
                // x0 = 2 and x1 = 6, so pixels 2 to 5 are filled. Polygons that share an edge thus
                // neither overlap nor leave a gap along it.
                int x0 = static_cast<int>(std::ceil(xs[i] - 0.5));
                int x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
                if (x1 > x0)
                    FillDeviceRect(dc, t, RECT{x0, y, x1, y + 1}, brush, PATCOPY);
            }
        }
    }
    HPEN__* pen = AsPen(dc->st.pen);
    // The outline comes after the fill so that it stays on top. The modulo closes the figure, and
    // each edge leaves its end to the next one.
    if (pen && pen->style != PS_NULL)
        for (size_t i = 0; i < p.size(); ++i) {
            const POINT& a = p[i];
            const POINT& b = p[(i + 1) % p.size()];
            Line(dc, t, pen, a.x, a.y, b.x, b.y);
        }
    TargetDone(dc, t);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    HDC__* dc;
    Target t;
    if (!Begin(hdc, dc, t))
        return FALSE;
    RECT r = ToDevice(dc, RECT{left, top, right, bottom});
    HPEN__* pen = AsPen(dc->st.pen);
    bool outline = pen && pen->style != PS_NULL;
    HBRUSH__* brush = AsBrush(dc->st.brush);
    if (brush) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        RECT inner = outline ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
        FillDeviceRect(dc, t, inner, brush, PATCOPY);
    }
    if (outline && r.right > r.left && r.bottom > r.top) {
        // The four sides run round the rectangle, each starting at the corner the one before left
        // out. For 0, 0, 4, 3 the corners are (0, 0), (3, 0), (3, 2) and (0, 2), as right and
        // bottom are exclusive.
        Line(dc, t, pen, r.left, r.top, r.right - 1, r.top);
        Line(dc, t, pen, r.right - 1, r.top, r.right - 1, r.bottom - 1);
        Line(dc, t, pen, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
        Line(dc, t, pen, r.left, r.bottom - 1, r.left, r.top);
    }
    TargetDone(dc, t);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    HDC__* dc;
    Target t;
    if (!Begin(hdc, dc, t))
        return CLR_INVALID;
    POINT p = ToDevice(dc, x, y);
    if (!t.clip.contains(p.x, p.y))
        return CLR_INVALID;
    Write(t, p.x, p.y, PixelFromColor(color));
    TargetDone(dc, t);
    // The stored pixel is read back, so a monochrome target answers black or white and not the
    // colour passed in.
    return ColorFromPixel(Read(t, p.x, p.y));
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE; }

COLORREF GetPixel(HDC hdc, int x, int y)
{
    HDC__* dc;
    Target t;
    if (!Begin(hdc, dc, t))
        return CLR_INVALID;
    POINT p = ToDevice(dc, x, y);
    // Reading is bounded by the surface, not by the clip.
    int sx = t.origin.x + p.x, sy = t.origin.y + p.y;
    // The bounds must be tested before Read, which indexes the row without any check.
    if (sx < 0 || sy < 0 || sx >= t.surface->width() || sy >= t.surface->height())
        return CLR_INVALID;
    if (!dc->memory && !dc->base.contains(p.x, p.y))
        return CLR_INVALID;
    return ColorFromPixel(Read(t, p.x, p.y));
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    HDC__* dc;
    Target t;
    HBRUSH__* b = AsBrush(brush);
    if (!rect || !b || !Begin(hdc, dc, t))
        return 0;
    FillDeviceRect(dc, t, ToDevice(dc, *rect), b, PATCOPY);
    TargetDone(dc, t);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    HDC__* dc;
    Target t;
    HBRUSH__* b = AsBrush(brush);
    if (!rect || !b || !Begin(hdc, dc, t))
        return 0;
    RECT r = ToDevice(dc, *rect);
    if (r.right > r.left && r.bottom > r.top) {
        FillDeviceRect(dc, t, RECT{r.left, r.top, r.right, r.top + 1}, b, PATCOPY);
        FillDeviceRect(dc, t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b, PATCOPY);
        // The side strips leave out the first and last row, which the top and bottom strips have
        // already painted.
        FillDeviceRect(dc, t, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, b, PATCOPY);
        FillDeviceRect(dc, t, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, b, PATCOPY);
    }
    TargetDone(dc, t);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    HDC__* dc;
    Target t;
    if (!rect || !Begin(hdc, dc, t))
        return FALSE;
    // DSTINVERT depends on the destination alone, so no brush is passed; a second call with the
    // same rectangle restores the pixels.
    FillDeviceRect(dc, t, ToDevice(dc, *rect), nullptr, DSTINVERT);
    TargetDone(dc, t);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    HDC__* dc;
    Target t;
    if (!rect || !Begin(hdc, dc, t))
        return FALSE;
    RECT r = ToDevice(dc, *rect);
    auto dot = [&](int x, int y) {
        // Inverts the pixels where x + y is even, so drawing the same focus rectangle again
        // removes it.
        if (((x + y) & 1) == 0 && t.clip.contains(x, y))
            Write(t, x, y, ~Read(t, x, y) & 0xFFFFFF);
    };
    if (r.right > r.left && r.bottom > r.top) {
        for (int x = r.left; x < r.right; ++x) {
            dot(x, r.top);
            // In a rectangle one pixel high both edges are the same row, and inverting it twice
            // would leave nothing visible. The test on the right edge below does the same for a
            // width of one.
            if (r.bottom - 1 > r.top)
                dot(x, r.bottom - 1);
        }
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            dot(r.left, y);
            if (r.right - 1 > r.left)
                dot(r.right - 1, y);
        }
    }
    TargetDone(dc, t);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags)
{
    HDC__* dc;
    Target t;
    if (!rect || !Begin(hdc, dc, t))
        return FALSE;
    RECT r = *rect;
    // Draws one ring one pixel thick and then shrinks r, so that a second call lands inside the
    // first. Only the sides named in flags are drawn and moved in. Bottom and right are painted
    // last and therefore win at the corners they share with the other two.
    auto frame = [&](COLORREF topLeft, COLORREF bottomRight) {
        HBRUSH__ tl, br;
        tl.color = topLeft;
        br.color = bottomRight;
        RECT d = ToDevice(dc, r);
        if (flags & BF_TOP)
            FillDeviceRect(dc, t, RECT{d.left, d.top, d.right, d.top + 1}, &tl, PATCOPY);
        if (flags & BF_LEFT)
            FillDeviceRect(dc, t, RECT{d.left, d.top, d.left + 1, d.bottom}, &tl, PATCOPY);
        if (flags & BF_BOTTOM)
            FillDeviceRect(dc, t, RECT{d.left, d.bottom - 1, d.right, d.bottom}, &br, PATCOPY);
        if (flags & BF_RIGHT)
            FillDeviceRect(dc, t, RECT{d.right - 1, d.top, d.right, d.bottom}, &br, PATCOPY);
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    };
    // At most one outer and one inner ring are drawn; the raised form wins if both bits are set.
    if (edge & BDR_RAISEDOUTER)
        frame(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else if (edge & BDR_SUNKENOUTER)
        frame(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (edge & BDR_RAISEDINNER)
        frame(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    else if (edge & BDR_SUNKENINNER)
        frame(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    // Hands back the space within the edge: with all four sides and both rings, 0, 0, 20, 10
    // becomes 2, 2, 18, 8.
    if (flags & BF_ADJUST)
        *rect = r;
    TargetDone(dc, t);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    HDC__* dc;
    Target t;
    if (!Begin(hdc, dc, t))
        return FALSE;
    // Negative extents reach to the left or upwards from the given point: x = 10 with width -4
    // covers columns 6 to 9.
    RECT r = ToDevice(dc, RECT{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)});
    FillDeviceRect(dc, t, r, AsBrush(dc->st.brush), rop);
    TargetDone(dc, t);
    return TRUE;
}

BOOL StretchBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop)
{
    HDC__* dst;
    Target t;
    if (!Begin(hdst, dst, t) || width <= 0 || height <= 0)
        return FALSE;
    // An operation that ignores the source never looks at hsrc or at the source size, so both may
    // be empty then.
    bool src = UsesSource(rop);
    HDC__* s = src ? AsDc(hsrc) : nullptr;
    Target st;
    if (src && (!s || !GetTarget(s, st) || srcWidth <= 0 || srcHeight <= 0))
        return FALSE;
    bool srcMono = src && st.mono;
    if (src)
        st.surface->flush();
    HBRUSH__* brush = UsesPattern(rop) ? AsBrush(dst->st.brush) : nullptr;
    RECT d = ToDevice(dst, RECT{x, y, x + width, y + height});
    POINT so = src ? ToDevice(s, srcX, srcY) : POINT{};
    Region area = t.clip;
    area.intersect(d);
    // Source bounds: the pixels of the source surface (a window's client area for a window DC).
    RECT sb = src ? st.clip.bounds() : RECT{};
    if (src && s->memory)
        sb = RECT{0, 0, st.surface->width(), st.surface->height()};
    // The row copy handles neither scaling nor the conversion of monochrome pixels nor other
    // raster operations, hence all these conditions.
    if (src && rop == SRCCOPY && srcWidth == width && srcHeight == height && !srcMono && !t.mono) {
        CopyUnstretched(t, st, area, POINT{so.x - d.left, so.y - d.top}, sb);
        TargetDone(dst, t);
        return TRUE;
    }
    std::vector<uint32_t> copy; // the source first, so that overlapping copies read the old pixels
    size_t pixels = 0;
    for (const RECT& a : area.rects())
        pixels += static_cast<size_t>(a.right - a.left) * static_cast<size_t>(a.bottom - a.top);
    copy.reserve(pixels);
    for (const RECT& a : area.rects())
        for (int yy = a.top; yy < a.bottom; ++yy)
            for (int xx = a.left; xx < a.right; ++xx) {
                uint32_t sp = 0;
                if (src) {
                    // Scales the offset within the destination to the nearest source pixel at or
                    // before it: with width 10 and srcWidth 5, offset 7 reads source column 3. The
                    // product is formed in 64 bits so that large sizes do not overflow.
                    int sx = so.x + static_cast<int>(static_cast<long long>(xx - d.left) * srcWidth / width);
                    int sy = so.y + static_cast<int>(static_cast<long long>(yy - d.top) * srcHeight / height);
                    // Positions outside the source bounds count as black, and the raster operation
                    // is still applied to them.
                    if (sx < sb.left || sy < sb.top || sx >= sb.right || sy >= sb.bottom)
                        sp = 0;
                    else
                        sp = SourcePixel(s, st, srcMono, dst, t.mono, sx, sy);
                }
                copy.push_back(sp);
            }
    // This pass must visit the pixels in exactly the order of the one above, as i is the only link
    // between a pixel and its saved source value.
    size_t i = 0;
    for (const RECT& a : area.rects())
        for (int yy = a.top; yy < a.bottom; ++yy)
            for (int xx = a.left; xx < a.right; ++xx) {
                uint32_t p = brush ? BrushPixel(brush, dst->st, xx, yy) : 0;
                Write(t, xx, yy, Rop3(rop, p, copy[i++], Read(t, xx, yy)));
            }
    TargetDone(dst, t);
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    // Equal sizes make the scaling one to one and let SRCCOPY between colour surfaces use the row
    // copy.
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

namespace vt::win32 {

HBITMAP LoadPngBitmap(const std::string& path)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through the status of the surface it returns, not by a null
    // pointer, and that surface has to be destroyed as well.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    HBITMAP bmp = CreateBitmap(w, h, 1, 32, nullptr);
    if (bmp) {
        HBITMAP__* b = AsBitmap(bmp);
        cairo_t* cr = cairo_create(b->surface->cairo());
        cairo_set_source_surface(cr, png, 0, 0);
        // SOURCE replaces the pixels of the new bitmap, alpha included, where cairo's default
        // operator would blend the image over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Completes cairo's drawing so that code reading the pixels directly finds the image
        // there.
        b->surface->flush();
    }
    cairo_surface_destroy(png);
    // The caller owns the bitmap; it is null if CreateBitmap failed.
    return bmp;
}

} // namespace vt::win32
