// CRGuiList.cpp: list layout by row pitch, paging, drawing of the page, the scroll bar and
// the separators, and mouse routing to the rows of the page, the header and the bar.
#include "widgets/CRGuiList.h"

#include "widgets/CRGuiLRow.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVScroll.h"
#include "widgets/CRGuiVisitor.h"

// Lays out child rows at one shared pitch and shows a page of them starting at m_first. CalcSize
// works out the row width, pitch and page size, lets ScrollSet clamp m_first, and then places the
// children. Their places depend on m_first, so EnsureVisible, EnsureRowVisible and FollowScroll
// call Relayout after changing it. Draw stores m_header and m_barRect, and OnMouse tests against
// these, so hits on the header and the bar follow the last paint.
CRGuiList::CRGuiList()
{
    m_typeName = "List";
    m_childrenUnframed = TRUE;
}

CRGuiList::~CRGuiList()
{
    delete m_scroll;
}

int CRGuiList::GetRowHeight()
{
    return 0;
}

int CRGuiList::GetHeaderHeight()
{
    return GetRowHeight();
}

int CRGuiList::GetMarginY()
{
    return Metric(RGM_MARGINV);
}

int CRGuiList::GetMarginX()
{
    return Metric(RGM_MARGINH);
}

void CRGuiList::DrawHeader(const RECT*)
{
    if (m_header.bottom > m_header.top)
        CRGui::DrawText(&m_header, 0, m_title, FALSE);
}

BOOL CRGuiList::OnHeaderMouse(int, UINT, int, int)
{
    return FALSE;
}

void CRGuiList::DrawBack(RECT* rect, BOOL focusWithin)
{
    if (m_root)
        m_root->DrawListBack(rect, focusWithin ? 1u : 0u);
}

void CRGuiList::Accept(CRGuiVisitor* v)
{
    v->VisitList(this);
    VisitChildren(v);
}

void CRGuiList::CalcSize(int cx, int cy)
{
    const int mx = GetMarginX(), my = GetMarginY(), hh = GetHeaderHeight();
    const int bar = Metric(RGM_SCROLLWIDTH), gap = Metric(RGM_SCROLLGAP);
    const int n = GetCount();
    // The gap, the bar and the line beside them are taken off even when no bar is needed: with cx
    // 200, margins of 4, a gap of 2 and a bar of 16 the rows get 173.
    m_rowWidth = cx - (2 * mx + gap + bar + 1);
    if (m_rowWidth < 0)
        m_rowWidth = 0;
    // The extra pixel is the separator line under each row.
    int pitch = GetRowHeight() + 1;
    // Rows are laid out again until the pitch no longer changes (twice at most: the rows get
    // the same width every time).
    for (int pass = 0; pass < 4; ++pass) {
        int tallest = GetRowHeight();
        for (int i = 0; i < n; ++i) {
            CRGui* row = m_children[i]->child;
            row->CalcSize(m_rowWidth, 0);
            if (row->m_cy > tallest)
                tallest = row->m_cy;
        }
        if (pitch == tallest + 1)
            break;
        pitch = tallest + 1;
    }
    m_rowHeight = pitch;
    // Only whole rows count: 105 pixels of body at pitch 21 hold 5 rows, 104 hold 4.
    m_page = (cy - 2 * my - hh) / pitch;
    if (m_page < 0)
        m_page = 0;
    ScrollSet(n);
    for (int i = 0; i < n; ++i) {
        m_children[i]->x = mx;
        // Rows before m_first land above the body: with m_first 3 and pitch 21, row 0 lies 63
        // pixels above the first row shown.
        m_children[i]->y = my + hh + 1 + (i - m_first) * pitch;
    }
    m_cx = cx;
    m_cy = cy;
}

void CRGuiList::ScrollSet(int n)
{
    if (m_page < n) {
        if (!m_scroll)
            m_scroll = new CRGuiVScroll(m_root);
        m_scroll->m_root = m_root;
        // With 10 rows, a page of 4 and m_first 8, the first row becomes 6.
        if (m_first + m_page > n)
            m_first = n - m_page;
        if (m_first < 0)
            m_first = 0;
        m_scroll->Set(n, m_page, m_first, 1);
        m_hasBar = TRUE;
    } else {
        // The scroll model stays allocated for later use; m_hasBar is what marks it as out of use.
        m_hasBar = FALSE;
        m_first = 0;
    }
}

void CRGuiList::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    DrawBack(&r, m_focusWithin);
    const int hh = GetHeaderHeight();
    ::SetRect(&m_header, r.left, r.top, r.right, r.top + hh);
    DrawHeader(clip);
    m_root->DrawLineColor(r.left - 1, m_header.bottom, r.right + 1, m_header.bottom, m_lineColor);
    const int y = m_header.bottom + 1;
    if (clip && y >= clip->bottom)
        return;
    const int bar = Metric(RGM_SCROLLWIDTH), gap = Metric(RGM_SCROLLGAP);
    const int column = r.right - bar;
    RECT strip = {column, y, r.right, y + 1};
    m_root->FillRect(&strip, m_bkColor);
    ::SetRect(&m_barRect, column, y + 1, r.right, r.bottom);
    if (!clip || MeetsClip(m_barRect, clip)) {
        if (m_hasBar && m_scroll)
            m_scroll->Draw(&m_barRect, m_focusWithin ? 1u : 0u);
        else
            m_root->DrawFieldBack(&m_barRect, FALSE, m_focusWithin ? 1u : 0u);
    }
    // A clip wholly inside the bar column, as when only m_barRect was invalidated, needs no rows
    // painted.
    if (clip && clip->left >= column)
        return;
    RECT gapRect = {column - gap, y, column, r.bottom};
    m_root->FillRect(&gapRect, m_bkColor);
    const int rowEnd = column - gap - 1;
    m_root->DrawLineColor(rowEnd, y, rowEnd, r.bottom, m_lineColor);
    CRGui* focusRow = nullptr;
    int bottom = y;
    const int n = GetCount();
    for (int i = m_first; i < m_first + m_page && i < n; ++i) {
        CRGuiMem* mem = m_children[i];
        CRGui* row = mem->child;
        const int top = m_y + mem->y;
        const int lineY = top + m_rowHeight - 1;
        if (top >= r.bottom)
            break;
        // A row shorter than the tallest one leaves a strip above its separator, which is filled
        // here.
        if (row->m_cy < m_rowHeight - 1) {
            RECT below = {r.left, top + row->m_cy, rowEnd, lineY};
            m_root->FillRect(&below, m_bkColor);
        }
        m_root->DrawLineColor(r.left, lineY, rowEnd, lineY, m_lineColor);
        row->Draw(clip);
        if (row->IsContainer() ? static_cast<CRGuiCont*>(row)->m_focusWithin : m_root->GetFocusWidget() == row)
            focusRow = row;
        bottom = lineY + 1;
    }
    if (bottom < r.bottom) {
        RECT rest = {r.left, bottom, rowEnd, r.bottom};
        m_root->FillRect(&rest, m_bkColor);
    }
    // The focus mark is drawn after the loop because it can reach outside the row, where the
    // neighbours and separators painted later would cover it.
    if (focusRow) {
        if (CRGuiLRow* lrow = dynamic_cast<CRGuiLRow*>(focusRow))
            lrow->DrawFocus();
    }
}

BOOL CRGuiList::IsRectVisible(const RECT* rect)
{
    if (!rect)
        return CRGui::IsRectVisible(nullptr);
    RECT own;
    GetRect(&own);
    // A rectangle under the header band counts as hidden, and one that passes this test must still
    // be visible in the parents.
    if (rect->left < own.left || rect->right > own.right || rect->top < own.top + GetHeaderHeight() ||
        rect->bottom > own.bottom)
        return FALSE;
    return m_parent ? m_parent->IsRectVisible(rect) : TRUE;
}

void CRGuiList::EnsureVisible(const RECT* rect)
{
    if (!rect || !m_hasBar || m_rowHeight <= 0) {
        CRGui::EnsureVisible(rect);
        return;
    }
    const int mid = (rect->top + rect->bottom) / 2;
    // The inner bracket is where row 0 lies at the present scroll position. With the body at 30,
    // m_first 2 and pitch 20 that is -10, so a middle of 95 gives 105 / 20 = row 5.
    const int index = (mid - (m_y + GetMarginY() + GetHeaderHeight() - m_first * m_rowHeight)) / m_rowHeight;
    const int old = m_first;
    // A row above the page becomes its first row and one below becomes its last: index 9 with a
    // page of 4 gives m_first 6.
    if (index < m_first)
        m_first = index;
    else if (index >= m_first + m_page)
        m_first = index - m_page + 1;
    if (m_first == old) {
        CRGui::EnsureVisible(rect);
        return;
    }
    Relayout();
    // The caller's rectangle dates from before the scroll, so it is moved along with the rows:
    // going from m_first 6 to 4 at pitch 20 shifts it down by 40.
    RECT shifted = *rect;
    ::OffsetRect(&shifted, 0, (old - m_first) * m_rowHeight);
    CRGui::EnsureVisible(&shifted);
    Invalidate();
}

BOOL CRGuiList::EnsureRowVisible(int row)
{
    const int old = m_first;
    if (row < m_first)
        m_first = row;
    else if (row >= m_first + m_page)
        m_first = row - m_page + 1;
    if (m_first == old)
        return FALSE;
    Relayout();
    Invalidate();
    return TRUE;
}

void CRGuiList::FollowScroll()
{
    // The thumb's offset or a pressed arrow can change while the position does not, so the bar is
    // repainted even then.
    if (m_scroll->m_pos == m_first) {
        if (m_root)
            m_root->InvalidateArea(&m_barRect);
        return;
    }
    m_first = m_scroll->m_pos;
    Relayout();
    if (m_root)
        m_root->ShowFocus(FALSE);
    Invalidate();
}

BOOL CRGuiList::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_SCROLLLINES && m_hasBar && m_scroll) {
        // The product is taken in 64 bits and then limited to a page either way, so a large count
        // cannot overflow: 10 lines at step 1 with a page of 6 move 6.
        long long delta = static_cast<long long>(arg) * m_scroll->m_step;
        if (delta > m_scroll->m_page)
            delta = m_scroll->m_page;
        if (delta < -m_scroll->m_page)
            delta = -m_scroll->m_page;
        m_scroll->m_pos += static_cast<int>(delta);
        m_scroll->Clamp();
        FollowScroll();
        return TRUE;
    }
    // The mouse handler has already moved the model, so the list only has to catch up with it.
    if (code == RGC_VSCROLL && m_scroll) {
        FollowScroll();
        return TRUE;
    }
    return CRGui::OnCommand(code, arg, data);
}

BOOL CRGuiList::OnMouse(int event, UINT flags, int x, int y)
{
    // Only the rows of the page take the mouse: a press on the header band reaches the
    // header even when a row scrolled out lies under it.
    POINT p = {x, y};
    const int n = GetCount();
    for (int i = m_first; i < m_first + m_page && i < n; ++i) {
        CRGui* row = m_children[i]->child;
        RECT rr;
        row->GetRect(&rr);
        if (::PtInRect(&rr, p) && row->OnMouse(event, flags, x, y))
            return TRUE;
    }
    if (::PtInRect(&m_header, p) && OnHeaderMouse(event, flags, x, y))
        return TRUE;
    if (event == RGM_LDOWN && m_hasBar && m_scroll && m_root && ::PtInRect(&m_barRect, p)) {
        m_root->InvalidateArea(&m_barRect);
        // The handler works on m_scroll directly and reports back through RGC_VSCROLL.
        m_root->SetMouseHandler(new CRGuiMsHndlrVSB(this, &m_barRect, m_scroll, x, y));
        return TRUE;
    }
    return FALSE;
}
