// CRGuiScrollModel.cpp: scroll-bar geometry along one axis, shared by the vertical and the
// horizontal bar.
#include "widgets/CRGuiScrollModel.h"

#include <cmath>

namespace {

// Converts total, page and position in units into pixel places for arrows, track and thumb, and
// back again. LayoutAxis holds the geometry, and HitAxis and DragAxis both start from it, so
// presses and drags use the same edges. A drag stores a whole-unit position and puts the leftover
// pixels in m_thumbOffset, which the next layout adds back so the thumb doesn't jump.
int Round(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace

void CRGuiScrollModel::Clamp()
{
    // The upper limit goes first: with total 5 and page 10 max is -5, and the second test then
    // lifts the position to 0.
    const int max = m_total - m_page;
    if (m_pos > max)
        m_pos = max;
    if (m_pos < 0)
        m_pos = 0;
}

double CRGuiScrollModel::LayoutAxis(int a, int b, int t, int minThumb, int* arrowEnd, int* trackEnd,
                                    int* thumbStart, int* thumbEnd) const
{
    int start = a + t, end = b - t;
    double ratio = 0;
    if (start < end) {
        // A total below 1 counts as 1, so no layout divides by zero.
        ratio = static_cast<double>(end - start) / (m_total < 1 ? 1 : m_total);
    } else {
        start = a;
        end = b;
    }
    // Bar 0 to 200, t 20, total 100, page 25, position 10: ratio 1.6, thumb from 36 to 76.
    int ts = start + Round(m_pos * ratio) + m_thumbOffset;
    int te = start + Round((m_pos + m_page) * ratio) + m_thumbOffset;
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

void CRGuiScrollModel::HitAxis(BOOL inside, int a, int b, int t, int minThumb, int along, int* grab)
{
    if (!inside) {
        m_hit = 0;
        return;
    }
    int arrowEnd, trackEnd, ts, te;
    LayoutAxis(a, b, t, minThumb, &arrowEnd, &trackEnd, &ts, &te);
    if (along < arrowEnd)
        m_hit = 1;
    else if (along >= trackEnd)
        m_hit = 5;
    else if (along < ts)
        m_hit = 2;
    else if (along < te) {
        m_hit = 3;
        if (grab)
            *grab = along - ts;
    } else
        m_hit = 4;
}

void CRGuiScrollModel::DragAxis(int a, int b, int t, int minThumb, int thumbStart)
{
    int trackStart, trackEnd;
    const double ratio = LayoutAxis(a, b, t, minThumb, &trackStart, &trackEnd, nullptr, nullptr);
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
        // With that bar, thumbStart 51 gives 31 / 1.6, rounded to unit 19, which lies at pixel 30;
        // the offset keeps the remaining 1.
        m_pos = Round((thumbStart - trackStart) / ratio);
        m_thumbOffset = thumbStart - trackStart - Round(m_pos * ratio);
    }
}
