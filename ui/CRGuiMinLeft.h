// CRGuiMinLeft.h: the left pane of a panel window: a coloured strip down its left side with a
// vertical caption picture, and a title bar on top. Folding leaves only the strip: the parent
// vertical splitter then keeps the pane at the strip's width. The left button (in the strip)
// toggles always; the right one (in the bar) only while the pane is open.
#pragma once

#include "ui/CRGuiMinPane.h"

#include "platform/mfc/CString.h"

class CRGuiMinLeft : public CRGuiMinPane {
public:
    // The caption, the strip's picture (a sprite, or -1 for none) and the image-store colour
    // of strip and bar.
    CRGuiMinLeft(const char* caption, int captionSprite, int colour);

    BOOL IsCollapsed() const;
    void GetButtonRect(int button, RECT* out) const override;

    void Draw(const RECT* clip) override;
    void CalcSize(int cx, int cy) override;

    int m_barHeight;
    int m_stripWidth;
    int m_textHeight = 0;
    int m_captionSprite;
    COLORREF m_colour;
    CString m_caption;

protected:
    // Folded, the strip has only its first button.
    int ButtonCount() const override;
    void Fold() override;
};
