// CRGuiContVSB.cpp: a scrolling stack of children. The room for the bar is always kept; the
// bar appears when the content is taller than the band, and the offset is corrected only when
// the content shrinks below what it shows.
#include "widgets/CRGuiContVSB.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVScroll.h"

CRGuiContVSB::CRGuiContVSB()
{
    m_typeName = "ContVSB";
    m_tabStop = TRUE;
}

CRGuiContVSB::~CRGuiContVSB()
{
    delete m_scroll;
}

// Lays out in two passes: the first sizes the children and finds the content height, the second
// places them from the corrected offset. Children are offered height 0, so they set their own
// height.
void CRGuiContVSB::CalcSize(int cx, int cy)
{
    const int u = m_childrenUnframed ? 1 : 0;
    const int my = m_childrenUnframed ? Metric(RGM_MARGINV) : 0;
    const int mx = m_childrenUnframed ? Metric(RGM_MARGINH) : 0;
    // Bar and gap are taken off even when no bar shows, so the child width does not change as the
    // bar comes and goes. With cx 200, margin 4, gap 2 and bar 16, unframed children get 200 - 8 -
    // 1 - 2 - 16 = 173.
    m_childWidth = cx - 2 * mx - u - Metric(RGM_SCROLLGAP) - Metric(RGM_SCROLLWIDTH);
    if (m_childWidth < 0)
        m_childWidth = 0;
    int content = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CRGui* child = m_children[i]->child;
        child->CalcSize(m_childWidth, 0);
        content += child->m_cy + u;
    }
    // Separator lines count only between children: three unframed children of height 20 make 62,
    // not 63.
    if (GetCount() > 0)
        content -= u;
    int visible = cy - 2 * my;
    if (visible < 0)
        visible = 0;
    if (content > visible) {
        if (!m_scroll)
            m_scroll = new CRGuiVScroll(m_root);
        m_scroll->m_root = m_root;
        // Pulls the offset back when the content ends above the band's bottom. With content 300,
        // visible 100 and offset 250, it becomes 200.
        if (content < visible + m_offset)
            m_offset = content - visible;
        m_scroll->Set(content, visible, m_offset, Metric(RGM_LINEHEIGHT));
        m_barShown = TRUE;
    } else {
        m_barShown = FALSE;
        m_offset = 0;
    }
    // Scrolling is done by the offsets alone: the first child starts above the band by m_offset.
    int y = my - m_offset;
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiMem* mem = m_children[i];
        mem->x = mx;
        mem->y = y;
        y += mem->child->m_cy + u;
    }
    m_cx = cx > 0 ? cx : 0;
    m_cy = cy > 0 ? cy : 0;
}

void CRGuiContVSB::GetBands(RECT* content, RECT* bar)
{
    RECT r;
    GetRect(&r);
    if (m_childrenUnframed) {
        // The list frame is 4 pixels on every side.
        ::InflateRect(&r, -4, -4);
    }
    // Draw moves its own rectangle down by the same pixel; the two must stay in step.
    r.top += 1;
    *bar = {r.right - Metric(RGM_SCROLLWIDTH), r.top, r.right, r.bottom};
    *content = r;
    content->right = bar->left - Metric(RGM_SCROLLGAP) - (m_childrenUnframed ? 1 : 0);
}

void CRGuiContVSB::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    const UINT flags = (m_focusWithin ? 1u : 0u) | (m_childrenUnframed ? 2u : 0u);
    RECT rect;
    GetRect(&rect);
    if (m_childrenUnframed)
        m_root->DrawListBack(&rect, flags);
    rect.top += 1;
    if (clip && rect.top >= clip->bottom)
        return;
    RECT content;
    // Kept in the member because Scrolled repaints this strip later.
    GetBands(&content, &m_barRect);
    // The strip is filled even without a bar, since the layout leaves it free.
    if (!m_barShown)
        m_root->DrawFieldBack(&m_barRect, FALSE, flags);
    else if (MeetsClip(m_barRect, clip))
        m_scroll->Draw(&m_barRect, flags);
    rect.right = m_barRect.left;
    if (clip && clip->left >= rect.right)
        return;
    RECT gap = {rect.right - Metric(RGM_SCROLLGAP), rect.top, rect.right, rect.bottom};
    m_root->FillRect(&gap, m_root->m_colors[RGC_CLR_FIELD]);
    if (m_childrenUnframed)
        m_root->DrawLineColor(content.right, rect.top, content.right, rect.bottom, m_root->m_colors[RGC_CLR_LINE]);
    // Without a bar the content fits the band and needs no clip. PopClip below has the same
    // condition, so nothing in between may return.
    int saved[2] = {0, -1};
    if (m_barShown)
        m_root->PushClip(&content, saved);
    int end = content.top;
    for (int i = 0; i < GetCount(); ++i) {
        CRGui* child = m_children[i]->child;
        RECT r;
        child->GetRect(&r);
        // Taken before the clip test, so skipped children count too and the fill below starts
        // under the last child.
        if (r.bottom > end)
            end = r.bottom;
        if (!MeetsClip(r, &content))
            continue;
        child->Draw(clip);
        if (m_childrenUnframed) {
            m_root->DrawLineColor(content.left, r.bottom, content.right, r.bottom, m_root->m_colors[RGC_CLR_LINE]);
            if (r.bottom + 1 > end)
                end = r.bottom + 1;
        }
    }
    if (end < content.bottom) {
        RECT below = {content.left, end, content.right, content.bottom};
        m_root->FillFieldRect(&below);
    }
    if (m_barShown)
        m_root->PopClip(saved);
}

// Applies the bar's position to the content. Callers must have checked m_scroll; an unchanged
// position repaints only the bar.
void CRGuiContVSB::Scrolled()
{
    if (m_scroll->m_pos == m_offset) {
        if (m_root)
            m_root->InvalidateArea(&m_barRect);
        return;
    }
    // Set before the layout, because CalcSize places the children from m_offset.
    m_offset = m_scroll->m_pos;
    Relayout();
    if (m_root)
        m_root->ShowFocus(FALSE);
    Invalidate();
}

BOOL CRGuiContVSB::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (m_barShown && m_scroll && code == RGC_SCROLLLINES) {
        // Widened so that the product cannot overflow, then limited to one page either way: 3
        // lines of 20 with a page of 50 move 50.
        long long delta = static_cast<long long>(arg) * m_scroll->m_step;
        if (delta > m_scroll->m_page)
            delta = m_scroll->m_page;
        if (delta < -m_scroll->m_page)
            delta = -m_scroll->m_page;
        m_scroll->m_pos += static_cast<int>(delta);
        m_scroll->Clamp();
        Scrolled();
        return TRUE;
    }
    // The position in m_scroll has already been changed here, so it is only applied.
    if (m_barShown && m_scroll && code == RGC_VSCROLL) {
        Scrolled();
        return TRUE;
    }
    return CRGuiCont::OnCommand(code, arg, data);
}

BOOL CRGuiContVSB::OnMouse(int event, UINT flags, int x, int y)
{
    // Children come first; a left press they leave unhandled may start tracking the bar.
    if (CRGuiCont::OnMouse(event, flags, x, y))
        return TRUE;
    if (event != RGM_LDOWN || !m_barShown || !m_root)
        return FALSE;
    RECT content;
    // Computed afresh, so the hit test does not depend on an earlier Draw.
    GetBands(&content, &m_barRect);
    POINT p = {x, y};
    if (!::PtInRect(&m_barRect, p))
        return FALSE;
    m_root->InvalidateArea(&m_barRect);
    m_root->SetMouseHandler(new CRGuiMsHndlrVSB(this, &m_barRect, m_scroll, x, y));
    return TRUE;
}

void CRGuiContVSB::EnsureVisible(const RECT* rect)
{
    if (!rect || !m_barShown) {
        CRGuiCont::EnsureVisible(rect);
        return;
    }
    const int m = m_childrenUnframed ? Metric(RGM_MARGINV) : 0;
    const int bandTop = m_y + m, bandBottom = m_y + m_cy;
    int d = 0;
    if (rect->bottom > bandBottom)
        d = rect->bottom - bandBottom;
    // The top wins when the rectangle is taller than the band. For a band from 0 to 100 and a
    // rectangle from 120 to 260, the bottom asks for 160, which would put the top at -40, so d
    // becomes 120.
    if (rect->top - d < bandTop)
        d = rect->top - bandTop;
    if (d == 0) {
        CRGuiCont::EnsureVisible(rect);
        return;
    }
    m_offset += d;
    Relayout();
    // The caller's rectangle is from before the scroll; the base class must get the place it has
    // now.
    RECT moved = *rect;
    ::OffsetRect(&moved, 0, -d);
    CRGuiCont::EnsureVisible(&moved);
    Invalidate();
}
