// CRGuiSpltH.h: the splitter that stacks two panes with a horizontal bar between them, dragged up and down; the split is a fraction of the height or a fixed height of the lower pane. After a drag the split is always proportional.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiSpltH : public CRGuiCont {
public:
    explicit CRGuiSpltH(double fraction);

    void Draw(const RECT* clip) override;
    // RGC_VDRAG with the final coordinate: the new fraction, limited to 0.1 .. 0.9.
    BOOL OnCommand(int code, INT_PTR arg, int data) override;
    // A point on the bar installs the drag handler (size cursor, drag on press).
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    void CalcSize(int cx, int cy) override;

    // Fixes the lower pane's height; re-lays out and repaints.
    void SetFixedSize(int size);
    // The bar in root client coordinates.
    void GetBarRect(RECT* out);

    int m_fixed = -1;
    double m_fraction;

private:
    // The bar's offset from the splitter's top.
    int BarStart() const;
};
