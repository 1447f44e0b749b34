// CRGuiLRow.cpp: list rows as buttons and their focus mark.
#include "widgets/CRGuiLRow.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

// Lets a list row behave as a button. A left press on a focused, clickable row installs a button
// mouse handler, whose RGC_BTNUP comes back through OnCommand to Activate; a double-click, Space
// and Return call Activate directly and go on to the container when it answers FALSE.
BOOL CRGuiLRow::Activate()
{
    return FALSE;
}

void CRGuiLRow::DrawFocus()
{
    if (!m_root)
        return;
    const UINT state = GetDrawState();
    // An empty rectangle is used to measure the frame: an inset of 2 gives left 2 and right -2, so
    // the subtractions below widen the row by 2 on each side.
    RECT frame = {0, 0, 0, 0};
    m_root->AdjustFrameRect(&frame, state);
    RECT r;
    GetRect(&r);
    // AdjustFrameRect moved the empty rectangle's edges inward by the frame widths.
    r.left -= frame.left;
    r.top -= frame.top;
    r.right -= frame.right;
    r.bottom -= frame.bottom;
    m_root->DrawWidgetFrame(&r, state);
}

BOOL CRGuiLRow::OnMouse(int event, UINT flags, int x, int y)
{
    if (event == RGM_LDBLCLK && Activate())
        return TRUE;
    if (event == RGM_LDOWN && m_tabStop && m_root) {
        const BOOL focused = m_root->GetFocusWidget() == this || SetFocus(x, y);
        if (focused && m_clickable) {
            RECT r;
            GetRect(&r);
            m_root->SetMouseHandler(new CRGuiMsHndlrBtn(this, &r));
            Invalidate();
            return TRUE;
        }
    }
    return CRGuiCont::OnMouse(event, flags, x, y);
}

BOOL CRGuiLRow::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_BTNUP) {
        Activate();
        Invalidate();
        return TRUE;
    }
    return CRGuiCont::OnCommand(code, arg, data);
}

BOOL CRGuiLRow::OnChar(UINT ch)
{
    if (ch == ' ' && Activate())
        return TRUE;
    return CRGuiCont::OnChar(ch);
}

BOOL CRGuiLRow::OnKeyDown(UINT vk)
{
    if (vk == VK_RETURN && Activate())
        return TRUE;
    return CRGuiCont::OnKeyDown(vk);
}
