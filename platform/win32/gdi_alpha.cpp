// gdi_alpha.cpp: premultiplied ARGB pixels stretched into a rectangle of any DC and blended
// over what is there (source over). COLORONCOLOR samples the nearest pixel with StretchBlt's
// own mapping, so a picture lands on the same pixels a blit would; HALFTONE lets cairo
// average (its "good" filter), for pictures shrunk into small rectangles.
#include "platform/win32/gdi_impl.h"

#include <cairo.h>

#include <algorithm>
#include <climits>

namespace vt::win32::detail {

namespace {

// x / 255 rounded to nearest, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Source over: a premultiplied source pixel on an opaque target pixel.
inline uint32_t Over(uint32_t src, uint32_t dst)
{
    uint32_t a = src >> 24;
    if (a == 255)
        return src & 0xFFFFFF;
    uint32_t keep = 255 - a;
    uint32_t r = ((src >> 16) & 0xFF) + Div255(((dst >> 16) & 0xFF) * keep);
    uint32_t g = ((src >> 8) & 0xFF) + Div255(((dst >> 8) & 0xFF) * keep);
    uint32_t b = (src & 0xFF) + Div255((dst & 0xFF) * keep);
    // A source that is not truly premultiplied (a channel above its alpha) saturates.
    return (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

void DrawNearest(Target& t, const Region& area, const RECT& d, long long width, long long height, const uint32_t* pixels,
                 int pw, int ph, int stride)
{
    for (const RECT& a : area.rects())
        for (int y = a.top; y < a.bottom; ++y) {
            const uint32_t* srcRow = pixels + static_cast<ptrdiff_t>((static_cast<long long>(y) - d.top) * ph / height) * stride;
            uint32_t* dstRow = t.surface->row(t.origin.y + y) + t.origin.x;
            for (int x = a.left; x < a.right; ++x) {
                uint32_t s = srcRow[(static_cast<long long>(x) - d.left) * pw / width];
                if ((s >> 24) == 0)
                    continue;
                uint32_t v = Over(s, dstRow[x]);
                dstRow[x] = t.mono ? ToMono(v) : v;
            }
        }
}

void DrawSmooth(Target& t, const Region& area, const RECT& d, long long width, long long height, const uint32_t* pixels,
                int pw, int ph, int stride)
{
    // cairo only reads the pixels; its surface type has no const form.
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32, pw, ph, stride * 4);
    cairo_t* cr = cairo_create(t.surface->cairo());
    for (const RECT& a : area.rects())
        cairo_rectangle(cr, t.origin.x + a.left, t.origin.y + a.top, a.right - a.left, a.bottom - a.top);
    cairo_clip(cr);
    cairo_translate(cr, t.origin.x + d.left, t.origin.y + d.top);
    cairo_scale(cr, static_cast<double>(width) / pw, static_cast<double>(height) / ph);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(src);
    t.surface->flush();
}

} // namespace

} // namespace vt::win32::detail

using namespace vt::win32::detail;

namespace vt::win32 {

BOOL StretchPremultipliedPixels(HDC hdc, int x, int y, int width, int height, const uint32_t* pixels, int pixelWidth,
                                int pixelHeight, int stride)
{
    HDC__* dc = AsDc(hdc);
    Target t;
    if (!dc || !pixels || width <= 0 || height <= 0 || pixelWidth <= 0 || pixelHeight <= 0 || stride < pixelWidth ||
        !GetTarget(dc, t))
        return FALSE;
    // The device rectangle, computed wide: a far-off rectangle must not overflow.
    long long left = static_cast<long long>(x) - dc->st.winOrg.x + dc->st.vpOrg.x;
    long long top = static_cast<long long>(y) - dc->st.winOrg.y + dc->st.vpOrg.y;
    long long right = left + width, bottom = top + height;
    if (left < INT_MIN || top < INT_MIN || right > INT_MAX || bottom > INT_MAX)
        return FALSE;
    RECT d{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
    Region area = t.clip;
    area.intersect(d);
    if (area.empty())
        return TRUE;
    t.surface->flush();
    // cairo takes surfaces up to 32767 pixels a side; larger ones are sampled directly.
    bool smooth = dc->st.stretchMode == HALFTONE && !t.mono && pixelWidth <= 32767 && pixelHeight <= 32767;
    if (smooth)
        DrawSmooth(t, area, d, width, height, pixels, pixelWidth, pixelHeight, stride);
    else
        DrawNearest(t, area, d, width, height, pixels, pixelWidth, pixelHeight, stride);
    TargetDone(dc, t);
    return TRUE;
}

} // namespace vt::win32
