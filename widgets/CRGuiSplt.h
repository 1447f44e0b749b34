// CRGuiSplt.h: what both splitters share: two panes divided by a bar along one axis, the
// split a fraction of the length or a fixed length of one pane, the bar drawn by the root and
// dragged along the axis. CRGuiSpltH and CRGuiSpltV only choose the axis. After a drag the
// split is always proportional.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiSplt : public CRGuiCont {
public:
    void Draw(const RECT* clip) override;
    // The drag code of the axis (RGC_VDRAG stacked, RGC_HDRAG side by side) with the final
    // coordinate: the new fraction, limited to 0.1 .. 0.9.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    // A point on the bar installs the drag handler (size cursor, drag on press).
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void CalcSize(int cx, int cy) override;

    // Fixes the size of the fixed pane (the lower one stacked, the left one side by side);
    // re-lays out and repaints.
    void SetFixedSize(int size);
    // The bar in root client coordinates.
    void GetBarRect(RECT* out);

    int m_fixed = -1;
    double m_fraction;

protected:
    // `sideBySide`: panes left and right of a vertical bar; else stacked above and below a
    // horizontal one.
    CRGuiSplt(double fraction, BOOL sideBySide);

private:
    // Positions and lengths along the axis.
    int Along(int x, int y) const { return m_sideBySide ? x : y; }
    int Length() const { return Along(m_cx, m_cy); }
    int Origin() const { return Along(m_x, m_y); }
    int DragCode() const;
    // The bar's offset from the splitter's start along the axis.
    int BarStart() const;

    BOOL m_sideBySide;
};
