// CRGuiListQrv.cpp: the framed property list: row layout with the scroll model, the frame and
// the visible rows, and the scroll bar's mouse.
#include "ui/CRGuiListQrv.h"

#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVScroll.h"

// Stacks rows of equal height inside a framed area, paints the visible ones and lets a scroll bar
// move them. ContentWidth and ContentHeight hold the geometry that layout, painting and mouse
// handling share. CalcSize has to run before Draw and OnMouse, since it sets the page size, the
// row positions and the bar rectangle they use. A press on the bar goes to a mouse handler of its
// own, other events at row height to the base list.
int CRGuiListQrv::ContentWidth(int* x0, int right)
{
    const int r = right == -1 ? m_x + m_cx : right;
    const int left = m_x + 5;
    if (x0)
        *x0 = left;
    // The bar's width is taken off even when no bar is shown, so rows keep their width when one
    // appears. A list at x 10, 200 wide, with a bar of 16 has its rows from 15 to 188, which is
    // 173 wide.
    const int w = r - 6 - Metric(RGM_SCROLLWIDTH) - left;
    return w > 0 ? w : 0;
}

int CRGuiListQrv::ContentHeight(int* y0, int bottom)
{
    const int b = bottom == -1 ? m_y + m_cy : bottom;
    const int top = m_y + 1;
    if (y0)
        *y0 = top;
    const int h = b - 1 - top;
    return h > 0 ? h : 0;
}

int CRGuiListQrv::GetRowHeight()
{
    return CRGuiImgStore::Get()->m_sizes[19];
}

int CRGuiListQrv::GetHeaderHeight()
{
    return 0;
}

void CRGuiListQrv::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    const int h = GetRowHeight();
    const int n = GetCount();
    int y0 = 0, x0 = 0;
    const int height = ContentHeight(&y0, m_y + cy);
    const int width = ContentWidth(&x0, m_x + cx);
    m_rowHeight = h;
    // Counts whole rows only: a height of 98 with rows of 20 gives 4, and the cut-off fifth is
    // left to Draw.
    m_page = h > 0 ? height / h : 0;
    // Called once m_page is known and before the loop reads m_first.
    ScrollSet(n);
    for (int i = 0; i < n; ++i) {
        CRGuiMem* mem = m_children[i];
        mem->child->CalcSize(width, h);
        mem->x = x0 - m_x;
        // Offsets are relative to the list, and rows scrolled off the top get negative ones: with
        // m_first 3 and a height of 20, row 1 lies at 1 - 40 = -39.
        mem->y = y0 - m_y + (i - m_first) * h;
    }
    // The same edges that Draw works out from its frame, 2 pixels of strip and 1 of outline, so
    // OnMouse can test the bar before the first paint.
    const int bar = Metric(RGM_SCROLLWIDTH);
    ::SetRect(&m_barRect, m_x + cx - 3 - bar, m_y + 1, m_x + cx - 3, m_y + cy - 1);
}

void CRGuiListQrv::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    RECT r;
    GetRect(&r);
    const COLORREF band = store->m_colors[20], frame = store->m_colors[23], white = store->m_colors[21];
    RECT left = {r.left, r.top, r.left + 2, r.bottom};
    RECT right = {r.right - 2, r.top, r.right, r.bottom};
    m_root->FillRect(&left, band);
    m_root->FillRect(&right, band);
    RECT inner = {r.left + 2, r.top, r.right - 2, r.bottom};
    m_root->DrawFrame(&inner, frame);
    ::InflateRect(&inner, -1, -1);
    const int bar = Metric(RGM_SCROLLWIDTH);
    RECT back = inner;
    if (m_hasBar && m_scroll) {
        ::SetRect(&m_barRect, inner.right - bar, inner.top, inner.right, inner.bottom);
        if (!clip || MeetsClip(m_barRect, clip))
            m_scroll->Draw(&m_barRect, m_focusWithin ? 1u : 0u);
        m_root->DrawLineColor(m_barRect.left - 1, inner.top, m_barRect.left - 1, inner.bottom, frame);
        back.right = m_barRect.left - 1;
    }
    m_root->FillRect(&back, white);
    int x0 = 0, y0 = 0;
    const int cw = ContentWidth(&x0), ch = ContentHeight(&y0);
    RECT content = {x0, y0, x0 + cw, y0 + ch};
    RECT area = content;
    // A clip that misses the row area ends the work here, with the frame and background already
    // painted.
    if (clip && !::IntersectRect(&area, &content, clip))
        return;
    int saved[2];
    m_root->PushClip(&area, saved);
    const int n = GetCount();
    // One row more than m_page, for the one partly visible at the bottom.
    for (int i = m_first; i < n && i < m_first + m_page + 1; ++i) {
        CRGui* row = m_children[i]->child;
        RECT rr;
        row->GetRect(&rr);
        if (rr.top >= content.bottom)
            break;
        if (!clip || MeetsClip(rr, clip))
            row->Draw(clip);
    }
    m_root->PopClip(saved);
}

BOOL CRGuiListQrv::OnMouse(int event, UINT flags, int x, int y)
{
    POINT p = {x, y};
    // Tested first, because the bar lies within the height of the rows and the press would
    // otherwise go on to the base list.
    if (event == RGM_LDOWN && m_hasBar && m_scroll && m_root && ::PtInRect(&m_barRect, p)) {
        m_root->InvalidateArea(&m_barRect);
        m_root->SetMouseHandler(new CRGuiMsHndlrVSB(this, &m_barRect, m_scroll, x, y));
        return TRUE;
    }
    int y0 = 0;
    const int ch = ContentHeight(&y0);
    if (y < y0 || y >= y0 + ch)
        return FALSE;
    return CRGuiList::OnMouse(event, flags, x, y);
}
