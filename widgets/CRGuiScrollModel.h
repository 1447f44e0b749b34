// CRGuiScrollModel.h: what both scroll-bar models share: total, page, position in units, the
// thumb's pixel lag while dragged, the part under a press, and the geometry along one axis
// that turns them into arrows, track and thumb. CRGuiVScroll and CRGuiHScroll only choose
// the axis (y or x) and the minimum thumb length.
//
// Hit parts: 0 none, 1 the back arrow, 2 the page area before the thumb, 3 the thumb, 4 the
// page area after it, 5 the forward arrow.
#pragma once

#include "platform/win32/types.h"

class CRGuiScrollModel {
public:
    // Keeps the position within 0 .. total - page.
    void Clamp();

    int m_total = 1;
    int m_page = 1;
    int m_pos = 0;
    int m_thumbOffset = 0;
    int m_hit = 0;
    BOOL m_active = TRUE;

protected:
    // The bar runs from `a` to `b` along its axis and is `t` thick across it; arrows are
    // squares of t. Answers pixels per unit (0 when there is no room for arrows).
    double LayoutAxis(int a, int b, int t, int minThumb, int* arrowEnd, int* trackEnd, int* thumbStart,
                      int* thumbEnd) const;
    // Stores the hit part for `along` (and the grab offset on the thumb); `inside` tells
    // whether the point lies on the bar at all.
    void HitAxis(BOOL inside, int a, int b, int t, int minThumb, int along, int* grab);
    // Positions the thumb to start at `thumbStart`; the position moves in whole units.
    void DragAxis(int a, int b, int t, int minThumb, int thumbStart);
};
