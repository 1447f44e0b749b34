// region.h: a set of pixels as non-overlapping rectangles, for invalid regions, clipping and
// HRGN. Pure: no drawing, no windows.
#pragma once

#include "platform/win32/types.h"

#include <vector>

namespace vt::win32 {

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r) { add(r); }

    bool empty() const { return m_rects.empty(); }
    const std::vector<RECT>& rects() const { return m_rects; }
    RECT bounds() const;
    bool contains(int x, int y) const;
    bool intersects(const RECT& r) const;

    void clear() { m_rects.clear(); }
    void add(const RECT& r);          // union with a rectangle
    void add(const Region& other);
    void subtract(const RECT& r);
    void subtract(const Region& other);
    void intersect(const RECT& r);
    void intersect(const Region& other);
    void offset(int dx, int dy);
    bool operator==(const Region& other) const; // same pixels

private:
    std::vector<RECT> m_rects;
};

bool RectEmpty(const RECT& r);
RECT RectIntersect(const RECT& a, const RECT& b);

} // namespace vt::win32
