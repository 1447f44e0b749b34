// CRGuiVScroll.cpp: the vertical scroll bar: the shared geometry along y, with the minimum
// thumb length, and its drawing.
#include "widgets/CRGuiVScroll.h"

#include "widgets/CRGuiRoot.h"

// Applies the shared scroll geometry to a vertical rectangle, using its width as the arrow size,
// and paints the parts through the root. Layout, HitTest and DragTo pass the same edges and
// minimum thumb length, so what is drawn matches what is hit. Without a root the minimum is 8 and
// nothing is drawn.
int CRGuiVScroll::MinThumb() const
{
    return m_root ? m_root->m_metrics[RGM_MINTHUMB] : 8;
}

// Stores the values unchecked and leaves m_thumbOffset alone; Clamp is a separate call.
void CRGuiVScroll::Set(int total, int page, int position, int step)
{
    m_total = total;
    m_page = page;
    m_pos = position;
    m_step = step;
}

double CRGuiVScroll::Layout(const RECT* bar, int* arrowEnd, int* trackEnd, int* thumbStart, int* thumbEnd) const
{
    return LayoutAxis(bar->top, bar->bottom, bar->right - bar->left, MinThumb(), arrowEnd, trackEnd, thumbStart,
                      thumbEnd);
}

void CRGuiVScroll::HitTest(const RECT* bar, int x, int y, int* grab)
{
    POINT p = {x, y};
    HitAxis(::PtInRect(bar, p), bar->top, bar->bottom, bar->right - bar->left, MinThumb(), y, grab);
}

void CRGuiVScroll::DragTo(const RECT* bar, int thumbStart)
{
    DragAxis(bar->top, bar->bottom, bar->right - bar->left, MinThumb(), thumbStart);
}

void CRGuiVScroll::Draw(const RECT* bar, UINT flags)
{
    if (!m_root)
        return;
    // Bit 0 of the flags tells the root's drawing calls that the bar is active.
    if (m_active)
        flags |= 1;
    int arrowEnd, trackEnd, ts, te;
    Layout(bar, &arrowEnd, &trackEnd, &ts, &te);
    // A bar too short for arrows has arrowEnd at its top and trackEnd at its bottom, so both
    // buttons are skipped.
    if (arrowEnd > bar->top) {
        RECT r = {bar->left, bar->top, bar->right, arrowEnd};
        m_root->DrawImageButton(&r, 1, m_hit == 1, flags);
    }
    if (ts > arrowEnd) {
        RECT r = {bar->left, arrowEnd, bar->right, ts};
        m_root->DrawFieldBack(&r, FALSE, flags);
    }
    RECT thumb = {bar->left, ts, bar->right, te};
    m_root->DrawFieldBack(&thumb, TRUE, flags);
    if (trackEnd > te) {
        RECT r = {bar->left, te, bar->right, trackEnd};
        m_root->DrawFieldBack(&r, FALSE, flags);
    }
    if (bar->bottom > trackEnd) {
        RECT r = {bar->left, trackEnd, bar->right, bar->bottom};
        m_root->DrawImageButton(&r, 0, m_hit == 5, flags);
    }
}
