// CRGuiMinBottom.h: a lower pane with a title bar that folds away by a click. The bar has a
// fold button at each end; either one toggles the parent horizontal splitter between its
// proportional split and a fixed lower pane of the bar's height. Whether the pane is folded
// is the splitter's fixed size, so dragging the bar opens it as well.
#pragma once

#include "ui/CRGuiMinPane.h"

#include "platform/mfc/CString.h"

class CRGuiMinBottom : public CRGuiMinPane {
public:
    // The caption and the image-store colours of the bar, its outline and its text.
    CRGuiMinBottom(const char* caption, int barColour, int frameColour, int textColour);

    // The parent splitter keeps the pane at a fixed size.
    BOOL IsCollapsed() const;
    // Button 1 (left) or 2 (right), in root client coordinates.
    void GetButtonRect(int button, RECT* out) const override;

    void Draw(const RECT* clip) override;
    void CalcSize(int cx, int cy) override;

    int m_barHeight;
    int m_textHeight = 0;
    COLORREF m_barColour;
    COLORREF m_frameColour;
    COLORREF m_textColour;
    CString m_caption;

protected:
    void Fold() override;
};
