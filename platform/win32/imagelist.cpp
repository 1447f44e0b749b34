// imagelist.cpp: image lists kept as pixel and mask arrays, drawn through a DC's clip.
#include "platform/win32/imagelist.h"

#include "platform/win32/gdi_impl.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>

// Keeps each image as an array of 0xRRGGBB pixels plus a transparency flag per pixel, and draws
// them straight into a DC's surface. A handle is looked up in the set of live lists before it is
// read, so a destroyed or unknown handle fails without being dereferenced. Adding cuts a bitmap
// into columns. Plain and indirect drawing meet in DrawPart, except for ILD_ROP, which composes a
// scratch bitmap and blits it. The mutex guards the set alone, not the images.
struct _IMAGELIST {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    struct Image {
        std::vector<uint32_t> pixels;
        std::vector<bool> transparent;
    };
    std::vector<Image> images;
};

using namespace vt::win32::detail;

namespace {

std::mutex g_lock;
std::unordered_set<HIMAGELIST>& Lists()
{
    static std::unordered_set<HIMAGELIST> lists;
    return lists;
}

// Compares the pointer only. The lock is released on return, so a list must not be destroyed while
// another call still uses it.
HIMAGELIST Find(HIMAGELIST list)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return Lists().count(list) ? list : nullptr;
}

// Adds the images of `bitmap`; `isTransparent` decides per pixel (x, y of the bitmap).
template <class F> int AddImages(HIMAGELIST list, HBITMAP bitmap, F isTransparent)
{
    HBITMAP__* b = AsBitmap(bitmap);
    if (!Find(list) || !b)
        return -1;
    b->surface->flush();
    int first = static_cast<int>(list->images.size());
    // Only whole images are cut: a bitmap 50 wide with cx 16 gives images at 0, 16 and 32, and the
    // last 2 columns are dropped.
    for (int left = 0; left + list->cx <= b->width; left += list->cx) {
        _IMAGELIST::Image img;
        img.pixels.resize(static_cast<size_t>(list->cx * list->cy), 0);
        img.transparent.resize(img.pixels.size(), false);
        // Rows below a bitmap shorter than cy keep the initial 0 and count as opaque.
        for (int y = 0; y < list->cy && y < b->height; ++y)
            for (int x = 0; x < list->cx; ++x) {
                size_t i = static_cast<size_t>(y * list->cx + x);
                img.pixels[i] = b->surface->pixel(left + x, y) & 0xFFFFFF;
                // Without ILC_MASK the predicate is not asked, so a mask or mask colour has no
                // effect and the whole image is opaque.
                img.transparent[i] = (list->flags & ILC_MASK) && isTransparent(left + x, y, img.pixels[i]);
            }
        list->images.push_back(std::move(img));
    }
    return first;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* list = new _IMAGELIST;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    std::lock_guard<std::mutex> lock(g_lock);
    Lists().insert(list);
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // erase answers 0 for a handle that is not live, so a second destroy returns FALSE and
        // never reaches the delete.
        if (!Lists().erase(list))
            return FALSE;
    }
    delete list;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    HBITMAP__* m = AsBitmap(mask);
    if (m)
        m->surface->flush();
    // The mask is read at bitmap coordinates, not per image, so it must be laid out like the
    // bitmap. Pixels beyond a smaller mask, or without any mask, are opaque.
    return AddImages(list, image, [&](int x, int y, uint32_t) {
        return m && x < m->width && y < m->height && (m->surface->pixel(x, y) & 0xFFFFFF) != 0;
    });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor)
{
    // Stored pixels and COLORREF order their channels differently, so the key is converted once
    // before the comparisons.
    uint32_t key = PixelFromColor(maskColor);
    return AddImages(list, image, [&](int, int, uint32_t px) { return px == key; });
}

namespace {

// Draws the part (sx, sy, cx, cy) of image `index` at (x, y); `bk` is the colour of the
// transparent pixels when the style asks for it (CLR_NONE: left alone).
BOOL DrawPart(HIMAGELIST list, int index, HDC hdc, int x, int y, int sx, int sy, int cx, int cy, UINT style, COLORREF bk)
{
    HDC__* dc = AsDc(hdc);
    Target t;
    if (!Find(list) || !dc || index < 0 || index >= static_cast<int>(list->images.size()) || !GetTarget(dc, t))
        return FALSE;
    t.surface->flush();
    const auto& img = list->images[static_cast<size_t>(index)];
    // Only the corner goes through the DC's mapping; from there one image pixel is one device
    // pixel, so images are not scaled.
    POINT o = ToDevice(dc, x, y);
    bool fillBack = bk != CLR_NONE && !(style & ILD_TRANSPARENT);
    // With sx 4 and cx 8, columns 4 to 11 land at o.x to o.x + 7. A part reaching outside the
    // image is cut, but the rest keeps its place.
    for (int iy = std::max(sy, 0); iy < list->cy && iy < sy + cy; ++iy)
        for (int ix = std::max(sx, 0); ix < list->cx && ix < sx + cx; ++ix) {
            int dx = o.x + ix - sx, dy = o.y + iy - sy;
            // The clip is tested in the DC's device coordinates; the target's origin is added only
            // when the row is addressed.
            if (!t.clip.contains(dx, dy))
                continue;
            size_t i = static_cast<size_t>(iy * list->cx + ix);
            uint32_t v;
            // ILD_MASK is tested first, so it writes every pixel inside the clip and ignores the
            // background colour.
            if (style & ILD_MASK)
                v = img.transparent[i] ? 0xFFFFFF : 0;
            else if (img.transparent[i] && !fillBack)
                continue;
            else
                v = img.transparent[i] ? PixelFromColor(bk) : img.pixels[i];
            t.surface->row(t.origin.y + dy)[t.origin.x + dx] = v;
        }
    TargetDone(dc, t);
    return TRUE;
}

} // namespace

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style)
{
    // Find must succeed before the arguments are evaluated, because they read the list's fields.
    return Find(list) ? DrawPart(list, index, hdc, x, y, 0, 0, list->cx, list->cy, style, list->bk) : FALSE;
}

BOOL ImageList_DrawIndirect(const IMAGELISTDRAWPARAMS* p)
{
    // The index is checked here too because the ILD_ROP path reads the image without DrawPart.
    if (!p || !Find(p->himl) || p->i < 0 || p->i >= static_cast<int>(p->himl->images.size()))
        return FALSE;
    HIMAGELIST list = p->himl;
    int cx = p->cx > 0 ? p->cx : list->cx, cy = p->cy > 0 ? p->cy : list->cy;
    if (!(p->fStyle & ILD_ROP)) {
        COLORREF bk = p->rgbBk == CLR_DEFAULT ? list->bk : p->rgbBk;
        return DrawPart(list, p->i, p->hdcDst, p->x, p->y, p->xBitmap, p->yBitmap, cx, cy, p->fStyle, bk);
    }
    // The image's own pixels combined with the target and its brush by the raster operation:
    // put them on a scratch bitmap, then copy that with the operation.
    HDC scratch = CreateCompatibleDC(p->hdcDst);
    HBITMAP bits = CreateBitmap(cx, cy, 1, 32, nullptr);
    // Stays null if either the DC or the bitmap could not be made; drawing is then skipped and the
    // answer is FALSE.
    HGDIOBJ old = scratch && bits ? SelectObject(scratch, bits) : nullptr;
    BOOL ok = FALSE;
    if (old) {
        HBITMAP__* b = AsBitmap(bits);
        const auto& img = list->images[static_cast<size_t>(p->i)];
        b->surface->flush();
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                int ix = p->xBitmap + x, iy = p->yBitmap + y;
                bool inside = ix >= 0 && iy >= 0 && ix < list->cx && iy < list->cy;
                b->surface->row(y)[x] = inside ? img.pixels[static_cast<size_t>(iy * list->cx + ix)] : 0xFFFFFF;
            }
        // The pixels were written directly, behind the surface's back, so it is told before BitBlt
        // reads it.
        b->surface->markDirty();
        ok = BitBlt(p->hdcDst, p->x, p->y, cx, cy, scratch, 0, 0, p->dwRop);
        // A bitmap has to be selected out of its DC before it is deleted.
        SelectObject(scratch, old);
    }
    DeleteObject(bits);
    DeleteDC(scratch);
    return ok;
}

int ImageList_GetImageCount(HIMAGELIST list) { return Find(list) ? static_cast<int>(list->images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    if (!Find(list))
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    // CLR_NONE is also the answer for a list without a background, so callers cannot tell the two
    // apart.
    if (!Find(list))
        return CLR_NONE;
    COLORREF old = list->bk;
    list->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return Find(list) ? list->bk : CLR_NONE; }
