// CRGuiMinBottom.h: a lower pane with a title bar that folds away by a click. The bar has a
// fold button at each end; either one toggles the parent horizontal splitter between its
// proportional split and a fixed lower pane of the bar's height. Whether the pane is folded
// is the splitter's fixed size, so dragging the bar opens it as well.
#pragma once

#include "widgets/CRGuiCont.h"

#include "platform/mfc/CString.h"

class CRGuiMinBottom : public CRGuiCont {
public:
    // The caption and the image-store colours of the bar, its outline and its text.
    CRGuiMinBottom(const char* caption, int barColour, int frameColour, int textColour);

    // The parent splitter keeps the pane at a fixed size.
    BOOL IsCollapsed() const;
    // Button 1 (left) or 2 (right), in root client coordinates.
    void GetButtonRect(int button, RECT* out) const;

    void Draw(const RECT* clip) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL OnCommand(int code, INT_PTR arg, int data) override;
    void CalcSize(int cx, int cy) override;

    int m_barHeight;
    int m_textHeight = 0;
    int m_pressed = 0; // 0 none, 1 left button, 2 right button
    COLORREF m_barColour;
    COLORREF m_frameColour;
    COLORREF m_textColour;
    CString m_caption;
};
