// Geometry_test.cpp: points, polygons and rectangles.
#include "foundation/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/win32/sysparams.h"

namespace {

// The corners follow the outline, and the last joins the first. Edge i runs from point i to the
// next, so edge 1 is the right side and edge 2 the one at y = 10.
const POINT kSquare[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// RECT is a plain C struct without a comparison of its own. Where a braced RECT is compared inside
// EXPECT_TRUE, the extra parentheses keep its commas from splitting the macro's arguments.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(Geometry, Distances)
{
    EXPECT_DOUBLE_EQ(PointDistanceSq(0, 0, 3, 4), 25);
    // The differences are scaled before squaring: 3 * 2 = 6 across and 4 * 1 = 4 down.
    EXPECT_DOUBLE_EQ(ScaledDistance(0, 0, 3, 4, 2, 1), std::sqrt(36.0 + 16.0));
    struct Case {
        const char* id;
        int px, py, x1, y1, x2, y2;
        double want;
    };
    // The results are squared distances to the segment, not to the endless line. For (0, 10) and
    // the diagonal the foot is (5, 5), giving 25 + 25 = 50; for (20, 20) the foot lies past the
    // end, so the end point (10, 10) counts, giving 200. Some segments run from the far end to the
    // near one, as the order of the ends must not matter.
    const Case cases[] = {
        {"vertical, beside", 5, 5, 0, 0, 0, 10, 25},
        {"vertical, beyond the end", 0, 15, 0, 10, 0, 0, 25},
        {"horizontal, beside", 5, 3, 0, 0, 10, 0, 9},
        {"horizontal, before the start", -3, 4, 10, 0, 0, 0, 25},
        {"diagonal foot inside", 0, 10, 0, 0, 10, 10, 50},
        {"diagonal, beyond the end", 20, 20, 0, 0, 10, 10, 200},
        {"on the segment", 5, 5, 0, 0, 10, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(PointSegmentDistanceSq(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.want);
    }
}

TEST(Geometry, EllipseDistance)
{
    RECT r{0, 0, 20, 10}; // centre (10, 5), semi-axes 10 and 5
    struct Case {
        const char* id;
        int px, py;
        double want;
    };
    // On an axis the nearest crossing is the tip of that axis: from (25, 5) to (20, 5) is 5,
    // squared 25.
    const Case cases[] = {
        {"above the centre", 10, -3, 9},
        {"below the centre", 10, 12, 4},
        {"left of the centre", -2, 5, 4},
        {"right of the centre", 25, 5, 25},
        {"the centre itself", 10, 5, 25}, // measured to the top point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(EllipseDistanceSq(c.px, c.py, &r), c.want);
    }
    // Along a diagonal ray the crossing lies on the ellipse.
    RECT circle{0, 0, 20, 20};
    // The distance runs along the ray from the centre (10, 10). The point is the square root of
    // 200 away from it and the radius is 10, so the difference is what remains.
    double d = EllipseDistanceSq(20, 20, &circle);
    EXPECT_NEAR(std::sqrt(d), std::sqrt(200.0) - 10, 1e-9);
    RECT flat{0, 0, 0, 10};
    // A rectangle without width has no ellipse to cross; the distance is then taken to its centre
    // (0, 5), which is 3 across and 4 down.
    EXPECT_DOUBLE_EQ(EllipseDistanceSq(3, 9, &flat), 9 + 16);
}

TEST(Geometry, NearestPointAndSegment)
{
    int dist = -1;
    // The true distance to corner 1 is the square root of 2. dist receives it as a whole number,
    // rounded down to 1, and not squared as in the functions above.
    EXPECT_EQ(NearestPointIndex(9, 1, kSquare, 4, 5, &dist), 1);
    EXPECT_EQ(dist, 1);
    // The four corners are equally far from the middle, about 7.07: a limit of 8 admits them and
    // the lowest index wins, while a limit of 7 yields -1.
    EXPECT_EQ(NearestPointIndex(5, 5, kSquare, 4, 8, &dist), 0) << "first of equals";
    EXPECT_EQ(NearestPointIndex(5, 5, kSquare, 4, 7, nullptr), -1) << "farther than maxDist";
    EXPECT_EQ(NearestPointIndex(5, 5, kSquare, 0, 100, nullptr), -1);
    EXPECT_EQ(NearestSegmentIndex(11, 5, kSquare, 4, 2, &dist), 1);
    EXPECT_EQ(dist, 1);
    // The distance equals the limit of 2, so the limit itself is still accepted.
    EXPECT_EQ(NearestSegmentIndex(5, 12, kSquare, 4, 2, &dist), 2);
    // A single point forms no segment, however large the limit.
    EXPECT_EQ(NearestSegmentIndex(5, 5, kSquare, 1, 100, nullptr), -1);
}

TEST(Geometry, AreaAndAngles)
{
    EXPECT_DOUBLE_EQ(TriangleArea(0, 0, 10, 0, 0, 10, 1, 1), 50);
    // Swapping two corners reverses the sign, so a caller that wants a plain size has to take the
    // absolute value.
    EXPECT_DOUBLE_EQ(TriangleArea(0, 0, 0, 10, 10, 0, 1, 1), -50);
    // The halving comes before the scaling: -1 halved and rounded down is -1, and the scales 2 and
    // 1 make it -2. An exact computation would give -1.
    EXPECT_DOUBLE_EQ(TriangleArea(0, 0, 1, 0, 0, -1, 2, 1), -2 * 1.0) << "floor division of -1 by 2";
    // A negative angle is lifted by the rounded constant 6.28318, not by the full two pi. The
    // expected value has to use the same constant, since the gap of about 0.000005 is far more
    // than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(AngleOfPoints(0, -1, 0, 0), 6.28318 - 3.14159265358979323846 / 2);
    EXPECT_DOUBLE_EQ(AngleOfPoints(1.0, 0.0, 0.0, 0.0), 0);
    EXPECT_DOUBLE_EQ(AngleOfPoints(0, 1, 0, 0), 3.14159265358979323846 / 2);
}

TEST(Geometry, PointInPolygon)
{
    struct Case {
        int x, y;
        BOOL want;
    };
    const Case cases[] = {{5, 5, TRUE}, {15, 5, FALSE}, {5, -1, FALSE}, {5, 11, FALSE}, {-1, 5, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(PointInPolygon(c.x, c.y, kSquare, 4), c.want);
    }
    // The point (5, 3) cuts a notch into the side at y = 10. (5, 8) lies in that notch: within the
    // bounding rectangle, yet outside the polygon.
    const POINT concave[] = {{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}};
    EXPECT_FALSE(PointInPolygon(5, 8, concave, 5));
    EXPECT_TRUE(PointInPolygon(2, 2, concave, 5));
    // Two points enclose nothing, so the answer is FALSE even for one of the points themselves.
    EXPECT_FALSE(PointInPolygon(0, 0, kSquare, 2));
}

TEST(Geometry, ClipPolygonToRect)
{
    struct Case {
        const char* id;
        RECT clip;
        std::vector<std::pair<int, int>> want;
    };
    // The starting corner and the order of the result are compared too, so a change that merely
    // rotates the list fails here. The clip edges act as lines, not as exclusive pixel bounds: a
    // bottom of 8 yields points with y = 8.
    const Case cases[] = {
        {"overlap", {5, 5, 20, 20}, {{10, 5}, {10, 10}, {5, 10}, {5, 5}}},
        {"apart", {30, 30, 40, 40}, {}},
        {"wholly inside", {-5, -5, 50, 50}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"band", {-5, 2, 50, 8}, {{10, 2}, {10, 8}, {0, 8}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts with a stray point, which the call must remove even when nothing is left of the
        // polygon.
        std::vector<POINT> out{{99, 99}};
        int n = ClipPolygonToRect(kSquare, 4, &c.clip, out);
        ASSERT_EQ(n, static_cast<int>(c.want.size()));
        ASSERT_EQ(out.size(), c.want.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].x, c.want[i].first) << i;
            EXPECT_EQ(out[i].y, c.want[i].second) << i;
        }
    }
    // A polygon that crosses every edge yields more points than it had.
    const POINT diamond[] = {{5, -3}, {13, 5}, {5, 13}, {-3, 5}};
    RECT box{0, 0, 10, 10};
    std::vector<POINT> out;
    // Each tip sticks out by 3 and is replaced by two crossings, four times two. The side from (5,
    // -3) to (13, 5), for example, gives (8, 0) and (10, 2). The output therefore needs room for
    // more points than went in.
    EXPECT_EQ(ClipPolygonToRect(diamond, 4, &box, out), 8);
    // out still holds the eight points of the call before, so this also shows that a refused
    // polygon empties it.
    EXPECT_EQ(ClipPolygonToRect(kSquare, 2, &box, out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(Geometry, CircleThroughPoints)
{
    double cx = 0, cy = 0, r = 0;
    ASSERT_TRUE(CircleThroughPoints(0, 0, 100, 0, 0, 100, &cx, &cy, &r));
    EXPECT_NEAR(cx, 50, 1e-9);
    EXPECT_NEAR(cy, 50, 1e-9);
    EXPECT_NEAR(r, 70.71, 0.01);
    // PerpendicularBisector refuses a vertical chord, as shown further down, yet the circle must
    // still be found when the first two points form one. The radius output may be null.
    ASSERT_TRUE(CircleThroughPoints(0, 100, 0, 0, 100, 0, &cx, &cy, nullptr)); // first chord vertical
    EXPECT_NEAR(cx, 50, 1e-9);
    EXPECT_NEAR(cy, 50, 1e-9);
    struct Case {
        const char* id;
        int x1, y1, x2, y2, x3, y3;
    };
    // Near misses are refused along with exact ones: a third point 5 off the line at a distance of
    // 200, and two points less than 7 apart.
    const Case refused[] = {
        {"on one line", 0, 0, 50, 50, 100, 100},
        {"on one line, middle point last", 0, 0, 100, 0, -100, 0},
        {"nearly on one line", 0, 0, 100, 0, 200, 5},
        {"two points too close", 0, 0, 4, 5, 100, 100},
        {"all on one vertical", 0, 0, 0, 50, 0, 100},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.id);
        EXPECT_FALSE(CircleThroughPoints(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, &cx, &cy, &r));
    }
    double s, o, a;
    EXPECT_FALSE(PerpendicularBisector(3, 0, 3, 9, &s, &o, &a));
    ASSERT_TRUE(PerpendicularBisector(0, 0, 10, 0, &s, &o, &a));
    EXPECT_DOUBLE_EQ(s, 0);
    EXPECT_DOUBLE_EQ(o, 5);
    EXPECT_DOUBLE_EQ(a, 0);
}

TEST(Geometry, Rectangles)
{
    RECT a{0, 0, 10, 10};
    RECT touching{10, 0, 20, 10};
    RECT crossing{5, 5, 15, 8};
    RECT inner{2, 2, 8, 8};
    EXPECT_FALSE(RectsOverlap(&a, &touching));
    EXPECT_TRUE(RectsOverlap(&a, &crossing));
    // 0 means the second rectangle lies within the first, equality included, 2 that they cross and
    // 1 that they are apart. Sharing the edge x = 10 counts as apart, since right is exclusive.
    EXPECT_EQ(RectRelation(&a, &a), 0);
    EXPECT_EQ(RectRelation(&a, &inner), 0);
    EXPECT_EQ(RectRelation(&a, &crossing), 2);
    EXPECT_EQ(RectRelation(&a, &touching), 1);

    RECT n{10, 20, 0, 5};
    NormalizeRect(&n);
    EXPECT_TRUE((n == RECT{0, 5, 10, 20}));

    RECT b;
    POINT one{3, 4};
    BoundingRectOfPoints(&b, &one, 1);
    // The right and bottom lie one past the point, so even a single point gives a rectangle with
    // an area.
    EXPECT_TRUE((b == RECT{3, 4, 4, 5}));
    POINT neg{-2, -3};
    BoundingRectOfPoints(&b, &neg, 1);
    EXPECT_TRUE((b == RECT{-2, -3, 0, 0})) << "right and bottom never go below 0";
    RECT e{0, 0, 5, 5};
    EXPECT_FALSE(ExtendRectToPoint(&e, 4, 4));
    // x = 5 is already outside because right is exclusive. The rectangle grows to 6 to take the
    // point in, and the result reports the change.
    EXPECT_TRUE(ExtendRectToPoint(&e, 5, 0));
    EXPECT_EQ(e.right, 6);

    POINT c[4];
    RectCorners(&a, c);
    EXPECT_EQ(c[2].x, 10);
    EXPECT_EQ(c[3].y, 10);
}

TEST(Geometry, FitRectToAspectAndInside)
{
    const RECT square{0, 0, 100, 100};
    struct Case {
        UINT mode;
        RECT r, want;
    };
    // With a 1:1 shape to match, mode 0 enlarges the short side in both orientations and mode 1
    // reduces the long one. For 100 x 50, mode 2 gives the small square and mode 3 the large one.
    const Case cases[] = {
        {0, {0, 0, 100, 50}, {0, 0, 100, 100}}, // width would shrink: the height is set
        {1, {0, 0, 100, 50}, {0, 0, 50, 50}},
        {2, {0, 0, 100, 50}, {0, 0, 50, 50}},
        {3, {0, 0, 100, 50}, {0, 0, 100, 100}},
        {0, {0, 0, 50, 100}, {0, 0, 100, 100}}, // width would grow: it is set
        {1, {0, 0, 50, 100}, {0, 0, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.r.right << "x" << c.r.bottom);
        RECT r = c.r;
        FitRectToAspect(&r, &square, c.mode);
        EXPECT_TRUE(r == c.want) << r.right << "x" << r.bottom;
    }
    RECT r{0, 0, 10, 10};
    RECT empty{0, 0, 0, 0};
    // A shape of zero size has no ratio to follow, so the rectangle is left as it is.
    FitRectToAspect(&r, &empty, 0);
    EXPECT_TRUE((r == RECT{0, 0, 10, 10}));

    const RECT bounds{0, 0, 100, 50};
    struct Inside {
        const char* id;
        RECT r, want;
    };
    // A rectangle that fits is moved and keeps its size: {90, 45, 110, 55} shifts by 10 and 5. The
    // last one is put in order first, giving 250 x 120, and is then cut down to the bounds.
    const Inside inside[] = {
        {"already inside", {10, 10, 20, 20}, {10, 10, 20, 20}},
        {"off to the left and top", {-10, -5, 10, 5}, {0, 0, 20, 10}},
        {"off to the right and bottom", {90, 45, 110, 55}, {80, 40, 100, 50}},
        {"too big, reversed", {200, 100, -50, -20}, {0, 0, 100, 50}},
    };
    for (const Inside& c : inside) {
        SCOPED_TRACE(c.id);
        RECT x = c.r;
        FitRectInside(&x, &bounds);
        EXPECT_TRUE(x == c.want) << x.left << "," << x.top << "," << x.right << "," << x.bottom;
    }
}

TEST(Geometry, QuarterTurns)
{
    const POINT p{3, 7};
    struct Case {
        int angle;
        POINT want;
    };
    // For an area of 20 by 30, 90 degrees maps (x, y) to (20 - y, x), so (3, 7) becomes (13, 3).
    // An angle that is no quarter turn returns the point unchanged. The way back takes the same
    // angle and the same two sizes.
    const Case cases[] = {{90, {20 - 7, 3}}, {180, {20 - 3, 30 - 7}}, {270, {7, 30 - 3}}, {45, {3, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        POINT r = RotatePoint(p, c.angle, 20, 30);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        POINT back = UnrotatePoint(r, c.angle, 20, 30);
        EXPECT_EQ(back.x, p.x);
        EXPECT_EQ(back.y, p.y);
    }
}

TEST(Geometry, KeepOnWorkArea)
{
    RECT area;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    struct Case {
        const char* id;
        POINT pos;
        int w, h;
        POINT want;
    };
    // The expected points are built from the work area just read, as it differs between machines.
    // For a window larger than the area the right and bottom rule would give a negative position,
    // here -500; the limit of 0 wins, which keeps the top left corner visible.
    const Case cases[] = {
        {"inside stays", {10, 20}, 100, 100, {10, 20}},
        {"beyond the right and bottom", {area.right - 50, area.bottom - 10}, 100, 100,
         {area.right - 100, area.bottom - 100}},
        {"negative", {-30, -40}, 100, 100, {0, 0}},
        {"bigger than the area", {10, 10}, area.right + 500, area.bottom + 500, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        POINT p = c.pos;
        KeepOnWorkArea(&p, c.w, c.h);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
    }
}
