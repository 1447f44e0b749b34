// CRBmpTrans.h: a bitmap drawn with one colour transparent.
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"

class CRBmpTrans : public CBitmap {
public:
    explicit CRBmpTrans(COLORREF transparent);
    ~CRBmpTrans() override;

    // Draws the bitmap (or the part of it) with its top-left corner at (x, y); the target stays
    // visible where the bitmap has the transparent colour. A part reaching beyond the bitmap
    // is cut at its edge.
    void Draw(CDC* dc, int x, int y, const RECT* part = nullptr);
    // The bitmap's size, read once from the bitmap.
    int GetWidth();
    int GetHeight();

private:
    void ReadSize();
    BOOL MakeMask();

    int width = 0;
    int height = 0;
    COLORREF transparent;
    HBITMAP mask = nullptr; // monochrome, 1 where transparent; made on first drawing
};
