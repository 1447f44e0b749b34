// CRBmpTrans_test.cpp: a bitmap drawn with one colour transparent, whole and in part.
#include "foundation/CRBmpTrans.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The blue part of kKey is 255 while the position colours in Pixel have blue 0, so only the
// diagonal can match the key.
const COLORREF kKey = RGB(255, 0, 255);
const COLORREF kTarget = RGB(0, 0, 160);

// A 4 x 3 bitmap: the key colour on the diagonal x == y, elsewhere a colour of its position.
COLORREF Pixel(int x, int y) { return x == y ? kKey : RGB(40 * x + 10, 50 * y + 10, 0); }

// Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
void Fill(CRBmpTrans& bmp)
{
    ASSERT_TRUE(bmp.Attach(::CreateBitmap(4, 3, 1, 32, nullptr)));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bmp);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            dc.SetPixel(x, y, Pixel(x, y));
    // GDI lets a bitmap be selected into one memory DC at a time, so it is released here before
    // another DC needs it.
    dc.SelectObject(old);
}

} // namespace

TEST(CRBmpTrans, TransparentColourKeepsTheTarget)
{
    CRBmpTrans bmp(kKey);
    Fill(bmp);
    EXPECT_EQ(bmp.GetWidth(), 4);
    EXPECT_EQ(bmp.GetHeight(), 3);

    // w and h are the size expected on the target, sx and sy the bitmap position of its first
    // pixel. In the last case columns 2 and 3 remain, so 2 x 3.
    struct Case {
        const char* id;
        bool part;
        RECT r;
        int w, h, sx, sy;
    } cases[] = {
        {"whole", false, {}, 4, 3, 0, 0},
        {"part", true, {1, 1, 3, 3}, 2, 2, 1, 1},
        {"part beyond the bitmap is cut", true, {2, 0, 10, 10}, 2, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap target;
        target.Attach(::CreateBitmap(12, 10, 1, 32, nullptr));
        CBitmap* old = dc.SelectObject(&target);
        dc.FillSolidRect(0, 0, 12, 10, kTarget);
        bmp.Draw(&dc, 5, 4, c.part ? &c.r : nullptr);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // Maps back to the bitmap: in "part", target 6,5 gives 2,2, a key pixel, so
                // kTarget must show.
                int bx = x - 5 + c.sx, by = y - 4 + c.sy;
                bool inside = x >= 5 && y >= 4 && x < 5 + c.w && y < 4 + c.h;
                COLORREF want = inside && Pixel(bx, by) != kKey ? Pixel(bx, by) : kTarget;
                EXPECT_EQ(dc.GetPixel(x, y), want) << x << "," << y;
            }
        dc.SelectObject(old);
    }
}
