// CRBmpTrans.cpp: transparent bitmaps drawn through a mask and two XOR copies.
#include "foundation/CRBmpTrans.h"

// Draws a bitmap so that pixels of one colour let the target show through. Draw reads the size,
// has MakeMask build a monochrome mask on first use, and combines target, image and mask in an
// off-screen bitmap before one final copy to the target. Size and mask are kept in the object for
// later calls, and the destructor deletes the mask.
CRBmpTrans::CRBmpTrans(COLORREF transparentColour) : transparent(transparentColour) {}

CRBmpTrans::~CRBmpTrans()
{
    if (mask)
        ::DeleteObject(mask);
}

void CRBmpTrans::ReadSize()
{
    // A size that is already known is kept. If GetBitmap fails, the size stays as it was and Draw
    // stops on zero.
    if (width > 0 && height > 0)
        return;
    BITMAP bm;
    if (GetBitmap(&bm)) {
        width = bm.bmWidth;
        height = bm.bmHeight;
    }
}

int CRBmpTrans::GetWidth()
{
    ReadSize();
    return width;
}

int CRBmpTrans::GetHeight()
{
    ReadSize();
    return height;
}

// Needs width and height, so ReadSize must have run before. Returns FALSE only if the mask bitmap
// cannot be created.
BOOL CRBmpTrans::MakeMask()
{
    if (mask)
        return TRUE;
    mask = ::CreateBitmap(width, height, 1, 1, nullptr);
    if (!mask)
        return FALSE;
    // Copying colour onto monochrome: pixels of the source's background colour become white.
    HDC src = ::CreateCompatibleDC(nullptr);
    HDC dst = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = ::SelectObject(src, m_hObject);
    HGDIOBJ oldDst = ::SelectObject(dst, mask);
    ::SetBkColor(src, transparent);
    ::BitBlt(dst, 0, 0, width, height, src, 0, 0, SRCCOPY);
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    return TRUE;
}

void CRBmpTrans::Draw(CDC* dc, int x, int y, const RECT* part)
{
    ReadSize();
    if (!m_hObject || width <= 0 || height <= 0)
        return;
    int sx = 0, sy = 0, w = width, h = height;
    if (part) {
        sx = part->left;
        sy = part->top;
        // The part is cut at the bitmap's edge: with width 32, left 20 and right 40, w is 12
        // instead of 20.
        w = part->right > width ? width - part->left : part->right - part->left;
        h = part->bottom > height ? height - part->top : part->bottom - part->top;
    }
    if (w <= 0 || h <= 0 || !MakeMask())
        return;

    HDC image = ::CreateCompatibleDC(dc->m_hDC);
    HDC masks = ::CreateCompatibleDC(dc->m_hDC);
    HDC scratch = ::CreateCompatibleDC(dc->m_hDC);
    HBITMAP scratchBits = ::CreateCompatibleBitmap(dc->m_hDC, w, h);
    // With target d and image s, a white mask pixel gives d^s^s = d, so the target stays. A black
    // one gives 0^s = s, so the image shows.
    if (image && masks && scratch && scratchBits) {
        HGDIOBJ oldImage = ::SelectObject(image, m_hObject);
        HGDIOBJ oldMask = ::SelectObject(masks, mask);
        HGDIOBJ oldScratch = ::SelectObject(scratch, scratchBits);
        ::BitBlt(scratch, 0, 0, w, h, dc->m_hDC, x, y, SRCCOPY);
        // Monochrome onto colour: 1 bits take the background colour (white), 0 bits the text
        // colour (black), so the AND keeps the target only where the mask is white.
        ::SetBkColor(scratch, 0xFFFFFF);
        ::SetTextColor(scratch, 0x000000);
        ::BitBlt(scratch, 0, 0, w, h, image, sx, sy, SRCINVERT);
        ::BitBlt(scratch, 0, 0, w, h, masks, sx, sy, SRCAND);
        ::BitBlt(scratch, 0, 0, w, h, image, sx, sy, SRCINVERT);
        ::BitBlt(dc->m_hDC, x, y, w, h, scratch, 0, 0, SRCCOPY);
        ::SelectObject(image, oldImage);
        ::SelectObject(masks, oldMask);
        ::SelectObject(scratch, oldScratch);
    }
    // By now the bitmap is no longer selected into scratch, which DeleteObject requires.
    if (scratchBits)
        ::DeleteObject(scratchBits);
    ::DeleteDC(image);
    ::DeleteDC(masks);
    ::DeleteDC(scratch);
}
