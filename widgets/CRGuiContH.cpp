// CRGuiContH.cpp: children side by side; the width is what the children took.
#include "widgets/CRGuiContH.h"

CRGuiContH::CRGuiContH()
{
    m_typeName = "ContH";
}

void CRGuiContH::CalcSize(int cx, int cy)
{
    int remaining = cx > 0 ? cx : 0, used = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiMem* mem = m_children[i];
        mem->child->CalcSize(remaining, cy);
        mem->x = used;
        mem->y = 0;
        used += mem->child->m_cx;
        remaining -= mem->child->m_cx;
        if (remaining < 0)
            remaining = 0;
    }
    m_cx = used;
    m_cy = cy;
}
