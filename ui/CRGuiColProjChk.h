// CRGuiColProjChk.h: the "Active" cell of the project grid: a box with a tick (sprite 23)
// for an active project, an empty one (22) for an inactive one. A click on the picture
// toggles the project's Inactive flag and saves the project record at once.
#pragma once

#include "widgets/CRGui.h"

class CRGuiColProjChk : public CRGui {
public:
    CRGuiColProjChk();

    BOOL IsCloneable() override { return TRUE; }
    // A cell with the template's font, justification, colour and state.
    CRGui* Clone() override;
    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // A left press on the picture presses it (a release inside toggles); elsewhere in the
    // cell a press makes the cell the focus.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    // RGC_BTNUP from the picture's press: toggles and saves the row's project.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    BOOL Refresh(int) override { return ValueLoad(); }

    // inactive = the row's project's Inactive flag (TRUE without a record); TRUE when changed.
    virtual BOOL ValueLoad();
    // The picture's rectangle, centred in the cell.
    void GetSpriteRect(RECT* out) const;

    BOOL m_inactive = TRUE;
};
