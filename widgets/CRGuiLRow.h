// CRGuiLRow.h: a row of a list: a container of cells that can act as a button (a click,
// double-click, Space or Return activates it). Each row class lays out its own cells.
#pragma once

#include "widgets/CRGuiCont.h"

class CRGuiLRow : public CRGuiCont {
public:
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL OnChar(UINT ch) override;
    BOOL OnKeyDown(UINT vk) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    // The focus mark: the widget frame around the row (nothing for the unframed rows of a
    // list).
    virtual void DrawFocus();
    // What a click, double-click, Space or Return does; TRUE when the row acted.
    virtual BOOL Activate();

    BOOL m_clickable = FALSE;
};
