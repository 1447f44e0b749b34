// CRGuiGRow.h: one visible line of a grid; its cells are clones of the displayed columns'
// templates, in display order. Its index among the grid's children is its line.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiGrid;

class CRGuiGRow : public CRGuiCont {
public:
    explicit CRGuiGRow(CRGuiGrid* grid);

    void Draw(const RECT* clip) override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    void CalcSize(int cx, int cy) override;

    CRGuiGrid* m_grid;
};
