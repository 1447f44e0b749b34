// CRGuiGRow.h: one visible line of a grid; its cells are clones of the displayed columns'
// templates, in display order. Its index among the grid's children is its line.
#pragma once

#include "widgets/CRGuiCont.h"

#include <vector>

class CRGuiGrid;

class CRGuiGRow : public CRGuiCont {
public:
    explicit CRGuiGRow(CRGuiGrid* grid);

    void Draw(const RECT* clip) override;
    // Draws the row like Draw, except that the line after each column whose x lies in
    // [lineLeft, lineRight) is left out and its x added to lines, so that the grid can draw
    // it once down a run of rows. When a column starts at or before the line of the one
    // before it (that cell would paint over the line), nothing is drawn and it returns FALSE.
    BOOL DrawLeavingLines(const RECT* clip, int lineLeft, int lineRight, std::vector<int>& lines);
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    void CalcSize(int cx, int cy) override;

    CRGuiGrid* m_grid;

private:
    void DrawRow(const RECT* clip, int lineLeft, int lineRight, std::vector<int>* lines);
};
