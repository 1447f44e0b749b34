// CRGuiListQrv.h: the framed list of the application's property lists (the page editor's and
// the catalogue search form's): no header band, rows of the image store's row height from the
// first visible row, a white body inside an accent frame between 2-pixel field-coloured side
// strips, and a scroll bar when not every row fits. The row area lies 5 pixels in from the
// left, 6 pixels plus the scroll bar's width in from the right, and 1 pixel in from the top
// and the bottom.
#pragma once

#include "widgets/CRGuiList.h"

class CRGuiListQrv : public CRGuiList {
public:
    // The row area: it sets the origin and answers the size (the list's own right and bottom
    // edges for -1).
    int ContentWidth(int* x0, int right = -1);
    int ContentHeight(int* y0, int bottom = -1);

    // Sizes the list, sets the scroll model and lays every row out at the row area's width.
    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // The bar takes a press on it; events outside the row area go nowhere.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    int GetRowHeight() override;
    int GetHeaderHeight() override;
    int GetMarginY() override { return 1; }
    int GetMarginX() override { return 5; }
};
