// CRGuiVScroll.h: the model of a vertical scroll bar drawn by the root: the shared model
// (CRGuiScrollModel) along y, with one step and the root's minimum thumb length.
//
// Hit parts: 0 none, 1 the up arrow, 2 the page area above the thumb, 3 the thumb, 4 the page
// area below it, 5 the down arrow.
#pragma once

#include "widgets/CRGuiScrollModel.h"

class CRGuiRoot;

class CRGuiVScroll : public CRGuiScrollModel {
public:
    explicit CRGuiVScroll(CRGuiRoot* root = nullptr) : m_root(root) {}

    void Set(int total, int page, int position, int step);
    // Geometry along y; answers pixels per unit (0 when there is no room for arrows).
    double Layout(const RECT* bar, int* arrowEnd, int* trackEnd, int* thumbStart, int* thumbEnd) const;
    // Stores the hit part for the point (and the grab offset on the thumb).
    void HitTest(const RECT* bar, int x, int y, int* grab);
    void Draw(const RECT* bar, UINT flags);
    // Positions the thumb to start at `thumbStart`; the position moves in whole units.
    void DragTo(const RECT* bar, int thumbStart);

    int m_step = 1;
    CRGuiRoot* m_root = nullptr;

private:
    int MinThumb() const;
};
