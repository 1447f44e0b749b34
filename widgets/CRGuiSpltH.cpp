// CRGuiSpltH.cpp: the horizontal splitter's layout, bar and drag.
#include "widgets/CRGuiSpltH.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

#include <cmath>

// Stacks two children around a horizontal bar whose top edge comes from BarStart, which layout,
// drawing and hit testing share. The mouse over the bar installs a drag handler, and RGC_VDRAG
// later brings the final y back to OnCommand, which stores a fraction and lays out again.
CRGuiSpltH::CRGuiSpltH(double fraction) : m_fraction(fraction)
{
    m_typeName = "SpltH";
}

int CRGuiSpltH::BarStart() const
{
    const int t = Metric(RGM_GAP);
    // The fixed size belongs to the lower pane, so the bar is measured from the bottom: height
    // 200, gap 4 and fixed 50 put it at 146.
    if (m_fixed >= 0)
        return m_cy - t - m_fixed;
    return static_cast<int>(std::floor(m_cy * m_fraction + 0.5));
}

void CRGuiSpltH::GetBarRect(RECT* out)
{
    const int top = m_y + BarStart();
    ::SetRect(out, m_x, top, m_x + m_cx, top + Metric(RGM_GAP));
}

void CRGuiSpltH::SetFixedSize(int size)
{
    m_fixed = size;
    Relayout();
    Invalidate();
}

void CRGuiSpltH::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    const int top = BarStart(), bottom = top + Metric(RGM_GAP);
    if (GetCount() > 0) {
        // A fixed lower pane taller than the splitter makes top negative; the upper pane then gets
        // height 0.
        m_children[0]->child->CalcSize(cx, top > 0 ? top : 0);
        m_children[0]->x = m_children[0]->y = 0;
    }
    if (GetCount() > 1) {
        m_children[1]->child->CalcSize(cx, cy - bottom > 0 ? cy - bottom : 0);
        m_children[1]->x = 0;
        m_children[1]->y = bottom;
    }
}

void CRGuiSpltH::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT bar;
    GetBarRect(&bar);
    m_root->DrawSplitterBarH(&bar);
    CRGuiCont::Draw(clip);
}

BOOL CRGuiSpltH::OnMouse(int event, UINT flags, int x, int y)
{
    RECT bar;
    GetBarRect(&bar);
    POINT p = {x, y};
    if (m_root && ::PtInRect(&bar, p)) {
        m_root->SetMouseHandler(new CRGuiMsHndlrVDrag(this, &bar, RGC_VDRAG));
        return TRUE;
    }
    return CRGuiCont::OnMouse(event, flags, x, y);
}

BOOL CRGuiSpltH::OnCommand(int code, INT_PTR arg, int data)
{
    if (code != RGC_VDRAG)
        return CRGui::OnCommand(code, arg, data);
    // A splitter without height has nothing to divide: the drag is ignored.
    if (m_cy <= 0)
        return TRUE;
    // Half the gap is taken off because arg counts as the bar's middle, while the fraction
    // describes its top edge.
    double f = static_cast<double>(static_cast<int>(arg) - m_y - Metric(RGM_GAP) / 2) / m_cy;
    if (f < 0.1)
        f = 0.1;
    if (f > 0.9)
        f = 0.9;
    m_fraction = f;
    // Ends fixed sizing, which BarStart would otherwise prefer over the dragged fraction.
    m_fixed = -1;
    Relayout();
    Invalidate();
    return TRUE;
}
