// CRGuiMinPane.h: what the two foldable panes share: their fold buttons. A press on a button
// hands the mouse to a button handler; its release folds or opens the pane through the parent
// splitter (Fold), a cancel only lets the button go.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiMinPane : public CRGuiCont {
public:
    // Button 1 or 2, in root client coordinates.
    virtual void GetButtonRect(int button, RECT* out) const = 0;

    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    int m_pressed = 0; // 0 none, else the button held down

protected:
    // How many of the buttons 1, 2 are there now.
    virtual int ButtonCount() const { return 2; }
    // Folds the pane when it is open, opens it when it is folded.
    virtual void Fold() = 0;
};
