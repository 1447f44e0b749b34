// CRGuiHScroll.h: the model of a horizontal scroll bar (the grid's): the shared model
// (CRGuiScrollModel) along x, with separate back and forward steps and no minimum thumb
// length; drawn through a root given to Draw.
//
// Hit parts: 0 none, 1 the left arrow, 2 the page area before the thumb, 3 the thumb, 4 the
// page area after it, 5 the right arrow.
#pragma once

#include "widgets/CRGuiScrollModel.h"

class CRGuiRoot;

class CRGuiHScroll : public CRGuiScrollModel {
public:
    void Set(int total, int page, int position, int step);
    void SetSteps(int back, int forward);
    double Layout(const RECT* bar, int* arrowEnd, int* trackEnd, int* thumbStart, int* thumbEnd) const;
    void HitTest(const RECT* bar, int x, int y, int* grab);
    void Draw(CRGuiRoot* root, const RECT* bar, UINT flags);
    void DragTo(const RECT* bar, int thumbStart);

    int m_backStep = 1;
    int m_fwdStep = 1;
};
