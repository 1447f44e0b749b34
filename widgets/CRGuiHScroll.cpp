// CRGuiHScroll.cpp: horizontal scroll-bar geometry (the grid's): as the vertical bar along x,
// with back and forward steps and no minimum thumb length.
#include "widgets/CRGuiHScroll.h"

#include "widgets/CRGuiRoot.h"

#include <cmath>

namespace {

int Round(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace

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

void CRGuiHScroll::Clamp()
{
    const int max = m_total - m_page;
    if (m_pos > max)
        m_pos = max;
    if (m_pos < 0)
        m_pos = 0;
}

double CRGuiHScroll::Layout(const RECT* bar, int* arrowEnd, int* trackEnd, int* thumbStart, int* thumbEnd) const
{
    const int a = bar->left, b = bar->right, t = bar->bottom - bar->top;
    int start = a + t, end = b - t;
    double ratio = 0;
    if (start < end) {
        ratio = static_cast<double>(end - start) / (m_total < 1 ? 1 : m_total);
    } else {
        start = a;
        end = b;
    }
    if (arrowEnd)
        *arrowEnd = start;
    if (trackEnd)
        *trackEnd = end;
    if (thumbStart)
        *thumbStart = start + Round(m_pos * ratio) + m_thumbOffset;
    if (thumbEnd)
        *thumbEnd = start + Round((m_pos + m_page) * ratio) + m_thumbOffset;
    return ratio;
}

void CRGuiHScroll::HitTest(const RECT* bar, int x, int y, int* grab)
{
    POINT p = {x, y};
    if (!::PtInRect(bar, p)) {
        m_hit = 0;
        return;
    }
    int arrowEnd, trackEnd, ts, te;
    Layout(bar, &arrowEnd, &trackEnd, &ts, &te);
    if (x < arrowEnd)
        m_hit = 1;
    else if (x >= trackEnd)
        m_hit = 5;
    else if (x < ts)
        m_hit = 2;
    else if (x < te) {
        m_hit = 3;
        if (grab)
            *grab = x - ts;
    } else
        m_hit = 4;
}

void CRGuiHScroll::DragTo(const RECT* bar, int thumbStart)
{
    int trackStart, trackEnd;
    const double ratio = Layout(bar, &trackStart, &trackEnd, nullptr, nullptr);
    if (ratio <= 0)
        return;
    if (thumbStart <= trackStart) {
        m_pos = 0;
        m_thumbOffset = 0;
    } else if (thumbStart + Round(m_page * ratio) >= trackEnd) {
        m_pos = m_total - m_page > 0 ? m_total - m_page : 0;
        m_thumbOffset = 0;
    } else {
        m_pos = Round((thumbStart - trackStart) / ratio);
        m_thumbOffset = thumbStart - trackStart - Round(m_pos * ratio);
    }
}

void CRGuiHScroll::Draw(CRGuiRoot* root, const RECT* bar, UINT flags)
{
    if (!root)
        return;
    if (m_active)
        flags |= 1;
    int arrowEnd, trackEnd, ts, te;
    Layout(bar, &arrowEnd, &trackEnd, &ts, &te);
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
