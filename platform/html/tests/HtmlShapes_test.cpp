// HtmlShapes_test.cpp: rounded box rows, fitted radii, border sides, border styles and
// background tile starts, as tables of cases.
#include "platform/html/HtmlShapes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace vt::html;

// Gives the horizontal and vertical radius of all four corners the same value, so each corner is a
// quarter circle.
litehtml::border_radiuses Radii(int all)
{
    litehtml::border_radiuses r;
    r.top_left_x = r.top_left_y = r.top_right_x = r.top_right_y = all;
    r.bottom_right_x = r.bottom_right_y = r.bottom_left_x = r.bottom_left_y = all;
    return r;
}

litehtml::position Box(int x, int y, int w, int h)
{
    litehtml::position p;
    p.x = x;
    p.y = y;
    p.width = w;
    p.height = h;
    return p;
}

TEST(HtmlShapes, RowsOfARoundedBox)
{
    // left is the first column inside and right is one past the last, so the square box at x 10,
    // width 20 gives 10 and 30. The insets agree with a circle of radius 5 taken at the middle of
    // each row: row 0 is 4.5 from the centre, and 5 - sqrt(25 - 20.25) is 2.8, rounded to 3; row 1
    // gives 1.4, rounded to 1.
    struct Case {
        const char* name;
        int radius, y;
        bool inside;
        int left, right;
    } cases[] = {
        {"square corners", 0, 0, true, 10, 30},
        {"top row of radius 5", 5, 0, true, 13, 27},
        {"second row", 5, 1, true, 11, 29},
        {"middle row", 5, 5, true, 10, 30},
        {"bottom row mirrors the top", 5, 9, true, 13, 27},
        {"above the box", 5, -1, false, 0, 0},
        {"below the box", 5, 10, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int l = 0, r = 0;
        ASSERT_EQ(RowInside(Box(10, 0, 20, 10), Radii(c.radius), c.y, &l, &r), c.inside);
        // For a row outside the box only the false answer counts; the two ends are not looked at.
        if (c.inside) {
            EXPECT_EQ(l, c.left);
            EXPECT_EQ(r, c.right);
        }
    }
    int l, r;
    EXPECT_FALSE(RowInside(Box(0, 0, 0, 10), Radii(0), 3, &l, &r)) << "an empty box has no rows";
}

TEST(HtmlShapes, RadiiShrinkToFitAndInnerRadiiLoseTheBorder)
{
    litehtml::border_radiuses r = Radii(30);
    r.bottom_left_y = -4;
    // Only the top and bottom edges are too short: 30 + 30 fits into the height of 100. The
    // vertical radii still shrink to 20, because one factor applies to all corners and keeps their
    // shape.
    const litehtml::border_radiuses fit = FitRadii(r, 40, 100);
    EXPECT_EQ(fit.top_left_x, 20) << "30 + 30 across 40 pixels: all shrink by 2/3";
    EXPECT_EQ(fit.top_right_y, 20);
    EXPECT_EQ(fit.bottom_left_y, 0) << "a negative radius is none";
    litehtml::borders b;
    b.left.width = 4;
    b.top.width = 40;
    // Each radius loses the border it runs across: the horizontal one the left width, 20 - 4 = 16,
    // and the vertical one the top width, 20 - 40, which stops at 0.
    const litehtml::border_radiuses inner = InnerRadii(fit, b);
    EXPECT_EQ(inner.top_left_x, 16);
    EXPECT_EQ(inner.top_left_y, 0) << "never below zero";
    // The origin still moves in by the full border, to y 40, although the height 30 - 40 is cut to
    // 0.
    const litehtml::position in = InnerBox(Box(0, 0, 30, 30), b);
    EXPECT_EQ(in.x, 4);
    EXPECT_EQ(in.y, 40);
    EXPECT_EQ(in.height, 0) << "borders wider than the box leave nothing inside";
}

// A length no int holds (a style sheet's 1e12px) reaches the painter as INT_MIN or INT_MAX:
// the box arithmetic never overflows and the lengths are clamped.
TEST(HtmlShapes, HugeLengthsAreClampedAndBoxArithmeticCannotOverflow)
{
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        litehtml::position box;
        int border;
        int radius;
    } cases[] = {
        {"border INT_MIN", Box(10, 10, 100, 50), lo, 8},
        {"border INT_MAX", Box(10, 10, 100, 50), hi, 8},
        {"radius INT_MIN", Box(10, 10, 100, 50), 4, lo},
        {"radius INT_MAX", Box(10, 10, 100, 50), 4, hi},
        {"box at INT_MAX", Box(hi, hi, hi, hi), hi, hi},
        {"box at INT_MIN", Box(lo, lo, lo, lo), lo, lo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        litehtml::borders b;
        // The same extreme goes on all four sides, so sums such as left + right, which alone would
        // leave the range of int, are exercised too.
        for (litehtml::border* e : {&b.left, &b.top, &b.right, &b.bottom}) {
            e->width = c.border;
            e->style = litehtml::border_style_solid;
        }
        b.radius = Radii(c.radius);
        // Unclamped input first: the functions themselves must not overflow.
        const litehtml::position raw = InnerBox(c.box, b);
        // The raw results only have to be free of negative sizes; their exact values are left
        // open, since the painter works with the clamped ones.
        EXPECT_GE(raw.width, 0);
        EXPECT_GE(raw.height, 0);
        const litehtml::border_radiuses rawRadii = InnerRadii(b.radius, b);
        EXPECT_GE(rawRadii.top_left_x, 0);
        EXPECT_LE(rawRadii.top_left_x, kMaxLength);
        // What the painter works with: every length inside the range.
        const litehtml::position p = ClampBox(c.box);
        // The radii travel inside the borders structure, so this one call clamps the widths and
        // the radii together.
        const litehtml::borders cb = ClampBorders(b);
        for (int v : {p.x, p.y, p.width, p.height, cb.left.width, cb.bottom.width, cb.radius.top_left_x,
                      cb.radius.bottom_right_y}) {
            EXPECT_GE(v, -kMaxLength);
            EXPECT_LE(v, kMaxLength);
        }
        // A position may be negative, down to -kMaxLength, but a border width or a radius may not:
        // INT_MIN has to come out as zero or more.
        EXPECT_GE(cb.left.width, 0);
        EXPECT_GE(cb.radius.top_left_x, 0);
        // From here on, the steps take clamped values in the order box, fitted radii, inner radii.
        // The answers are ignored: the calls only have to get through the extremes without
        // overflow.
        const litehtml::position in = InnerBox(p, cb);
        const litehtml::border_radiuses fit = FitRadii(cb.radius, p.width, p.height);
        int l = 0, r = 0;
        RowInside(p, fit, p.y, &l, &r);
        RowInside(in, InnerRadii(fit, cb), in.y, &l, &r);
        (void)SideOf(p, cb, p.x, p.y);
    }
}

TEST(HtmlShapes, CornersSplitAlongTheirDiagonal)
{
    // The bottom border is 4 high and the others are 2 wide, so the two lower corners are 2 by 4
    // and their diagonal is steep. Unequal widths show that the split follows the corner's own
    // diagonal, not a fixed 45 degrees.
    litehtml::borders b;
    b.top.width = 2;
    b.left.width = 2;
    b.right.width = 2;
    b.bottom.width = 4;
    // Compare how deep the pixel's middle lies in each border, as a share of its width. At (9,6)
    // that is 0.5/2 = 0.25 for the right and 3.5/4 = 0.875 for the bottom, so the right side owns
    // it. At (9,9) the bottom has 0.5/4 = 0.125 and wins. At (0,0) both shares are equal, and the
    // tie goes to the top.
    struct Case {
        int x, y;
        Side side;
    } cases[] = {
        {0, 0, Side::Top},    {1, 0, Side::Top},   {0, 1, Side::Left},   {5, 0, Side::Top},
        {0, 5, Side::Left},   {9, 5, Side::Right}, {5, 9, Side::Bottom}, {5, 6, Side::Bottom},
        {9, 9, Side::Bottom}, {9, 6, Side::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(SideOf(Box(0, 0, 10, 10), b, c.x, c.y), c.side);
    }
}

TEST(HtmlShapes, BorderStyles)
{
    // along counts pixels down the length of the side, across counts from the outer edge inwards.
    // Dots and their gaps are one width long, so width 2 paints 0 and 1 and skips 2. Double splits
    // the width in three: of 6 pixels, 2 and 3 are the gap. Groove and ridge split it in two.
    struct Case {
        const char* name;
        litehtml::border_style style;
        int width;
        Side side;
        int along, across;
        bool painted;
        COLORREF colour;
    } cases[] = {
        {"solid", litehtml::border_style_solid, 2, Side::Top, 7, 1, true, RGB(200, 100, 0)},
        {"dotted: a dot", litehtml::border_style_dotted, 2, Side::Top, 1, 0, true, RGB(200, 100, 0)},
        {"dotted: the gap", litehtml::border_style_dotted, 2, Side::Top, 2, 0, false, 0},
        {"dashed: a dash of 3 widths", litehtml::border_style_dashed, 1, Side::Left, 2, 0, true, RGB(200, 100, 0)},
        {"dashed: the gap", litehtml::border_style_dashed, 1, Side::Left, 3, 0, false, 0},
        {"double: outer line", litehtml::border_style_double, 6, Side::Top, 0, 1, true, RGB(200, 100, 0)},
        {"double: the gap", litehtml::border_style_double, 6, Side::Top, 0, 2, false, 0},
        {"double: inner line", litehtml::border_style_double, 6, Side::Top, 0, 4, true, RGB(200, 100, 0)},
        {"double too thin: solid", litehtml::border_style_double, 2, Side::Top, 0, 1, true, RGB(200, 100, 0)},
        {"inset top: dark", litehtml::border_style_inset, 2, Side::Top, 0, 0, true, RGB(100, 50, 0)},
        {"inset bottom: light", litehtml::border_style_inset, 2, Side::Bottom, 0, 0, true, RGB(227, 177, 127)},
        {"outset left: light", litehtml::border_style_outset, 2, Side::Left, 0, 0, true, RGB(227, 177, 127)},
        {"groove top outer: dark", litehtml::border_style_groove, 4, Side::Top, 0, 0, true, RGB(100, 50, 0)},
        {"groove top inner: light", litehtml::border_style_groove, 4, Side::Top, 0, 3, true, RGB(227, 177, 127)},
        {"groove right outer: light", litehtml::border_style_groove, 4, Side::Right, 0, 0, true, RGB(227, 177, 127)},
        {"ridge top outer: light", litehtml::border_style_ridge, 4, Side::Top, 0, 0, true, RGB(227, 177, 127)},
        {"none", litehtml::border_style_none, 2, Side::Top, 0, 0, false, 0},
        {"hidden", litehtml::border_style_hidden, 2, Side::Top, 0, 0, false, 0},
        {"past the width", litehtml::border_style_solid, 2, Side::Top, 0, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        litehtml::border e;
        e.style = c.style;
        e.width = c.width;
        // The dark shade halves each channel: 200, 100, 0 become 100, 50, 0. The light one goes
        // halfway to white: 200 + 55/2 = 227, 100 + 155/2 = 177 and 0 + 255/2 = 127, with
        // fractions dropped.
        e.color = litehtml::web_color(200, 100, 0);
        COLORREF got = 0;
        ASSERT_EQ(BorderPixel(e, c.side, c.along, c.across, &got), c.painted);
        // An unpainted pixel has no colour to compare; the zeros in those rows of the table are
        // fillers.
        if (c.painted) {
            EXPECT_EQ(got, c.colour);
        }
    }
}

TEST(HtmlShapes, FirstTileCoversTheClipStart)
{
    // The tile is moved by whole sizes until it covers the clip start. From 10 in steps of 4 that
    // is 10 - 12 = -2; from -9 it is -9 + 8 = -1. A tile that begins exactly at the clip, 8 and 8,
    // stays put. A size of 0 has no grid, so the placement itself comes back.
    struct Case {
        int at, size, clip, first;
    } cases[] = {{10, 4, 0, -2}, {-3, 4, 0, -3}, {-9, 4, 0, -1}, {0, 4, 0, 0}, {5, 0, 0, 5}, {8, 4, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " " + std::to_string(c.size) + " " + std::to_string(c.clip));
        const int first = FirstTile(c.at, c.size, c.clip);
        EXPECT_EQ(first, c.first);
        // Together these three checks allow a single answer per case. They are skipped for size 0,
        // where nothing can be covered and the remainder would divide by zero.
        if (c.size > 0) {
            EXPECT_LE(first, c.clip);
            EXPECT_GT(first + c.size, c.clip);
            EXPECT_EQ((c.at - first) % c.size, 0) << "on the grid of the placed tile";
        }
    }
}

} // namespace
