// CRGuiContV.cpp: children stacked top to bottom; a stretch child is sized last and gets the
// height the others left, while the offsets still follow index order.
#include "widgets/CRGuiContV.h"

CRGuiContV::CRGuiContV()
{
    m_typeName = "ContV";
}

void CRGuiContV::CalcSize(int cx, int cy)
{
    int remaining = cy > 0 ? cy : 0;
    const int n = GetCount();
    const int stretch = m_stretch >= 0 && m_stretch < n ? m_stretch : -1;
    for (int i = 0; i < n; ++i) {
        if (i == stretch)
            continue;
        CRGui* child = m_children[i]->child;
        child->CalcSize(cx, remaining);
        remaining -= child->m_cy;
        if (remaining < 0)
            remaining = 0;
    }
    if (stretch >= 0)
        m_children[stretch]->child->CalcSize(cx, remaining);
    int y = 0;
    for (int i = 0; i < n; ++i) {
        CRGuiMem* mem = m_children[i];
        mem->x = 0;
        mem->y = y;
        y += mem->child->m_cy;
    }
    m_cx = cx;
    m_cy = y;
}
