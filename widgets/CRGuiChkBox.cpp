// CRGuiChkBox.cpp: check-box toggling by mouse and Space, focus entry state and Escape.
#include "widgets/CRGuiChkBox.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVisitor.h"

// Keeps a two-state value in m_check and remembers in m_checkAtFocus what it was when the focus
// arrived. Toggle stores the opposite state through StoreCheck and repaints; Space uses it
// directly, and CancelEdit uses it to get back to the remembered state.
CRGuiChkBox::CRGuiChkBox()
{
    m_typeName = "ChkBox";
    m_tabStop = TRUE;
}

int CRGuiChkBox::GetCheck()
{
    return m_check;
}

int CRGuiChkBox::Toggle()
{
    // The result is not checked: the state returned below is whatever StoreCheck left in m_check.
    StoreCheck(m_check ? 0 : 1);
    Invalidate();
    return m_check;
}

void CRGuiChkBox::Draw(const RECT*)
{
    if (m_root)
        m_root->DrawChkBox(this);
}

BOOL CRGuiChkBox::CanLoseFocus()
{
    return TRUE;
}

BOOL CRGuiChkBox::CancelEdit()
{
    // With two states, one toggle is enough to return, and it also writes the old state back.
    if (m_check != m_checkAtFocus)
        Toggle();
    return TRUE;
}

void CRGuiChkBox::OnFocusChange(const CRGuiPath&, const CRGuiPath&)
{
    if (m_root && m_root->GetFocusWidget() == this) {
        m_root->TakeWindowFocus();
        m_checkAtFocus = m_check;
    }
    Invalidate();
}

BOOL CRGuiChkBox::OnChar(UINT ch)
{
    if (m_readOnly)
        return CRGui::OnChar(ch);
    if (m_root)
        m_root->DispatchCommand(RGC_SHOWFOCUS, 0);
    if (ch == ' ') {
        Toggle();
        return TRUE;
    }
    return CRGui::OnChar(ch);
}

BOOL CRGuiChkBox::OnMouse(int event, UINT flags, int x, int y)
{
    if (event != RGM_LDOWN)
        return CRGui::OnMouse(event, flags, x, y);
    if (!m_root)
        return TRUE;
    // SetFocus answers FALSE when the focus is already here, so that is tested first. If the focus
    // is refused, no tracking starts.
    const BOOL focused = m_root->GetFocusWidget() == this || SetFocus(x, y);
    if (focused && !m_readOnly) {
        RECT square;
        m_root->GetCheckRect(this, &square);
        m_root->SetMouseHandler(new CRGuiMsHndlrChkBox(this, &square));
    }
    return TRUE;
}

BOOL CRGuiChkBox::Refresh(int flags)
{
    return LoadCheck(flags);
}

void CRGuiChkBox::CalcSize(int cx, int cy)
{
    int h = Metric(RGM_LINEHEIGHT);
    if (GetDrawState() & RGS_FRAMED)
        h += 2 * Metric(RGM_FRAMEWIDTH);
    m_cx = cx;
    // A line height of 18 with a frame of 1 needs 20; offered only 15, the box takes 15.
    m_cy = h < cy ? h : cy;
}

void CRGuiChkBox::Accept(CRGuiVisitor* v)
{
    v->VisitChkBox(this);
}
