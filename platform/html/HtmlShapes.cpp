// HtmlShapes.cpp: rounded box rows, border sides and styles, background tile starts.
#include "platform/html/HtmlShapes.h"

#include <algorithm>
#include <cmath>

namespace vt::html {

int ClampLength(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -kMaxLength, kMaxLength));
}

// Coordinates may stay negative, but a negative width or height becomes 0, which RowInside treats
// as an empty box.
litehtml::position ClampBox(const litehtml::position& box)
{
    litehtml::position out;
    out.x = ClampLength(box.x);
    out.y = ClampLength(box.y);
    out.width = std::max(ClampLength(box.width), 0);
    out.height = std::max(ClampLength(box.height), 0);
    return out;
}

litehtml::border_radiuses ClampRadii(const litehtml::border_radiuses& in)
{
    litehtml::border_radiuses r = in;
    for (int* v : {&r.top_left_x, &r.top_left_y, &r.top_right_x, &r.top_right_y, &r.bottom_right_x, &r.bottom_right_y,
                   &r.bottom_left_x, &r.bottom_left_y})
        *v = std::max(ClampLength(*v), 0);
    return r;
}

litehtml::borders ClampBorders(const litehtml::borders& in)
{
    litehtml::borders b = in;
    for (litehtml::border* e : {&b.left, &b.top, &b.right, &b.bottom})
        e->width = std::max(ClampLength(e->width), 0);
    b.radius = ClampRadii(in.radius);
    return b;
}

litehtml::border_radiuses FitRadii(const litehtml::border_radiuses& in, int width, int height)
{
    litehtml::border_radiuses r = in;
    int* all[] = {&r.top_left_x, &r.top_left_y, &r.top_right_x, &r.top_right_y,
                  &r.bottom_right_x, &r.bottom_right_y, &r.bottom_left_x, &r.bottom_left_y};
    // Negative radii go first, or they would hide an overflow: -5 and 45 add up to 40 and would
    // seem to fit a 40 pixel edge.
    for (int* v : all)
        *v = std::max(*v, 0);
    // The smallest room / sum of the four edges, kept as a fraction of integers.
    long long room = 1, sum = 1;
    // Cross-multiplying compares l / s with room / sum without rounding. In a 40 x 20 box with all
    // radii 30, the widths give 40/60 and the heights then lower it to 20/60.
    auto limit = [&](int a, int b, int length) {
        const long long s = static_cast<long long>(a) + b, l = std::max(length, 0);
        if (s > l && l * sum < room * s) {
            room = l;
            sum = s;
        }
    };
    limit(r.top_left_x, r.top_right_x, width);
    limit(r.bottom_left_x, r.bottom_right_x, width);
    limit(r.top_left_y, r.bottom_left_y, height);
    limit(r.top_right_y, r.bottom_right_y, height);
    // With no edge overfull the fraction is still 1/1 and the radii stay. Otherwise 30 * 20 / 60
    // gives 10; rounding down keeps each pair within its edge.
    if (room < sum)
        for (int* v : all)
            *v = static_cast<int>(*v * room / sum);
    return r;
}

namespace {

// How far a corner of radii (rx, ry) pushes row y's edge inwards; `dy` is the distance of the
// row's centre from the corner's centre line (0 .. ry).
double Inset(int rx, int ry, double dy)
{
    if (rx <= 0 || ry <= 0 || dy <= 0)
        return 0;
    // The cap at 1 keeps the square root's argument from going negative.
    const double t = std::min(dy / ry, 1.0);
    return rx - rx * std::sqrt(1.0 - t * t);
}

int Round(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace

// Each side takes the larger inset of its top and bottom corners. The outputs stay untouched when
// the row misses the box, but are written even when the insets leave nothing and the result is
// false.
bool RowInside(const litehtml::position& box, const litehtml::border_radiuses& r, int y, int* left, int* right)
{
    if (box.width <= 0 || box.height <= 0 || y < box.y || y >= box.y + box.height)
        return false;
    const double centre = y + 0.5;
    double inL = 0, inR = 0;
    if (centre < box.y + r.top_left_y)
        inL = Inset(r.top_left_x, r.top_left_y, box.y + r.top_left_y - centre);
    if (centre > box.y + box.height - r.bottom_left_y)
        inL = std::max(inL, Inset(r.bottom_left_x, r.bottom_left_y, centre - (box.y + box.height - r.bottom_left_y)));
    if (centre < box.y + r.top_right_y)
        inR = Inset(r.top_right_x, r.top_right_y, box.y + r.top_right_y - centre);
    if (centre > box.y + box.height - r.bottom_right_y)
        inR = std::max(inR, Inset(r.bottom_right_x, r.bottom_right_y, centre - (box.y + box.height - r.bottom_right_y)));
    *left = box.x + Round(inL);
    *right = box.x + box.width - Round(inR);
    return *left < *right;
}

// The origin moves by the full left and top widths even when the borders use up the box: width 10
// with borders 6 and 6 gives 0, not -2.
litehtml::position InnerBox(const litehtml::position& box, const litehtml::borders& b)
{
    // In 64 bits, then clamped: any int the caller gives yields a box of ints.
    litehtml::position in;
    in.x = ClampLength(static_cast<long long>(box.x) + b.left.width);
    in.y = ClampLength(static_cast<long long>(box.y) + b.top.width);
    in.width = std::max(ClampLength(static_cast<long long>(box.width) - b.left.width - b.right.width), 0);
    in.height = std::max(ClampLength(static_cast<long long>(box.height) - b.top.width - b.bottom.width), 0);
    return in;
}

// Horizontal radii lose the side widths and vertical ones the top or bottom width. A radius no
// larger than its border becomes 0, a square inner corner.
litehtml::border_radiuses InnerRadii(const litehtml::border_radiuses& r, const litehtml::borders& b)
{
    auto less = [](int radius, int width) { return std::max(ClampLength(static_cast<long long>(radius) - width), 0); };
    litehtml::border_radiuses in;
    in.top_left_x = less(r.top_left_x, b.left.width);
    in.top_left_y = less(r.top_left_y, b.top.width);
    in.top_right_x = less(r.top_right_x, b.right.width);
    in.top_right_y = less(r.top_right_y, b.top.width);
    in.bottom_right_x = less(r.bottom_right_x, b.right.width);
    in.bottom_right_y = less(r.bottom_right_y, b.bottom.width);
    in.bottom_left_x = less(r.bottom_left_x, b.left.width);
    in.bottom_left_y = less(r.bottom_left_y, b.bottom.width);
    return in;
}

Side SideOf(const litehtml::position& box, const litehtml::borders& b, int x, int y)
{
    const litehtml::border_radiuses& r = b.radius;
    // Offsets of the pixel's centre from the four edges.
    const double fromLeft = x + 0.5 - box.x, fromRight = box.x + box.width - (x + 0.5);
    const double fromTop = y + 0.5 - box.y, fromBottom = box.y + box.height - (y + 0.5);
    struct Corner {
        double cx, cy; // the corner's extent: radius or border width, whichever is larger
        double dx, dy; // the pixel's offsets from the corner's two edges
        Side vertical, horizontal;
    };
    const Corner corners[] = {
        {std::max<double>(r.top_left_x, b.left.width), std::max<double>(r.top_left_y, b.top.width), fromLeft, fromTop,
         Side::Left, Side::Top},
        {std::max<double>(r.top_right_x, b.right.width), std::max<double>(r.top_right_y, b.top.width), fromRight, fromTop,
         Side::Right, Side::Top},
        {std::max<double>(r.bottom_right_x, b.right.width), std::max<double>(r.bottom_right_y, b.bottom.width), fromRight,
         fromBottom, Side::Right, Side::Bottom},
        {std::max<double>(r.bottom_left_x, b.left.width), std::max<double>(r.bottom_left_y, b.bottom.width), fromLeft,
         fromBottom, Side::Left, Side::Bottom},
    };
    // The first matching corner wins, and a tie on the diagonal goes to the horizontal edge. With
    // no radii, left border 4, top border 8 and offsets 2.5 and 3.5, 2.5 * 8 = 20 is at least 3.5
    // * 4 = 14, so the pixel is Top.
    for (const Corner& c : corners)
        if (c.dx < c.cx && c.dy < c.cy)
            // Above the diagonal from the outer corner to (cx, cy): the horizontal edge's side.
            return c.dx * c.cy >= c.dy * c.cx ? c.horizontal : c.vertical;
    if (fromTop < b.top.width)
        return Side::Top;
    if (fromBottom < b.bottom.width)
        return Side::Bottom;
    // The ring is not checked: a pixel inside the inner edge also gets the nearer of left and
    // right.
    return fromLeft < fromRight ? Side::Left : Side::Right;
}

namespace {

COLORREF Darker(const litehtml::web_color& c)
{
    return RGB(c.red / 2, c.green / 2, c.blue / 2);
}

// Moves each channel half way to 255, so even black gets a distinct light shade, 127.
COLORREF Lighter(const litehtml::web_color& c)
{
    return RGB(c.red + (255 - c.red) / 2, c.green + (255 - c.green) / 2, c.blue + (255 - c.blue) / 2);
}

} // namespace

bool BorderPixel(const litehtml::border& e, Side side, int along, int across, COLORREF* colour)
{
    const int w = e.width;
    // Past this point w is at least 1, which the divisions by w below rely on.
    if (w <= 0 || e.color.alpha == 0 || across < 0 || across >= w)
        return false;
    const COLORREF plain = RGB(e.color.red, e.color.green, e.color.blue);
    const bool topLeft = side == Side::Top || side == Side::Left;
    // An odd width gives its middle row to the outer half: for 3, rows 0 and 1.
    const bool outerHalf = across < (w + 1) / 2;
    switch (e.style) {
    case litehtml::border_style_none:
    case litehtml::border_style_hidden:
        return false;
    case litehtml::border_style_dotted:
        if ((along / w) % 2 != 0)
            return false;
        *colour = plain;
        return true;
    case litehtml::border_style_dashed:
        if ((along / (3 * w)) % 2 != 0)
            return false;
        *colour = plain;
        return true;
    case litehtml::border_style_double: {
        // Width 6 gives lines of 2 and leaves rows 2 and 3 empty. Below 3 there is no room for a
        // gap, so the border is solid.
        const int line = w >= 3 ? (w + 1) / 3 : w;
        if (across >= line && across < w - line)
            return false;
        *colour = plain;
        return true;
    }
    case litehtml::border_style_groove:
    case litehtml::border_style_ridge: {
        // Groove: the outer half dark at the top and left, light at the bottom and right, the
        // inner half the other way round; ridge: the reverse.
        const bool dark = (e.style == litehtml::border_style_groove) == (outerHalf == topLeft);
        *colour = dark ? Darker(e.color) : Lighter(e.color);
        return true;
    }
    case litehtml::border_style_inset:
        *colour = topLeft ? Darker(e.color) : Lighter(e.color);
        return true;
    case litehtml::border_style_outset:
        *colour = topLeft ? Lighter(e.color) : Darker(e.color);
        return true;
    default:
        *colour = plain;
        return true;
    }
}

int FirstTile(int at, int size, int clipStart)
{
    if (size <= 0)
        return at;
    // Rounds the distance down: at 3, size 10 and clip 27 give 23, the tile covering 27.
    if (at <= clipStart)
        return at + (clipStart - at) / size * size;
    // Rounds up, so the start never falls after the clip: at 30, size 10 and clip 5 give 0.
    return at - (at - clipStart + size - 1) / size * size;
}

} // namespace vt::html
