// CRGuiBtn.cpp: button mouse tracking and commands.
#include "widgets/CRGuiBtn.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVisitor.h"

// Turns mouse events into a command for the parent chain. OnMouse hands the root a tracking
// handler on hover or press, and the button codes arriving in OnCommand then switch m_pressed and
// m_hot; the release code also calls Click.
CRGuiBtn::CRGuiBtn(int nCmd, int nData) : m_cmd(nCmd), m_data(nData)
{
    m_typeName = "Btn";
    m_tabStop = FALSE;
}

void CRGuiBtn::Click()
{
    if (m_parent)
        CRGui::OnCommand(RGC_COMMAND, m_cmd, m_data);
}

void CRGuiBtn::SetEnabled(BOOL enabled)
{
    // Reduced to TRUE or FALSE so that the comparison below does not take another nonzero value
    // for a change.
    enabled = enabled ? TRUE : FALSE;
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Invalidate();
}

void CRGuiBtn::SetReadOnly(BOOL readOnly)
{
    CRGui::SetReadOnly(readOnly);
    m_enabled = readOnly ? FALSE : TRUE;
}

void CRGuiBtn::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

void CRGuiBtn::Accept(CRGuiVisitor* v)
{
    v->VisitBtn(this);
}

BOOL CRGuiBtn::OnMouse(int event, UINT, int, int)
{
    if (!m_visible || !m_enabled || !m_root || (event != RGM_LDOWN && event != RGM_MOVE))
        return FALSE;
    RECT r;
    GetRect(&r);
    m_root->SetMouseHandler(new CRGuiMsHndlrBtn(this, &r));
    m_hot = TRUE;
    // RGC_BTNDOWN clears m_hot again, so a press ends up pressed and not hot, while a hover stays
    // hot.
    if (event == RGM_LDOWN)
        OnCommand(RGC_BTNDOWN, 0, 0);
    Invalidate();
    return FALSE;
}

BOOL CRGuiBtn::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    switch (code) {
    case RGC_BTNDOWN:
        m_pressed = TRUE;
        m_hot = FALSE;
        Invalidate();
        return TRUE;
    case RGC_BTNUP:
        Click();
        m_pressed = FALSE;
        m_hot = TRUE;
        Invalidate();
        return TRUE;
    case RGC_BTNCANCEL:
        m_pressed = FALSE;
        m_hot = FALSE;
        Invalidate();
        return TRUE;
    default:
        return CRGui::OnCommand(code, arg, data);
    }
}
