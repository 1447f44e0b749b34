// CRGuiHScroll.cpp: horizontal scroll-bar geometry (the grid's): as the vertical bar along x,
// with back and forward steps and no minimum thumb length.
#include "widgets/CRGuiHScroll.h"

#include "widgets/CRGuiRoot.h"

// Keeps the state of a scroll bar that runs along x and turns it into pixel spans. Layout, HitTest
// and DragTo pass the bar's left, right and height to the axis routines of the shared model, and
// Draw paints the spans that Layout returns. Set gives both steps the same value, so SetSteps has
// to come after it when they differ.
void CRGuiHScroll::Set(int total, int page, int position, int step)
{
    m_total = total;
    m_page = page;
    m_pos = position;
    m_backStep = step;
    m_fwdStep = step;
}

void CRGuiHScroll::SetSteps(int back, int forward)
{
    m_backStep = back;
    m_fwdStep = forward;
}

double CRGuiHScroll::Layout(const RECT* bar, int* arrowEnd, int* trackEnd, int* thumbStart, int* thumbEnd) const
{
    return LayoutAxis(bar->left, bar->right, bar->bottom - bar->top, 0, arrowEnd, trackEnd, thumbStart, thumbEnd);
}

void CRGuiHScroll::HitTest(const RECT* bar, int x, int y, int* grab)
{
    POINT p = {x, y};
    HitAxis(::PtInRect(bar, p), bar->left, bar->right, bar->bottom - bar->top, 0, x, grab);
}

void CRGuiHScroll::DragTo(const RECT* bar, int thumbStart)
{
    DragAxis(bar->left, bar->right, bar->bottom - bar->top, 0, thumbStart);
}

void CRGuiHScroll::Draw(CRGuiRoot* root, const RECT* bar, UINT flags)
{
    if (!root)
        return;
    if (m_active)
        flags |= 1;
    int arrowEnd, trackEnd, ts, te;
    Layout(bar, &arrowEnd, &trackEnd, &ts, &te);
    // The arrows and page areas are painted only when their span is not empty: with left 0,
    // arrowEnd 16 and ts 16 the arrow is drawn and the page area before the thumb is skipped.
    if (arrowEnd > bar->left) {
        RECT r = {bar->left, bar->top, arrowEnd, bar->bottom};
        root->DrawImageButton(&r, 2, m_hit == 1, flags);
    }
    if (ts > arrowEnd) {
        RECT r = {arrowEnd, bar->top, ts, bar->bottom};
        root->DrawFieldBack(&r, FALSE, flags);
    }
    RECT thumb = {ts, bar->top, te, bar->bottom};
    root->DrawFieldBack(&thumb, TRUE, flags);
    if (trackEnd > te) {
        RECT r = {te, bar->top, trackEnd, bar->bottom};
        root->DrawFieldBack(&r, FALSE, flags);
    }
    if (bar->right > trackEnd) {
        RECT r = {trackEnd, bar->top, bar->right, bar->bottom};
        root->DrawImageButton(&r, 3, m_hit == 5, flags);
    }
}
