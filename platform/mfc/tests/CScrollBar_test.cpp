// CScrollBar_test.cpp: CScrollBar's range, position and scroll-information members on a real
// SCROLLBAR, and the size grip made through it.
#include "platform/mfc/CScrollBar.h"

#include "ControlFixture.h"

using vt::mfc::testing::ControlTest;

// Sets a scroll bar's range and position, first one by one and then together in a SCROLLINFO, and
// reads them back both ways; a second bar checks that the size grip style survives creation.
TEST_F(ControlTest, ScrollBarRangeAndPositionReachTheControl)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 16, 120), &parent, 60));
    EXPECT_EQ(ClassOf(bar), "SCROLLBAR");
    bar.SetScrollRange(0, 50);
    int low = -1, high = -1;
    bar.GetScrollRange(&low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 50);
    EXPECT_EQ(bar.SetScrollPos(20), 0);
    EXPECT_EQ(bar.GetScrollPos(), 20);

    SCROLLINFO info;
    info.cbSize = sizeof info;
    // Only the fields named in the mask are taken over from the structure.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 30;
    bar.SetScrollInfo(&info);
    SCROLLINFO back;
    // The size has to be filled in before the call, since it tells the API which structure it was
    // given.
    back.cbSize = sizeof back;
    ASSERT_TRUE(bar.GetScrollInfo(&back));
    EXPECT_EQ(back.nMax, 99);
    EXPECT_EQ(back.nPage, 10u);
    // With a page of 10 the highest position is 99 - 10 + 1 = 90, so 30 is kept unchanged.
    EXPECT_EQ(back.nPos, 30);
    EXPECT_EQ(bar.GetScrollPos(), 30);

    CScrollBar grip;
    ASSERT_TRUE(grip.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, CRect(384, 284, 400, 300), &parent, 61));
    EXPECT_TRUE(grip.GetStyle() & SBS_SIZEGRIP);
}
