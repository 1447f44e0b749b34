// CRGuiSpltV.cpp: the vertical splitter's layout, bar and drag.
#include "widgets/CRGuiSpltV.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

#include <cmath>

// Places two children side by side around a vertical bar, with BarStart giving the bar's left edge
// to layout, drawing and hit testing alike. The mouse over the bar installs a drag handler, and
// its RGC_HDRAG command returns the final x, from which OnCommand derives the new fraction before
// laying out and repainting.
CRGuiSpltV::CRGuiSpltV(double fraction) : m_fraction(fraction)
{
    m_typeName = "SpltV";
}

int CRGuiSpltV::BarStart() const
{
    // The fixed size is the left pane's width, so it is the bar's offset as it stands.
    if (m_fixed >= 0)
        return m_fixed;
    return static_cast<int>(std::floor(m_cx * m_fraction + 0.5));
}

void CRGuiSpltV::GetBarRect(RECT* out)
{
    const int left = m_x + BarStart();
    ::SetRect(out, left, m_y, left + Metric(RGM_GAP), m_y + m_cy);
}

void CRGuiSpltV::SetFixedSize(int size)
{
    m_fixed = size;
    Relayout();
    Invalidate();
}

void CRGuiSpltV::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    const int left = BarStart(), right = left + Metric(RGM_GAP);
    if (GetCount() > 0) {
        m_children[0]->child->CalcSize(left > 0 ? left : 0, cy);
        m_children[0]->x = m_children[0]->y = 0;
    }
    if (GetCount() > 1) {
        // When the left pane and bar use up the whole width, the right pane gets 0 rather than a
        // negative width.
        m_children[1]->child->CalcSize(cx - right > 0 ? cx - right : 0, cy);
        m_children[1]->x = right;
        m_children[1]->y = 0;
    }
}

void CRGuiSpltV::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT bar;
    GetBarRect(&bar);
    m_root->DrawSplitterBarV(&bar);
    CRGuiCont::Draw(clip);
}

BOOL CRGuiSpltV::OnMouse(int event, UINT flags, int x, int y)
{
    RECT bar;
    GetBarRect(&bar);
    POINT p = {x, y};
    if (m_root && ::PtInRect(&bar, p)) {
        m_root->SetMouseHandler(new CRGuiMsHndlrHDrag(this, &bar, RGC_HDRAG));
        return TRUE;
    }
    return CRGuiCont::OnMouse(event, flags, x, y);
}

BOOL CRGuiSpltV::OnCommand(int code, INT_PTR arg, int data)
{
    if (code != RGC_HDRAG)
        return CRGui::OnCommand(code, arg, data);
    // A splitter without width has nothing to divide: the drag is ignored.
    if (m_cx <= 0)
        return TRUE;
    // Left edge 0, width 400, gap 4 and arg 102 give 100 / 400 = 0.25; the limits below keep a
    // tenth of the width on either side.
    double f = static_cast<double>(static_cast<int>(arg) - m_x - Metric(RGM_GAP) / 2) / m_cx;
    if (f < 0.1)
        f = 0.1;
    if (f > 0.9)
        f = 0.9;
    m_fraction = f;
    // A negative value switches BarStart back to the fraction.
    m_fixed = -1;
    Relayout();
    Invalidate();
    return TRUE;
}
