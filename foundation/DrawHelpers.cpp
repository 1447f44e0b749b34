// DrawHelpers.cpp: button frames, outside bands and centred image-list images.
#include "foundation/DrawHelpers.h"

#include "platform/win32/sysparams.h"

namespace {

// The frame's pens, made on first use and kept for the process (user-interface thread only).
struct FramePens {
    // The colours are read once, when the pens are made; a later change of the system colours does
    // not reach them.
    CPen darkShadow{PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW)};
    CPen shadow{PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)};
    CPen highlight{PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)};
};

FramePens& Pens()
{
    static FramePens* pens = new FramePens; // never freed: kept until the process ends
    return *pens;
}

// From (left, bottom - k) up to (left, top) and on to (right - 1, top).
void TopLeftEdge(CDC* dc, const RECT& r, int k)
{
    // LineTo leaves out its end pixel, so (right - 1, top) stays unpainted and the current
    // position is left there for BottomRightEdge. k = 1 starts in the bottom row, k = 2 one row
    // above it.
    dc->MoveTo(r.left, r.bottom - k);
    dc->LineTo(r.left, r.top);
    dc->LineTo(r.right - 1, r.top);
}

// On from the current position to (right - 1, bottom - 1) and to (endX, bottom - 1).
void BottomRightEdge(CDC* dc, const RECT& r, int endX)
{
    // Needs the current position at (right - 1, top), left by TopLeftEdge or set with MoveTo. The
    // end pixel is not painted: endX = left - 1 covers the bottom-left corner, endX = left leaves
    // it as it is.
    dc->LineTo(r.right - 1, r.bottom - 1);
    dc->LineTo(endX, r.bottom - 1);
}

void DrawImageRop(CDC* dc, CImageList* list, int index, const RECT* r, COLORREF colour, DWORD rop)
{
    int origin[2], size[2], pos[2];
    CenterImageInRect(list, r, origin, size, pos);
    // The brush supplies the pattern (P) that the raster operation combines with the image and the
    // target.
    CBrush brush(colour);
    CBrush* old = dc->SelectObject(&brush);
    IMAGELISTDRAWPARAMS p;
    p.hdcDst = dc->m_hDC;
    p.i = index;
    p.x = pos[0];
    p.y = pos[1];
    p.cx = size[0];
    p.cy = size[1];
    p.xBitmap = origin[0];
    p.yBitmap = origin[1];
    p.rgbBk = colour;
    p.rgbFg = colour;
    p.fStyle = ILD_TRANSPARENT | ILD_IMAGE | ILD_ROP;
    p.dwRop = rop;
    list->DrawIndirect(&p);
    // The brush must be out of the device context before it is destroyed at the end of this
    // function.
    dc->SelectObject(old);
}

} // namespace

void Draw3dFrame(CDC* dc, RECT* r, UINT flags)
{
    FramePens& pens = Pens();
    CPen* old;
    if (!(flags & DRAW3D_FLAT)) {
        // old is the caller's pen. The later SelectObject calls return our own pens, so only this
        // result is kept, for the restore at the end.
        old = dc->SelectObject(&pens.darkShadow);
        // The focus ring comes first and shrinks r, so the pushed or raised frame lies one pixel
        // further in. A 40 by 20 button at (0, 0) gives r = 1, 1, 39, 19 and a dotted rectangle 2,
        // 2, 37, 17, which is also the r returned when it is not pushed.
        if (flags & DRAW3D_FOCUS) {
            TopLeftEdge(dc, *r, 1);
            BottomRightEdge(dc, *r, r->left);
            ::InflateRect(r, -1, -1);
            RECT focus{r->left + 1, r->top + 1, r->right - 2, r->bottom - 2};
            dc->DrawFocusRect(&focus);
        }
        if (flags & DRAW3D_PUSHED) {
            TopLeftEdge(dc, *r, 1);
            dc->SelectObject(&pens.highlight);
            BottomRightEdge(dc, *r, r->left);
            ::InflateRect(r, -1, -1);
            dc->SelectObject(&pens.shadow);
            TopLeftEdge(dc, *r, 1);
            // The inner shadow line runs along the left and top only, so only these sides move in.
            // Content laid out in r then shifts right and down.
            r->left += 1;
            r->top += 1;
        } else {
            dc->SelectObject(&pens.highlight);
            // k = 2 leaves the bottom-left pixel to the dark line, which ends at left - 1 to cover
            // it.
            TopLeftEdge(dc, *r, 2);
            dc->SelectObject(&pens.darkShadow);
            BottomRightEdge(dc, *r, r->left - 1);
            ::InflateRect(r, -1, -1);
            dc->SelectObject(&pens.shadow);
            // No TopLeftEdge with this pen comes before, so the start must be set by hand.
            dc->MoveTo(r->right - 1, r->top);
            BottomRightEdge(dc, *r, r->left - 1);
            r->right -= 1;
            r->bottom -= 1;
        }
    } else {
        old = dc->SelectObject(&pens.shadow);
        // Pushed wins over focus here. With neither flag a flat button gets no frame and r stays
        // as it was.
        if (flags & DRAW3D_PUSHED) {
            TopLeftEdge(dc, *r, 2);
            dc->SelectObject(&pens.highlight);
            BottomRightEdge(dc, *r, r->left - 1);
            ::InflateRect(r, -1, -1);
        } else if (flags & DRAW3D_FOCUS) {
            dc->MoveTo(r->right - 1, r->top);
            BottomRightEdge(dc, *r, r->left - 1);
            dc->SelectObject(&pens.highlight);
            TopLeftEdge(dc, *r, 2);
            ::InflateRect(r, -1, -1);
        }
    }
    dc->SelectObject(old);
}

void FillOutsideRect(CDC* dc, const RECT* outer, const RECT* inner)
{
    HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    RECT band;
    // Each band takes the full length of outer, so corners may be painted twice. FillRect leaves
    // out the right and bottom edge, so a band ends just before inner. A side where inner reaches
    // or passes outer gets no band.
    if (outer->left < inner->left) {
        band = *outer;
        band.right = inner->left;
        ::FillRect(dc->m_hDC, &band, white);
    }
    if (outer->top < inner->top) {
        band = *outer;
        band.bottom = inner->top;
        ::FillRect(dc->m_hDC, &band, white);
    }
    if (inner->right < outer->right) {
        band = *outer;
        band.left = inner->right;
        ::FillRect(dc->m_hDC, &band, white);
    }
    if (inner->bottom < outer->bottom) {
        band = *outer;
        band.top = inner->bottom;
        ::FillRect(dc->m_hDC, &band, white);
    }
}

void CenterImageInRect(CImageList* list, const RECT* r, int origin[2], int size[2], int pos[2])
{
    // Zero sizes stand if the list gives none; the image is then empty and pos is the centre of r.
    int image[2] = {0, 0};
    ::ImageList_GetIconSize(list->m_hImageList, &image[0], &image[1]);
    const int start[2] = {r->left, r->top};
    const int extent[2] = {r->right - r->left, r->bottom - r->top};
    for (int axis = 0; axis < 2; ++axis) {
        if (extent[axis] < image[axis]) {
            // Image larger than r: an image 32 wide in 20 gives origin 6 and size 20, the middle
            // part.
            origin[axis] = (image[axis] - extent[axis]) >> 1;
            size[axis] = extent[axis];
            pos[axis] = start[axis];
        } else {
            origin[axis] = 0;
            size[axis] = image[axis];
            // An image 16 wide in 40 starts 12 in; an odd rest puts the extra pixel on the right
            // or bottom.
            pos[axis] = start[axis] + ((extent[axis] - image[axis]) >> 1);
        }
    }
}

void DrawImageCentered(CDC* dc, CImageList* list, int index, const RECT* r)
{
    int origin[2], size[2], pos[2];
    CenterImageInRect(list, r, origin, size, pos);
    IMAGELISTDRAWPARAMS p;
    p.hdcDst = dc->m_hDC;
    p.i = index;
    p.x = pos[0];
    p.y = pos[1];
    p.cx = size[0];
    p.cy = size[1];
    p.xBitmap = origin[0];
    p.yBitmap = origin[1];
    p.fStyle = ILD_NORMAL;
    p.dwRop = SRCCOPY;
    list->DrawIndirect(&p);
}

void DrawImageRopPSDPxax(CDC* dc, CImageList* list, int index, const RECT* r, COLORREF colour)
{
    // The operation is P ^ (S & (D ^ P)): S = 0 leaves P, the brush, and S = 1 leaves D, the
    // target.
    DrawImageRop(dc, list, index, r, colour, 0x00B8074Au);
}

void DrawImageRopDSPDxax(CDC* dc, CImageList* list, int index, const RECT* r, COLORREF colour)
{
    // D ^ (S & (P ^ D)), with the roles of black and white swapped: S = 1 gives P and S = 0 gives
    // D.
    DrawImageRop(dc, list, index, r, colour, 0x00E20746u);
}
