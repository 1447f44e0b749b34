// CRGuiSpltV.h: the splitter that puts two panes side by side with a vertical bar between them, dragged sideways; the split is a fraction of the width or a fixed width of the left pane. After a drag the split is always proportional.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiSpltV : public CRGuiCont {
public:
    explicit CRGuiSpltV(double fraction);

    void Draw(const RECT* clip) override;
    // RGC_HDRAG with the final coordinate: the new fraction, limited to 0.1 .. 0.9.
    BOOL OnCommand(int code, INT_PTR arg, int data) override;
    // A point on the bar installs the drag handler (size cursor, drag on press).
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void CalcSize(int cx, int cy) override;

    // Fixes the left pane's width; re-lays out and repaints.
    void SetFixedSize(int size);
    // The bar in root client coordinates.
    void GetBarRect(RECT* out);

    int m_fixed = -1;
    double m_fraction;

private:
    // The bar's offset from the splitter's left.
    int BarStart() const;
};
