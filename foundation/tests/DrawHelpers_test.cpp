// DrawHelpers_test.cpp: button frames, white outside bands and centred image-list images, read
// back pixel by pixel from memory DCs.
#include "foundation/DrawHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The three channels differ, so this is neither white, black nor a grey, and a pixel that was
// painted in one of those stands out from one left alone.
const COLORREF kBack = RGB(0x12, 0x34, 0x56);

// A memory DC on a w x h colour bitmap filled with one colour.
struct Canvas {
    CDC dc;
    CBitmap bits;
    // The bitmap the DC came with. It has to go back before bits is destroyed, because GDI does
    // not delete a bitmap that is still selected into a DC.
    CBitmap* old = nullptr;
    Canvas(int w, int h, COLORREF fill)
    {
        dc.CreateCompatibleDC(nullptr);
        // The depth is given outright: a bitmap made compatible with a fresh memory DC would be
        // monochrome.
        bits.Attach(::CreateBitmap(w, h, 1, 32, nullptr));
        old = dc.SelectObject(&bits);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~Canvas() { dc.SelectObject(old); }
    COLORREF at(int x, int y) const { return dc.GetPixel(x, y); }
};

// An image list of 8 x 8 images from a bitmap drawn by `paint` (x, y of the whole strip).
template <class F> void MakeImages(CImageList& list, int count, F paint)
{
    Canvas strip(8 * count, 8, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 * count; ++x)
            strip.dc.SetPixel(x, y, paint(x, y));
    // An image list cannot take a bitmap that is selected into a DC, so the strip is released
    // here, before Add. The destructor's second selection of the old bitmap changes nothing.
    strip.dc.SelectObject(strip.old);
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR32, count, 0));
    // One Add call cuts the strip into images 8 pixels wide and returns the index of the first,
    // which is 0 in a new list.
    ASSERT_EQ(list.Add(&strip.bits, static_cast<CBitmap*>(nullptr)), 0);
}

} // namespace

TEST(Draw3dFrame, ShrinksTheRectangleAsEachStyleSays)
{
    struct Case {
        UINT flags;
        RECT want;
    } cases[] = {
        {0, {3, 3, 16, 16}},
        {DRAW3D_FOCUS, {4, 4, 15, 15}},
        {DRAW3D_PUSHED, {4, 4, 17, 17}},
        {DRAW3D_FOCUS | DRAW3D_PUSHED, {5, 5, 16, 16}},
        {DRAW3D_FLAT, {2, 2, 18, 18}},
        {DRAW3D_FLAT | DRAW3D_PUSHED, {3, 3, 17, 17}},
        {DRAW3D_FLAT | DRAW3D_FOCUS, {3, 3, 17, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        CPen mine(PS_SOLID, 1, RGB(1, 2, 3)); // outlives the canvas it is selected into
        Canvas canvas(20, 20, kBack);
        canvas.dc.SelectObject(&mine);
        RECT r{2, 2, 18, 18};
        Draw3dFrame(&canvas.dc, &r, c.flags);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
        EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_PEN), mine.m_hObject); // the caller's pen is back
        if (c.flags == DRAW3D_FLAT) {
            // The diagonal crosses the top left and bottom right corners of a frame of any
            // thickness, so 20 samples are enough to notice one.
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(canvas.at(i, i), kBack) << "a flat frame without focus or push draws nothing";
        }
    }
}

TEST(Draw3dFrame, RaisedFrameEdges)
{
    Canvas canvas(20, 20, kBack);
    RECT r{2, 2, 18, 18};
    Draw3dFrame(&canvas.dc, &r, 0);
    const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_3DDKSHADOW),
                   shadow = ::GetSysColor(COLOR_BTNSHADOW);
    // The right and bottom of a RECT are exclusive, so the outermost drawn pixels are at 17. The
    // dark shadow lies there with the shadow at 16 inside it, while the highlight is a single line
    // at 2. That leaves 3 to 15 untouched, matching the {3, 3, 16, 16} of the test above.
    struct Case {
        int x, y;
        COLORREF want;
    } cases[] = {
        {2, 2, hi},      {2, 15, hi},      {15, 2, hi},      {2, 16, hi},  // highlight: left and top
        {2, 17, dark},   {17, 2, dark},    {17, 17, dark},   {9, 17, dark}, // dark shadow: right and bottom
        {16, 3, shadow}, {16, 16, shadow}, {3, 16, shadow},  {9, 16, shadow},
        {3, 3, kBack},   {15, 15, kBack},  {1, 1, kBack},    {18, 18, kBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(canvas.at(c.x, c.y), c.want);
    }
}

TEST(Draw3dFrame, PushedFrameEdges)
{
    Canvas canvas(20, 20, kBack);
    RECT r{2, 2, 18, 18};
    Draw3dFrame(&canvas.dc, &r, DRAW3D_PUSHED);
    // The raised colours change sides: dark shadow and an inner shadow at the left and top, one
    // highlight line at the right and bottom. The content therefore starts at 4 instead of 3.
    EXPECT_EQ(canvas.at(2, 2), ::GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.at(17, 17), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.at(2, 17), ::GetSysColor(COLOR_3DDKSHADOW)); // where the dark edge starts
    EXPECT_EQ(canvas.at(3, 17), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.at(3, 3), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(canvas.at(4, 4), kBack);
}

TEST(FillOutsideRect, PaintsOnlyTheBandsOutsideTheInnerRectangle)
{
    struct Case {
        const char* id;
        RECT inner;
    } cases[] = {
        {"all four bands", {2, 3, 7, 8}},
        {"inner reaches left and top", {0, 0, 7, 8}},
        {"inner covers outer", {-1, -1, 11, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Two pixels wider and higher than the outer rectangle, so that paint running past it
        // would be seen. Where the inner rectangle reaches beyond the outer one, the band on that
        // side has no width and must draw nothing.
        Canvas canvas(12, 12, kBack);
        RECT outer{0, 0, 10, 10};
        FillOutsideRect(&canvas.dc, &outer, &c.inner);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                POINT p{x, y};
                // PtInRect leaves out the right and bottom edges, so with an inner right edge of 7
                // the pixels at x = 7 belong to the white band.
                bool inOuter = ::PtInRect(&outer, p), inInner = ::PtInRect(&c.inner, p);
                EXPECT_EQ(canvas.at(x, y), inOuter && !inInner ? 0xFFFFFFu : kBack) << x << "," << y;
            }
    }
}

TEST(CenterImageInRect, CentresOrShowsTheMiddle)
{
    CImageList list;
    MakeImages(list, 1, [](int, int) { return RGB(0, 0, 0); });
    struct Case {
        RECT r;
        int origin[2], size[2], pos[2];
    } cases[] = {
        {{10, 20, 30, 40}, {0, 0}, {8, 8}, {16, 26}},  // larger: centred
        {{10, 20, 19, 28}, {0, 0}, {8, 8}, {10, 20}},  // one pixel wider: the halving rounds down
        {{10, 20, 14, 22}, {2, 3}, {4, 2}, {10, 20}},  // smaller: the middle of the image
        {{0, 0, 8, 8}, {0, 0}, {8, 8}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r.right - c.r.left) + "x" + std::to_string(c.r.bottom - c.r.top));
        int origin[2], size[2], pos[2];
        CenterImageInRect(&list, &c.r, origin, size, pos);
        for (int a = 0; a < 2; ++a) {
            EXPECT_EQ(origin[a], c.origin[a]);
            EXPECT_EQ(size[a], c.size[a]);
            EXPECT_EQ(pos[a], c.pos[a]);
        }
    }
}

TEST(DrawImageCentered, DrawsTheImageOrItsMiddleInTheRectangle)
{
    // Image 1 carries its position in its pixels: red x * 30, green y * 30.
    CImageList list;
    // Image 0 is plain white, so drawing the wrong index cannot pass. x runs over the whole strip,
    // hence x - 8 for the column within image 1.
    MakeImages(list, 2, [](int x, int y) { return x < 8 ? RGB(255, 255, 255) : RGB((x - 8) * 30, y * 30, 200); });
    Canvas canvas(30, 30, kBack);
    RECT big{0, 0, 20, 20};
    DrawImageCentered(&canvas.dc, &list, 1, &big);
    // The margin is 6, so the image covers 6 to 13. Pixel (13, 13) is its last one, (7, 7), with 7
    // * 30 = 210 in red and green.
    EXPECT_EQ(canvas.at(6, 6), RGB(0, 0, 200));
    EXPECT_EQ(canvas.at(13, 13), RGB(210, 210, 200));
    EXPECT_EQ(canvas.at(5, 6), kBack);
    EXPECT_EQ(canvas.at(14, 13), kBack);

    Canvas small(30, 30, kBack);
    RECT tiny{20, 20, 24, 24};
    DrawImageCentered(&small.dc, &list, 1, &tiny);
    EXPECT_EQ(small.at(20, 20), RGB(60, 60, 200)); // the image's pixel (2, 2)
    EXPECT_EQ(small.at(23, 23), RGB(150, 150, 200));
    EXPECT_EQ(small.at(24, 24), kBack);
}

TEST(DrawImageRop, TheColourTakesTheBlackOrTheWhitePixels)
{
    // Left half of the image black, right half white.
    CImageList list;
    MakeImages(list, 1, [](int x, int) { return x < 4 ? RGB(0, 0, 0) : RGB(255, 255, 255); });
    const COLORREF target = RGB(200, 0, 0), colour = RGB(0, 180, 0);
    RECT r{0, 0, 8, 8};
    {
        Canvas canvas(8, 8, target);
        // A brush other than the DC's default is selected first; otherwise a helper that put back
        // the default instead of the caller's brush would go unnoticed.
        CBrush* before = canvas.dc.SelectObject(static_cast<CBrush*>(CBrush::FromHandle(
            static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)))));
        DrawImageRopPSDPxax(&canvas.dc, &list, 0, &r, colour);
        EXPECT_EQ(canvas.at(1, 1), colour); // black pixels take the colour
        EXPECT_EQ(canvas.at(6, 1), target); // white pixels leave the target
        EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_BRUSH), ::GetStockObject(LTGRAY_BRUSH));
        canvas.dc.SelectObject(before);
    }
    {
        Canvas canvas(8, 8, target);
        DrawImageRopDSPDxax(&canvas.dc, &list, 0, &r, colour);
        EXPECT_EQ(canvas.at(1, 1), target);
        EXPECT_EQ(canvas.at(6, 1), colour);
    }
}
