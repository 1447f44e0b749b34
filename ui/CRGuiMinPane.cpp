// CRGuiMinPane.cpp: the fold buttons of the foldable panes.
#include "ui/CRGuiMinPane.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

// Turns a press on a fold button into a mouse handler on the root, whose later command ends the
// press. OnMouse sets m_pressed and OnCommand clears it, both redrawing the pane.
BOOL CRGuiMinPane::OnMouse(int event, UINT flags, int x, int y)
{
    if (event == RGM_LDOWN && m_root) {
        // ButtonCount is asked at each press, so a button that is absent just now cannot be hit.
        for (int button = 1; button <= ButtonCount(); ++button) {
            RECT r;
            GetButtonRect(button, &r);
            POINT p = {x, y};
            if (::PtInRect(&r, p)) {
                m_pressed = button;
                m_root->SetMouseHandler(new CRGuiMsHndlrBtn(this, &r));
                Invalidate();
                return TRUE;
            }
        }
    }
    return CRGuiCont::OnMouse(event, flags, x, y);
}

BOOL CRGuiMinPane::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_BTNUP || code == RGC_BTNCANCEL) {
        if (code == RGC_BTNUP)
            Fold();
        m_pressed = 0;
        Invalidate();
        return TRUE;
    }
    return CRGui::OnCommand(code, arg, data);
}
