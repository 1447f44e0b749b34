// CRGuiVScroll.cpp: vertical scroll-bar geometry. Arrows are squares of the bar's width; the
// track between them maps units to pixels; the thumb is at least the minimum thumb length.
#include "widgets/CRGuiVScroll.h"

#include "widgets/CRGuiRoot.h"

#include <cmath>

namespace {

int Round(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace

void CRGuiVScroll::Set(int total, int page, int position, int step)
{
    m_total = total;
    m_page = page;
    m_pos = position;
    m_step = step;
}

void CRGuiVScroll::Clamp()
{
    const int max = m_total - m_page;
    if (m_pos > max)
        m_pos = max;
    if (m_pos < 0)
        m_pos = 0;
}

double CRGuiVScroll::Layout(const RECT* bar, int* arrowEnd, int* trackEnd, int* thumbStart, int* thumbEnd) const
{
    const int a = bar->top, b = bar->bottom, t = bar->right - bar->left;
    int start = a + t, end = b - t;
    double ratio = 0;
    if (start < end) {
        // A total below 1 counts as 1, so no layout divides by zero.
        ratio = static_cast<double>(end - start) / (m_total < 1 ? 1 : m_total);
    } else {
        start = a;
        end = b;
    }
    int ts = start + Round(m_pos * ratio) + m_thumbOffset;
    int te = start + Round((m_pos + m_page) * ratio) + m_thumbOffset;
    const int minThumb = m_root ? m_root->m_metrics[RGM_MINTHUMB] : 8;
    if (te - ts < minThumb) {
        te = ts + minThumb;
        if (te > end) {
            te = end;
            ts = end - minThumb;
        }
    }
    if (arrowEnd)
        *arrowEnd = start;
    if (trackEnd)
        *trackEnd = end;
    if (thumbStart)
        *thumbStart = ts;
    if (thumbEnd)
        *thumbEnd = te;
    return ratio;
}

void CRGuiVScroll::HitTest(const RECT* bar, int x, int y, int* grab)
{
    POINT p = {x, y};
    if (!::PtInRect(bar, p)) {
        m_hit = 0;
        return;
    }
    int arrowEnd, trackEnd, ts, te;
    Layout(bar, &arrowEnd, &trackEnd, &ts, &te);
    if (y < arrowEnd)
        m_hit = 1;
    else if (y >= trackEnd)
        m_hit = 5;
    else if (y < ts)
        m_hit = 2;
    else if (y < te) {
        m_hit = 3;
        if (grab)
            *grab = y - ts;
    } else
        m_hit = 4;
}

void CRGuiVScroll::DragTo(const RECT* bar, int thumbStart)
{
    int trackStart, trackEnd;
    const double ratio = Layout(bar, &trackStart, &trackEnd, nullptr, nullptr);
    // Without a track there is nothing to drag along: the position stays.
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

void CRGuiVScroll::Draw(const RECT* bar, UINT flags)
{
    if (!m_root)
        return;
    if (m_active)
        flags |= 1;
    int arrowEnd, trackEnd, ts, te;
    Layout(bar, &arrowEnd, &trackEnd, &ts, &te);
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
