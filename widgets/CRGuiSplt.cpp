// CRGuiSplt.cpp: the splitters' layout, bar and drag along one axis.
#include "widgets/CRGuiSplt.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

#include <cmath>

// Splits its length between two children around a bar one RGM_GAP thick, with BarStart as the one
// source for layout, drawing and hit testing. The mouse over the bar hands control to a drag
// handler, whose result comes back through OnCommand as a new fraction. Along, Length and Origin
// hide the axis, so most code serves both directions.
CRGuiSplt::CRGuiSplt(double fraction, BOOL sideBySide) : m_fraction(fraction), m_sideBySide(sideBySide) {}

int CRGuiSplt::DragCode() const
{
    return m_sideBySide ? RGC_HDRAG : RGC_VDRAG;
}

int CRGuiSplt::BarStart() const
{
    // A fixed size of 0 or more wins over the fraction. Stacked, it counts from the far end:
    // length 300, gap 4 and fixed 100 put the bar at 196.
    if (m_fixed >= 0)
        return m_sideBySide ? m_fixed : Length() - Metric(RGM_GAP) - m_fixed;
    return static_cast<int>(std::floor(Length() * m_fraction + 0.5));
}

void CRGuiSplt::GetBarRect(RECT* out)
{
    const int start = Origin() + BarStart(), end = start + Metric(RGM_GAP);
    if (m_sideBySide)
        ::SetRect(out, start, m_y, end, m_y + m_cy);
    else
        ::SetRect(out, m_x, start, m_x + m_cx, end);
}

void CRGuiSplt::SetFixedSize(int size)
{
    m_fixed = size;
    Relayout();
    Invalidate();
}

void CRGuiSplt::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    const int start = BarStart(), end = start + Metric(RGM_GAP);
    // A fixed pane larger than the splitter pushes the bar outside it, so both lengths are held at
    // 0 or above.
    const int first = start > 0 ? start : 0, second = Length() - end > 0 ? Length() - end : 0;
    if (GetCount() > 0) {
        if (m_sideBySide)
            m_children[0]->child->CalcSize(first, cy);
        else
            m_children[0]->child->CalcSize(cx, first);
        m_children[0]->x = m_children[0]->y = 0;
    }
    if (GetCount() > 1) {
        if (m_sideBySide)
            m_children[1]->child->CalcSize(second, cy);
        else
            m_children[1]->child->CalcSize(cx, second);
        m_children[1]->x = m_sideBySide ? end : 0;
        m_children[1]->y = m_sideBySide ? 0 : end;
    }
}

void CRGuiSplt::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT bar;
    GetBarRect(&bar);
    if (m_sideBySide)
        m_root->DrawSplitterBarV(&bar);
    else
        m_root->DrawSplitterBarH(&bar);
    CRGuiCont::Draw(clip);
}

BOOL CRGuiSplt::OnMouse(int event, UINT flags, int x, int y)
{
    RECT bar;
    GetBarRect(&bar);
    POINT p = {x, y};
    // The bar is tested before the children and for every event, not just a press, so the handler
    // is already in place when the button goes down.
    if (m_root && ::PtInRect(&bar, p)) {
        m_root->SetMouseHandler(new CRGuiMsHndlrDrag(this, &bar, DragCode(), m_sideBySide));
        return TRUE;
    }
    return CRGuiCont::OnMouse(event, flags, x, y);
}

BOOL CRGuiSplt::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code != DragCode())
        return CRGui::OnCommand(code, arg, data);
    // A splitter without length has nothing to divide: the drag is ignored.
    if (Length() <= 0)
        return TRUE;
    // arg is taken as the middle of the bar: origin 10, length 200, gap 4 and arg 112 give 100 /
    // 200 = 0.5.
    double f = static_cast<double>(static_cast<int>(arg) - Origin() - Metric(RGM_GAP) / 2) / Length();
    if (f < 0.1)
        f = 0.1;
    if (f > 0.9)
        f = 0.9;
    m_fraction = f;
    // BarStart would ignore the new fraction while a fixed size is set.
    m_fixed = -1;
    Relayout();
    Invalidate();
    return TRUE;
}
