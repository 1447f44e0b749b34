// region.cpp: pixel sets as lists of non-overlapping rectangles.
#include "platform/win32/region.h"

#include <algorithm>

namespace vt::win32 {

// Pixel-set arithmetic on a list of rectangles whose right and bottom edges are exclusive. Cut and
// RectIntersect do the geometry: union and subtraction are built on Cut, intersection and the
// overlap test on RectIntersect. Each change keeps the list free of empty and overlapping
// rectangles, which is why an empty list can stand for an empty set.
bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT RectIntersect(const RECT& a, const RECT& b)
{
    RECT r;
    r.left = std::max(a.left, b.left);
    r.top = std::max(a.top, b.top);
    r.right = std::min(a.right, b.right);
    r.bottom = std::min(a.bottom, b.bottom);
    // Inputs that don't meet give crossed edges, so any empty result becomes all zeros.
    if (RectEmpty(r))
        r = RECT{};
    return r;
}

namespace {

// Appends the parts of `a` outside `b` to `out`.
void Cut(const RECT& a, const RECT& b, std::vector<RECT>& out)
{
    RECT i = RectIntersect(a, b);
    if (RectEmpty(i)) {
        out.push_back(a);
        return;
    }
    // The bands above and below take a's full width, those at the sides only i's height, so no two
    // pieces overlap. Cutting (3,4,6,8) out of (0,0,10,10) leaves (0,0,10,4), (0,8,10,10),
    // (0,4,3,8) and (6,4,10,8).
    if (a.top < i.top)
        out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
        out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
        out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out.push_back(RECT{i.right, i.top, a.right, i.bottom});
}

} // namespace

RECT Region::bounds() const
{
    if (m_rects.empty())
        return RECT{};
    RECT b = m_rects[0];
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::contains(int x, int y) const
{
    for (const RECT& r : m_rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

bool Region::intersects(const RECT& r) const
{
    for (const RECT& m : m_rects)
        if (!RectEmpty(RectIntersect(m, r)))
            return true;
    return false;
}

void Region::add(const RECT& r)
{
    if (RectEmpty(r))
        return;
    // The new pieces are r minus every rectangle already held.
    std::vector<RECT> pieces{r};
    // Each pass trims what the previous ones left: with (0,0,10,10) held, adding (5,0,15,10)
    // stores only (10,0,15,10).
    for (const RECT& m : m_rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            Cut(p, m, next);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void Region::add(const Region& other)
{
    for (const RECT& r : other.m_rects)
        add(r);
}

void Region::subtract(const RECT& r)
{
    if (RectEmpty(r))
        return;
    // One rectangle can turn into as many as four, so the result is built apart and swapped in.
    std::vector<RECT> next;
    for (const RECT& m : m_rects)
        Cut(m, r, next);
    m_rects.swap(next);
}

void Region::subtract(const Region& other)
{
    for (const RECT& r : other.m_rects)
        subtract(r);
}

void Region::intersect(const RECT& r)
{
    std::vector<RECT> next;
    for (const RECT& m : m_rects) {
        RECT i = RectIntersect(m, r);
        if (!RectEmpty(i))
            next.push_back(i);
    }
    m_rects.swap(next);
}

void Region::intersect(const Region& other)
{
    std::vector<RECT> next;
    for (const RECT& m : m_rects)
        for (const RECT& o : other.m_rects) {
            RECT i = RectIntersect(m, o);
            if (!RectEmpty(i))
                next.push_back(i); // pieces of disjoint rectangles stay disjoint
        }
    m_rects.swap(next);
}

void Region::offset(int dx, int dy)
{
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool Region::operator==(const Region& other) const
{
    // The same pixels can be split into different rectangles, so the lists aren't compared; the
    // sets are equal when neither has pixels outside the other.
    Region a = *this;
    a.subtract(other);
    Region b = other;
    b.subtract(*this);
    return a.empty() && b.empty();
}

} // namespace vt::win32
