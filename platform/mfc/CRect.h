// CRect.h: CPoint, CSize and CRect: the value classes over POINT, SIZE and RECT, with the
// arithmetic the drawing code uses. Header only.
#pragma once

#include "platform/win32/gdi.h"
#include "platform/win32/types.h"

#include <utility>

// Gives SIZE, POINT and RECT constructors, operators and conversions, so drawing code can compute
// with them as values and still pass them to the Win32 calls. Sizes act as distances and points as
// positions: adding either to a rectangle moves it, while adding a rectangle to it grows its
// sides. The compound operators change the object itself, and the plain ones work on a copy.
// Rectangle tests and set operations mostly go to the Win32 functions of the same name.
class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int x, int y) { cx = x, cy = y; }
    CSize(const SIZE& s) : SIZE(s) {}
    CSize(POINT p) { cx = p.x, cy = p.y; }
    bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const SIZE& s) const { return !(*this == s); }
    void operator+=(SIZE s) { cx += s.cx, cy += s.cy; }
    void operator-=(SIZE s) { cx -= s.cx, cy -= s.cy; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

// The operand type decides the result: a point minus a SIZE is another point, but a point minus a
// POINT is a CSize.
class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int px, int py) { x = px, y = py; }
    CPoint(const POINT& p) : POINT(p) {}
    CPoint(SIZE s) { x = s.cx, y = s.cy; }
    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int px, int py) { x = px, y = py; }
    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
    void operator+=(SIZE s) { Offset(s); }
    void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
    void operator+=(POINT p) { Offset(p); }
    void operator-=(POINT p) { Offset(-p.x, -p.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // For example, (10, 8) - (4, 3) gives the distance (6, 5).
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    CRect(const RECT& r) : RECT(r) {}
    CRect(const RECT* r) : RECT(*r) {}
    CRect(POINT p, SIZE s) { left = p.x, top = p.y, right = p.x + s.cx, bottom = p.y + s.cy; }
    CRect(POINT topLeft, POINT bottomRight) { left = topLeft.x, top = topLeft.y, right = bottomRight.x, bottom = bottomRight.y; }

    // The right edge is not part of the rectangle: left 10 and right 30 give 20. The result is
    // negative while left is greater than right; NormalizeRect mends that.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Views left and top in place as a CPoint, so writing through the reference moves that corner
    // of the rectangle. This relies on the two fields being adjacent and on CPoint adding no data
    // to POINT; a new member or virtual method in CPoint would break it.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the fraction towards zero: edges 1 and 4 give 2, edges -3 and 0 give
    // -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Points on the right or bottom edge are outside, and a rectangle with swapped edges contains
    // no point.
    bool PtInRect(POINT p) const { return ::PtInRect(this, p) != FALSE; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT r) { *static_cast<RECT*>(this) = *r; }
    bool EqualRect(LPCRECT r) const { return ::EqualRect(this, r) != FALSE; }
    // Both sides move, so the width grows by twice dx and the height by twice dy.
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    // The four fields of r serve as amounts for each side, not as a position.
    void InflateRect(LPCRECT r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(SIZE s) { DeflateRect(s.cx, s.cy); }
    void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
    void DeflateRect(LPCRECT r) { DeflateRect(r->left, r->top, r->right, r->bottom); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Moves without resizing: (10, 20, 40, 60) moved to (0, 5) is offset by (-10, -15) and becomes
    // (0, 5, 30, 45).
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToX(int x) { OffsetRect(x - left, 0); }
    void MoveToY(int y) { OffsetRect(0, y - top); }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    bool IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b) != FALSE; }
    bool UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b) != FALSE; }
    // The result is smaller than a only where b covers it across its full width or height;
    // otherwise it is a itself.
    bool SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b) != FALSE; }

    // Compares the four edges, so two empty rectangles at different places are not equal.
    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator+=(SIZE s) { OffsetRect(s); }
    void operator+=(LPCRECT r) { InflateRect(r); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    void operator-=(LPCRECT r) { DeflateRect(r); }
    // This rectangle is both source and destination; without an overlap it becomes empty.
    void operator&=(const RECT& r) { IntersectRect(this, &r); }
    void operator|=(const RECT& r) { UnionRect(this, &r); }
    CRect operator+(POINT p) const { CRect c(*this); c.OffsetRect(p); return c; }
    CRect operator-(POINT p) const { CRect c(*this); c.OffsetRect(-p.x, -p.y); return c; }
    CRect operator+(SIZE s) const { CRect c(*this); c.OffsetRect(s); return c; }
    CRect operator-(SIZE s) const { CRect c(*this); c.OffsetRect(-s.cx, -s.cy); return c; }
    CRect operator&(const RECT& r) const { CRect c; c.IntersectRect(this, &r); return c; }
    CRect operator|(const RECT& r) const { CRect c; c.UnionRect(this, &r); return c; }
};
