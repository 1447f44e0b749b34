// Geometry.cpp: point, polygon and rectangle functions (see Geometry.h).
#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <utility>

namespace {

// Rounds by adding 0.5 and truncating toward zero.
int Round(double v) { return static_cast<int>(v + 0.5); }

// Takes a double, so integer arguments are converted before the multiplication and can't overflow
// in it.
double Sq(double v) { return v * v; }

// a * b / c with a 64-bit product, rounded to nearest (halves away from zero); -1 when c
// is 0, as the platform's multiply-divide answers.
int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t num = static_cast<int64_t>(a) * b;
    bool neg = (num < 0) != (c < 0);
    uint64_t n = static_cast<uint64_t>(num < 0 ? -num : num);
    uint64_t d = static_cast<uint64_t>(c < 0 ? -static_cast<int64_t>(c) : c);
    // Works on magnitudes and puts the sign back after, so halves round the same way on both
    // sides: 7 / 2 gives 4 and -7 / 2 gives -4.
    uint64_t q = (n + d / 2) / d;
    return neg ? -static_cast<int>(q) : static_cast<int>(q);
}

// One edge stage of the polygon clipper: receives points, passes inside points and edge
// crossings on to the next stage (or the output).
class ClipStage {
public:
    enum Edge { Left, Right, Top, Bottom };
    ClipStage(Edge edge, int value, ClipStage* next, std::vector<POINT>* out)
        : m_edge(edge), m_value(value), m_next(next), m_out(out) {}

    // The crossing is passed on before the point itself, which keeps the output in the order of
    // the outline.
    void Put(const POINT& pt)
    {
        bool in = Inside(pt);
        if (!m_haveFirst) {
            m_haveFirst = true;
            m_first = pt;
            m_firstIn = in;
        } else if (in != m_prevIn) {
            Pass(Crossing(m_prev, pt));
        }
        if (in)
            Pass(pt);
        m_prev = pt;
        m_prevIn = in;
    }

    // Handles the edge from the last point back to the first. Its crossing must go on before the
    // next stage is closed, because that stage still has to take it in.
    void Close()
    {
        if (m_haveFirst && m_prevIn != m_firstIn)
            Pass(Crossing(m_prev, m_first));
        if (m_next)
            m_next->Close();
    }

private:
    bool Inside(const POINT& p) const
    {
        // Left and top belong to the rectangle, right and bottom do not. Crossings are placed on
        // the edge value itself, so the output can still hold x == right or y == bottom.
        switch (m_edge) {
        case Left: return p.x >= m_value;
        case Right: return p.x < m_value;
        case Top: return p.y >= m_value;
        default: return p.y < m_value;
        }
    }

    POINT Crossing(const POINT& a, const POINT& b) const
    {
        POINT c;
        if (m_edge == Left || m_edge == Right) {
            c.x = m_value;
            // Called only for points on different sides of the edge, so the divisor is not 0. From
            // (0, 0) to (10, 5) with the edge at 4, y is 0 + 5 * 4 / 10 = 2.
            c.y = a.y + MulDivRound(b.y - a.y, m_value - a.x, b.x - a.x);
        } else {
            c.y = m_value;
            c.x = a.x + MulDivRound(b.x - a.x, m_value - a.y, b.y - a.y);
        }
        return c;
    }

    void Pass(const POINT& p)
    {
        if (m_next)
            m_next->Put(p);
        else
            m_out->push_back(p);
    }

    Edge m_edge;
    int m_value;
    ClipStage* m_next;
    std::vector<POINT>* m_out;
    bool m_haveFirst = false;
    // Both are set by the first Put and hold nothing before it; m_haveFirst guards their use.
    POINT m_first, m_prev;
    bool m_firstIn = false, m_prevIn = false;
};

} // namespace

double PointDistanceSq(int x1, int y1, int x2, int y2)
{
    // The conversion comes before the subtraction, so distant coordinates can't overflow an int.
    return Sq(static_cast<double>(x1) - x2) + Sq(static_cast<double>(y1) - y2);
}

double ScaledDistance(int x1, int y1, int x2, int y2, double sx, double sy)
{
    return std::sqrt(Sq((static_cast<double>(x2) - x1) * sx) + Sq((static_cast<double>(y2) - y1) * sy));
}

double PointSegmentDistanceSq(int px, int py, int x1, int y1, int x2, int y2)
{
    POINT a{x1, y1}, b{x2, y2}, near;
    // A vertical segment has no slope to divide by, so py is clamped between its ends instead.
    if (a.x == b.x) {
        if (a.y > b.y)
            std::swap(a, b);
        near.x = a.x;
        near.y = py < a.y ? a.y : (py > b.y ? b.y : py);
    } else {
        if (a.x > b.x)
            std::swap(a, b);
        POINT foot;
        if (a.y == b.y) {
            // A horizontal segment would make -1.0 / l divide by zero; the foot is simply straight
            // above or below the point.
            foot = POINT{px, a.y};
        } else {
            double l = static_cast<double>(b.y - a.y) / (b.x - a.x);
            double m = -1.0 / l;
            double o = a.y - l * a.x;
            // Meets the segment's line y = l * x + o with the perpendicular through the point. For
            // (0, 10) and the segment (0, 0)-(10, 10), l = 1, m = -1 and o = 0, so the foot is (5,
            // 5) and the result 50.
            double fx = (py - m * px - o) / (l - m);
            foot = POINT{Round(fx), Round(o + l * fx)};
        }
        // After the swap a.x < b.x, so comparing x alone tells whether the foot lies beyond an
        // end; the nearer end then takes its place.
        near = foot.x < a.x ? a : (foot.x > b.x ? b : foot);
    }
    return PointDistanceSq(px, py, near.x, near.y);
}

// Measures to the point where the ray from the centre through (px, py) meets the ellipse, which
// off the axes is generally not the nearest point of the curve.
double EllipseDistanceSq(int px, int py, const RECT* r)
{
    double ax = (r->right - r->left) / 2.0, ay = (r->bottom - r->top) / 2.0;
    double cx = r->left + ax, cy = r->top + ay;
    if (ax == 0 || ay == 0)
        return Sq(px - cx) + Sq(py - cy);
    // The axes are handled apart, because py == cy would divide by zero below. The centre itself
    // ends here and gives the distance to the top.
    if (px == cx)
        return Sq(py - (py <= cy ? r->top : r->bottom));
    if (py == cy)
        return Sq(px - (px <= cx ? r->left : r->right));
    double A = (px - cx) / (py - cy);
    // Puts x = A * y into the ellipse equation and solves for y. With r = 0, 0, 20, 20 and the
    // point (13, 14), A = 0.75, dy = 8 and dx = 6. The ray meets the curve at (16, 18) and the
    // result is 9 + 16 = 25.
    double dy = std::sqrt(1.0 / (A * A / (ax * ax) + 1.0 / (ay * ay)));
    double dx = std::fabs(A * dy);
    double x = px < cx ? cx - dx : cx + dx;
    double y = py < cy ? cy - dy : cy + dy;
    return Sq(px - x) + Sq(py - y);
}

namespace {

// The best index unless its squared distance exceeds maxDist squared.
int PickNearest(int maxDist, int* dist, double best, int bestIndex)
{
    // Compares squares, so no root is needed for a miss. A distance equal to maxDist still counts;
    // on -1 dist is left untouched.
    if (static_cast<double>(maxDist) * maxDist < best)
        return -1;
    // Truncated, not rounded: a squared distance of 8 gives 2.
    if (dist)
        *dist = static_cast<int>(std::sqrt(best));
    return bestIndex;
}

} // namespace

int NearestPointIndex(int px, int py, const POINT* pts, int count, int maxDist, int* dist)
{
    if (count < 1 || !pts)
        return -1;
    int bestIndex = 0;
    double best = PointDistanceSq(px, py, pts[0].x, pts[0].y);
    for (int i = 1; i < count; ++i) {
        double d = PointDistanceSq(px, py, pts[i].x, pts[i].y);
        // Strictly less, so of several equally near points the first one wins.
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return PickNearest(maxDist, dist, best, bestIndex);
}

int NearestSegmentIndex(int px, int py, const POINT* pts, int count, int maxDist, int* dist)
{
    if (count < 2 || !pts)
        return -1;
    int bestIndex = 0;
    double best = PointSegmentDistanceSq(px, py, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
    // The index names the segment's first point. The line is taken as open: there is no segment
    // from the last point to the first.
    for (int i = 1; i + 1 < count; ++i) {
        double d = PointSegmentDistanceSq(px, py, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return PickNearest(maxDist, dist, best, bestIndex);
}

double TriangleArea(int x1, int y1, int x2, int y2, int x3, int y3, double sx, double sy)
{
    // Twice the signed area: (0, 0), (10, 0), (0, 10) gives 100 and so 50, and the opposite order
    // of points gives -50. The shift drops the half of an odd value.
    int64_t twice = static_cast<int64_t>(x3 - x1) * (y1 - y2) - static_cast<int64_t>(y1 - y3) * (x2 - x1);
    return sx * sy * static_cast<double>(twice >> 1);
}

double AngleOfPoints(double x1, double y1, double x2, double y2)
{
    // The direction from point 2 towards point 1. atan2 gives negative angles for half of the
    // circle; these are moved up by a full turn, so -1.5708 becomes about 4.7124.
    double a = std::atan2(y1 - y2, x1 - x2);
    if (a < 0)
        a += 6.28318;
    return a;
}

double AngleOfPoints(int x1, int y1, int x2, int y2)
{
    return AngleOfPoints(static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2),
                         static_cast<double>(y2));
}

// Counts the edges met by a ray from the point towards greater x; an odd count means inside. In
// the square from (0, 0) to (10, 10) the corner (10, 10) counts as inside and (0, 0) as outside.
BOOL PointInPolygon(int px, int py, const POINT* pts, int count)
{
    if (count < 3 || !pts)
        return FALSE;
    bool inside = false;
    for (int k = 0; k < count; ++k) {
        // For k = 0 this is the last point, which closes the outline.
        const POINT& u = pts[k == 0 ? count - 1 : k - 1];
        const POINT& v = pts[k];
        // Skips edges that do not cross the ray's row. The one-sided >= counts a corner shared by
        // two edges once when the outline passes through, and it leaves out horizontal edges, so
        // v.y - u.y below is not 0.
        if ((u.y >= py) == (v.y >= py))
            continue;
        if (u.x < px && v.x < px)
            continue;
        if (u.x >= px && v.x >= px)
            inside = !inside;
        else if (u.x + Round(static_cast<double>(py - u.y) * (v.x - u.x) / (v.y - u.y)) >= px)
            inside = !inside;
    }
    return inside ? TRUE : FALSE;
}

int ClipPolygonToRect(const POINT* in, int count, const RECT* clip, std::vector<POINT>& out)
{
    // in must not point into out, which is emptied here and filled while in is still being read.
    out.clear();
    if (count < 3 || !in || !clip)
        return 0;
    // Built from the last stage to the first, because each one needs the address of the next.
    // Points enter at left and go through right, top and bottom into out.
    ClipStage bottom(ClipStage::Bottom, clip->bottom, nullptr, &out);
    ClipStage top(ClipStage::Top, clip->top, &bottom, &out);
    ClipStage right(ClipStage::Right, clip->right, &top, &out);
    ClipStage left(ClipStage::Left, clip->left, &right, &out);
    for (int i = 0; i < count; ++i)
        left.Put(in[i]);
    // Without this call crossings on the edge from the last point to the first would be missing.
    left.Close();
    return static_cast<int>(out.size());
}

BOOL PerpendicularBisector(int x1, int y1, int x2, int y2, double* slope, double* offset, double* angle)
{
    // The bisector is given as x = slope * y + offset. With x1 == x2 it is horizontal and can't be
    // written so; the outputs are then untouched. For (0, 0) and (4, 2) slope is -0.5 and offset
    // 2.5, and the midpoint (2, 1) fits.
    if (x1 == x2)
        return FALSE;
    double dx = static_cast<double>(x2) - x1;
    if (slope)
        *slope = (static_cast<double>(y1) - y2) / dx;
    if (offset)
        *offset = (Sq(x2) - Sq(x1) + Sq(y2) - Sq(y1)) / (2 * dx);
    // The direction of the chord itself, not of the bisector.
    if (angle)
        *angle = std::atan2(static_cast<double>(y2) - y1, dx);
    return TRUE;
}

BOOL CircleThroughPoints(int x1, int y1, int x2, int y2, int x3, int y3, double* cx, double* cy, double* radius)
{
    // Horizontal plus vertical distance, at least 10 for each pair; closer points would fix the
    // circle too poorly.
    auto apart = [](int ax, int ay, int bx, int by) { return std::abs(ax - bx) + std::abs(ay - by) >= 10; };
    if (!apart(x1, y1, x2, y2) || !apart(x1, y1, x3, y3) || !apart(x2, y2, x3, y3))
        return FALSE;
    // The bisectors of the chords 1-2, 1-3 and 2-3, the first two that exist (a vertical
    // chord has none in this form).
    const int chords[3][4] = {{x1, y1, x2, y2}, {x1, y1, x3, y3}, {x2, y2, x3, y3}};
    double s[2], o[2], a[2];
    int got = 0;
    for (int k = 0; k < 3 && got < 2; ++k) {
        // A failed call leaves got as it is, so the next chord uses the same slot.
        if (PerpendicularBisector(chords[k][0], chords[k][1], chords[k][2], chords[k][3], &s[got], &o[got], &a[got]))
            ++got;
    }
    if (got < 2)
        return FALSE;
    // Chords closer than about 5 degrees in direction (either way round) mean the points
    // lie nearly on one line.
    const double pi = 3.14159265358979323846;
    // Taken modulo half a turn, since a chord and its reverse have the same direction. Passing
    // this test also means that the slopes differ, so the division below is not by zero.
    double d = std::fmod(std::fabs(a[0] - a[1]), pi);
    if (d < 0.08727 || pi - d < 0.08727)
        return FALSE;
    // Sets both bisectors equal. For (0, 0), (20, 0), (0, 20) the second chord is vertical and
    // skipped; s = 0, 1 and o = 10, 0 give y = 10 and x = 10.
    double y = (o[1] - o[0]) / (s[0] - s[1]);
    double x = s[0] * y + o[0];
    if (cx)
        *cx = x;
    if (cy)
        *cy = y;
    if (radius)
        *radius = std::sqrt(Sq(x1 - x) + Sq(y1 - y));
    return TRUE;
}

BOOL RectsOverlap(const RECT* a, const RECT* b)
{
    // Strict comparisons: rectangles that only share an edge do not overlap.
    return (a->left < b->right && b->left < a->right && a->top < b->bottom && b->top < a->bottom) ? TRUE : FALSE;
}

// 1 when the two are apart or only touch, 0 when b lies within a (equal ones included), 2 for the
// rest, which includes a lying inside b.
int RectRelation(const RECT* a, const RECT* b)
{
    if (b->left >= a->right || b->right <= a->left || b->top >= a->bottom || b->bottom <= a->top)
        return 1;
    if (b->left >= a->left && b->right <= a->right && b->top >= a->top && b->bottom <= a->bottom)
        return 0;
    return 2;
}

void NormalizeRect(RECT* r)
{
    if (r->left > r->right)
        std::swap(r->left, r->right);
    if (r->top > r->bottom)
        std::swap(r->top, r->bottom);
}

BOOL ExtendRectToPoint(RECT* r, int x, int y)
{
    BOOL changed = FALSE;
    if (x < r->left) {
        r->left = x;
        changed = TRUE;
    }
    if (y < r->top) {
        r->top = y;
        changed = TRUE;
    }
    if (x >= r->right) {
        // right and bottom are exclusive, so they go one past the point to take it in.
        r->right = x + 1;
        changed = TRUE;
    }
    if (y >= r->bottom) {
        r->bottom = y + 1;
        changed = TRUE;
    }
    return changed;
}

void BoundingRectOfPoints(RECT* r, const POINT* pts, int count)
{
    r->left = r->top = 2147483647;
    r->right = r->bottom = 0;
    for (int i = 0; i < count; ++i)
        ExtendRectToPoint(r, pts[i].x, pts[i].y);
}

void RectCorners(const RECT* r, POINT out[4])
{
    // Clockwise as seen on the screen, starting at the top left.
    out[0] = POINT{r->left, r->top};
    out[1] = POINT{r->right, r->top};
    out[2] = POINT{r->right, r->bottom};
    out[3] = POINT{r->left, r->bottom};
}

void FitRectToAspect(RECT* r, const RECT* ref, UINT mode)
{
    int rw = r->right - r->left, rh = r->bottom - r->top;
    int fw = ref->right - ref->left, fh = ref->bottom - ref->top;
    if (fw == 0 || fh == 0)
        return; // no ratio to fit to
    // The width that goes with r's height at ref's ratio, rounded. For r 100 by 50 and ref 40 by
    // 30 it is 2015 / 30 = 67.
    int w = (rh * fw + fh / 2) / fh;
    if (w == rw)
        return;
    bool setWidth;
    // Mode 0 changes the side that has to grow and mode 1 the one that has to shrink; 2 sets the
    // width and other values the height. In the example above mode 0 gives 100 by 75 and mode 1
    // gives 67 by 50. Left and top stay where they are.
    switch (mode) {
    case 0: setWidth = w > rw; break;
    case 1: setWidth = w < rw; break;
    case 2: setWidth = true; break;
    default: setWidth = false; break;
    }
    if (setWidth)
        r->right = r->left + w;
    else
        r->bottom = r->top + (rw * fh + fw / 2) / fw;
}

void FitRectInside(RECT* r, const RECT* bounds)
{
    NormalizeRect(r);
    // The size is cut to that of bounds first, so that moving r is then enough to bring it inside.
    // bounds must be normalized already.
    int w = std::min(r->right - r->left, bounds->right - bounds->left);
    int h = std::min(r->bottom - r->top, bounds->bottom - bounds->top);
    if (r->left < bounds->left || r->left + w > bounds->right) {
        // With bounds from 0 to 100, r from 90 to 120 keeps its width of 30 and moves to 70 to
        // 100.
        r->left = r->left < bounds->left ? bounds->left : bounds->right - w;
    }
    r->right = r->left + w;
    if (r->top < bounds->top)
        r->top = bounds->top;
    else if (r->top + h > bounds->bottom)
        r->top = bounds->bottom - h;
    r->bottom = r->top + h;
}

// w and h are the size after the turn: for 90 degrees w spans what was the height. Angles other
// than 90, 180 and 270 return the point unchanged.
POINT RotatePoint(POINT p, int angle, int w, int h)
{
    switch (angle) {
    case 90: return POINT{w - p.y, p.x};
    case 180: return POINT{w - p.x, h - p.y};
    case 270: return POINT{p.y, h - p.x};
    default: return p;
    }
}

// Undoes RotatePoint when given the same angle, w and h: with w = 100 and 90 degrees, (10, 20)
// turns into (80, 10), and this gives (10, 100 - 80) = (10, 20) again.
POINT UnrotatePoint(POINT p, int angle, int w, int h)
{
    switch (angle) {
    case 90: return POINT{p.y, w - p.x};
    case 180: return POINT{w - p.x, h - p.y};
    case 270: return POINT{h - p.y, p.x};
    default: return p;
    }
}
