// CRDCFlkFree_test.cpp: drawing through the off-screen DC reaches the target in one copy at
// the end, in the target's logical coordinates; on a printing DC it goes straight through.
#include "foundation/CRDCFlkFree.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kOld = RGB(10, 10, 10);
const COLORREF kBack = RGB(0, 0, 200);
const COLORREF kInk = RGB(220, 0, 0);

struct Target {
    CDC dc;
    CBitmap bits;
    CBitmap* old = nullptr;
    Target()
    {
        dc.CreateCompatibleDC(nullptr);
        bits.Attach(::CreateBitmap(40, 30, 1, 32, nullptr));
        old = dc.SelectObject(&bits);
        dc.FillSolidRect(0, 0, 40, 30, kOld);
        dc.SetBkColor(kBack);
    }
    ~Target() { dc.SelectObject(old); }
};

void Ink(CDC& dc, int l, int t, int r, int b)
{
    CBrush ink(kInk);
    RECT rect{l, t, r, b};
    dc.FillRect(&rect, &ink);
}

} // namespace

TEST(CRDCFlkFree, CopiesTheAreaToTheTargetAtTheEnd)
{
    Target t;
    size_t objects = vt::win32::GdiObjectCount();
    {
        RECT area{10, 5, 30, 25};
        CRDCFlkFree flk(&t.dc, &area);
        Ink(flk, 0, 0, 20, 15); // partly outside the area: only the area reaches the target
        EXPECT_EQ(t.dc.GetPixel(15, 10), kOld) << "nothing reaches the target before the end";
    }
    struct Case {
        int x, y;
        COLORREF want;
    } cases[] = {
        {10, 5, kInk}, {19, 14, kInk},     // drawn
        {20, 14, kBack}, {29, 24, kBack},  // the area's fill: the target's background colour
        {9, 5, kOld}, {30, 24, kOld}, {15, 4, kOld}, {15, 25, kOld}, // outside the area
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.dc.GetPixel(c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(vt::win32::GdiObjectCount(), objects) << "the surface is freed";
}

TEST(CRDCFlkFree, FollowsTheTargetsWindowOriginAndClipBox)
{
    Target t;
    t.dc.SetWindowOrg(10, 0); // logical x 10 is device x 0
    t.dc.IntersectClipRect(20, 5, 30, 15);
    {
        CRDCFlkFree flk(&t.dc); // the clip box: logical 20,5 .. 30,15
        Ink(flk, 20, 5, 22, 7);
    }
    EXPECT_EQ(t.dc.GetPixel(20, 5), kInk);   // logical, as drawn
    t.dc.SetWindowOrg(0, 0);
    EXPECT_EQ(t.dc.GetPixel(10, 5), kInk);
    EXPECT_EQ(t.dc.GetPixel(12, 5), kBack);
    EXPECT_EQ(t.dc.GetPixel(20, 5), kOld);
}

TEST(CRDCFlkFree, PrintingContextIsDrawnDirectly)
{
    Target t;
    t.dc.m_bPrinting = TRUE;
    {
        RECT area{0, 0, 20, 20};
        CRDCFlkFree flk(&t.dc, &area);
        EXPECT_TRUE(flk.IsPrinting());
        EXPECT_EQ(flk.m_hDC, t.dc.m_hDC);
        Ink(flk, 2, 2, 4, 4);
        EXPECT_EQ(t.dc.GetPixel(3, 3), kInk) << "straight on the page";
        EXPECT_EQ(t.dc.GetPixel(10, 10), kBack);
        t.dc.FillSolidRect(10, 10, 1, 1, kOld); // changed on the page meanwhile
        t.dc.SetBkColor(kBack);
    }
    EXPECT_EQ(t.dc.GetPixel(10, 10), kOld) << "nothing copied at the end";
    EXPECT_NE(::GetDeviceCaps(t.dc, LOGPIXELSY), 0) << "the page's DC was not released";
}
