// CRGuiVScroll_test.cpp: scroll-bar geometry, hit parts and thumb drags of both models, and the
// vertical scroll-bar handler driven by the mouse and the repeat timer.
#include "widgets/CRGuiVScroll.h"

#include "widgets/CRGuiContVSB.h"
#include "widgets/CRGuiHScroll.h"
#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// Checks how scroll bars turn a total, a page and a position into pixels and back, first on bare
// CRGuiVScroll and CRGuiHScroll objects without a window, then through a CRGuiContVSB inside a
// root. Set supplies the numbers, Layout derives the arrow, track and thumb edges from them, and
// HitTest and DragTo map a pointer back to a part or a position. The ScrollBarTest cases send
// mouse messages and advance the clock, then read the outcome from the container's m_offset. They
// need a finished layout first, because the bar rectangle comes from it.
TEST(CRGuiVScroll, LayoutOfTheBar)
{
    // Two arrows of 16 leave a track of 100 - 32 = 68 pixels, and the ratio is track over total.
    // For "half" that is 0.68, so position 25 starts the thumb at 16 + 17 = 33 and page 50 makes
    // it 34 long. A thumb shorter than 8 is raised to 8; at position 990 it would then start at
    // 83, so it is moved back to 76 to end with the track. A bar of 30 cannot hold both arrows, so
    // it has none and its ratio is 0.
    struct Case {
        const char* name;
        RECT bar;
        int total, page, pos;
        int arrowEnd, trackEnd, thumbStart, thumbEnd;
        double ratio;
    } cases[] = {
        {"tiny thumb raised to 8", {0, 0, 16, 100}, 1000, 10, 0, 16, 84, 16, 24, 0.068},
        {"thumb at the end kept in the track", {0, 0, 16, 100}, 1000, 10, 990, 16, 84, 76, 84, 0.068},
        {"half", {0, 0, 16, 100}, 100, 50, 25, 16, 84, 33, 67, 0.68},
        {"no room for arrows", {0, 0, 16, 30}, 100, 50, 0, 0, 30, 0, 8, 0.0},
        {"a total below 1 counts as 1", {0, 0, 16, 100}, 0, 0, 0, 16, 84, 16, 24, 68.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRGuiVScroll m;
        m.Set(c.total, c.page, c.pos, 1);
        int a, t, ts, te;
        EXPECT_DOUBLE_EQ(m.Layout(&c.bar, &a, &t, &ts, &te), c.ratio);
        EXPECT_EQ(a, c.arrowEnd);
        EXPECT_EQ(t, c.trackEnd);
        EXPECT_EQ(ts, c.thumbStart);
        EXPECT_EQ(te, c.thumbEnd);
    }
}

TEST(CRGuiVScroll, HitPartsAlongTheBar)
{
    const RECT bar = {0, 0, 16, 100};
    CRGuiVScroll m;
    m.Set(100, 50, 25, 1); // thumb 33..67
    // The grab value is the distance from the thumb's start to the pointer, such as 40 - 33 = 7,
    // and is -1 off the thumb. Part 0 means outside the bar, whose end is exclusive: y 100 already
    // misses it.
    struct Case {
        int x, y, part, grab;
    } cases[] = {{8, 5, 1, -1}, {8, 20, 2, -1}, {8, 40, 3, 7}, {8, 60, 3, 27}, {8, 70, 4, -1}, {8, 90, 5, -1}, {20, 40, 0, -1}, {8, 100, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int grab = -1;
        m.HitTest(&bar, c.x, c.y, &grab);
        EXPECT_EQ(m.m_hit, c.part);
        EXPECT_EQ(grab, c.grab);
    }
}

TEST(CRGuiVScroll, DragToFollowsThePointerAndStopsAtBothEnds)
{
    const RECT bar = {0, 0, 16, 100}; // track 16..84
    // The position is the distance into the track divided by the ratio, rounded: (30 - 16) / 0.68
    // = 20.6 gives 21. The offset keeps the pixels that rounding loses. With total 34 the ratio is
    // 2, so start 17 is half a unit and becomes position 1, whose own start is 18, leaving 17 - 18
    // = -1.
    struct Case {
        const char* name;
        int total, page, thumbStart, pos, offset;
    } cases[] = {
        {"above the track", 100, 50, 3, 0, 0},
        {"at the track start", 100, 50, 16, 0, 0},
        {"end passes the track end", 100, 50, 80, 50, 0},
        {"between, whole units", 100, 50, 30, 21, 0},
        {"between, the thumb lags behind the unit", 34, 10, 17, 1, -1},
        {"between, two pixels a unit", 34, 10, 22, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRGuiVScroll m;
        m.Set(c.total, c.page, 10, 1);
        // Starting from a nonzero offset proves that DragTo overwrites it, also in the cases that
        // end at 0.
        m.m_thumbOffset = 5;
        m.DragTo(&bar, c.thumbStart);
        EXPECT_EQ(m.m_pos, c.pos);
        EXPECT_EQ(m.m_thumbOffset, c.offset);
    }
    CRGuiVScroll noTrack;
    noTrack.Set(100, 10, 7, 1);
    const RECT shortBar = {0, 0, 16, 20};
    noTrack.DragTo(&shortBar, 15);
    EXPECT_EQ(noTrack.m_pos, 7) << "no track: the position stays";
}

TEST(CRGuiHScroll, LayoutAndStepsAlongX)
{
    CRGuiHScroll m;
    m.Set(200, 100, 50, 5);
    EXPECT_EQ(m.m_backStep, 5);
    EXPECT_EQ(m.m_fwdStep, 5);
    m.SetSteps(3, 7);
    // The track runs from 26 to 110, so the ratio is 84 / 200 = 0.42. Position 50 lies 21 pixels
    // into the track, and the page of 100 adds 42 more.
    const RECT bar = {10, 0, 126, 16};
    int a, t, ts, te;
    EXPECT_DOUBLE_EQ(m.Layout(&bar, &a, &t, &ts, &te), 0.42);
    EXPECT_EQ(a, 26);
    EXPECT_EQ(t, 110);
    EXPECT_EQ(ts, 26 + 21);
    EXPECT_EQ(te, 26 + 63);
    m.HitTest(&bar, 100, 8, nullptr);
    EXPECT_EQ(m.m_hit, 4);
    m.DragTo(&bar, 0);
    EXPECT_EQ(m.m_pos, 0);
    // A thumb 42 long starting at 100 would pass the track end at 110, so the position becomes the
    // last one, 200 - 100.
    m.DragTo(&bar, 100);
    EXPECT_EQ(m.m_pos, 100);
}

// A scrolling container of 100 rows of 20 pixels in the root.
class ScrollBarTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        list = new CRGuiContVSB;
        for (int i = 0; i < 100; ++i)
            list->Add(new TestField("row", 20, FALSE));
        root->Add(list);
        Layout();
        ASSERT_TRUE(list->m_barShown);
        // Kept as a copy, so a test can still probe the same pixels once the container no longer
        // shows a bar.
        bar = list->m_barRect;
        step = root->m_metrics[RGM_LINEHEIGHT];
    }
    CRGuiContVSB* list = nullptr;
    RECT bar{};
    int step = 0;
};

TEST_F(ScrollBarTest, HeldArrowRepeatsAfterTheDelay)
{
    const int x = (bar.left + bar.right) / 2, y = bar.bottom - 5;
    // The press alone scrolls nothing; it starts the wait for the first repeat. Each check one
    // millisecond early pins the exact moment of a tick.
    Mouse(WM_LBUTTONDOWN, x, y);
    EXPECT_EQ(list->m_offset, 0);
    AdvanceClock(499);
    PumpMessages();
    EXPECT_EQ(list->m_offset, 0) << "nothing before 500 ms";
    AdvanceClock(1);
    PumpMessages();
    EXPECT_EQ(list->m_offset, step);
    AdvanceClock(249);
    PumpMessages();
    EXPECT_EQ(list->m_offset, step);
    AdvanceClock(1);
    PumpMessages();
    EXPECT_EQ(list->m_offset, 2 * step) << "then every 250 ms";
    Mouse(WM_LBUTTONUP, x, y);
    EXPECT_EQ(list->m_offset, 3 * step) << "and once on release";
    EXPECT_EQ(root->GetMouseHandler(), nullptr);
    AdvanceClock(1000);
    PumpMessages();
    EXPECT_EQ(list->m_offset, 3 * step) << "the timer stopped";
}

TEST_F(ScrollBarTest, LeavingTheArrowOrReleasingOverTheThumbScrollsNothing)
{
    const int x = (bar.left + bar.right) / 2;
    Mouse(WM_LBUTTONDOWN, x, bar.bottom - 5);
    // The handler notices at the next tick that the pointer has left the arrow, and ends there
    // without scrolling.
    Mouse(WM_MOUSEMOVE, 20, 20);
    AdvanceClock(500);
    PumpMessages();
    EXPECT_EQ(list->m_offset, 0);
    EXPECT_EQ(root->GetMouseHandler(), nullptr) << "gone at the tick";
    Mouse(WM_LBUTTONUP, 20, 20);

    AdvanceClock(1000);
    int arrowEnd, trackEnd, ts, te;
    list->m_scroll->Layout(&bar, &arrowEnd, &trackEnd, &ts, &te);
    Mouse(WM_LBUTTONDOWN, x, te + 10); // the page area below the thumb
    Mouse(WM_LBUTTONUP, x, ts + 1);    // released over the thumb
    EXPECT_EQ(list->m_offset, 0);
    AdvanceClock(1000);
    // The offset is still 0, so the thumb has not moved and te from the earlier Layout still marks
    // its end.
    Mouse(WM_LBUTTONDOWN, x, te + 10);
    Mouse(WM_LBUTTONUP, x, te + 10);
    EXPECT_EQ(list->m_offset, list->m_scroll->m_page) << "a page area scrolls one page on release";
}

TEST_F(ScrollBarTest, ThumbDragRestoresWhenThePointerStrays)
{
    int arrowEnd, trackEnd, ts, te;
    list->m_scroll->Layout(&bar, &arrowEnd, &trackEnd, &ts, &te);
    const int x = (bar.left + bar.right) / 2;
    Mouse(WM_LBUTTONDOWN, x, ts + 2);
    Mouse(WM_MOUSEMOVE, x, bar.bottom + 5); // past the end, still near the bar
    EXPECT_EQ(list->m_offset, list->m_scroll->m_total - list->m_scroll->m_page);
    // Only the sideways distance is large here; y is still on the bar. The drag goes back to the
    // offset it began with, and the release must not apply the strayed position.
    Mouse(WM_MOUSEMOVE, x + 200, trackEnd);
    EXPECT_EQ(list->m_offset, 0) << "far from the bar the thumb jumps back";
    Mouse(WM_LBUTTONUP, x + 200, trackEnd);
    EXPECT_EQ(list->m_offset, 0);
    EXPECT_EQ(list->m_scroll->m_thumbOffset, 0);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ScrollBarTest, ShrinkingContentKeepsTheBottomAndFittingContentHasNoBar)
{
    list->OnCommand(RGC_SCROLLLINES, 10000, 0);
    list->OnCommand(RGC_SCROLLLINES, 100000, 0);
    // Total minus page is the largest offset, so the loop leaves the list at its very bottom
    // before rows are removed.
    while (list->m_offset < list->m_scroll->m_total - list->m_scroll->m_page)
        list->OnCommand(RGC_SCROLLLINES, 10000, 0);
    // Ten rows of 20 take 200 pixels off the content, so the old offset now lies past the end and
    // the layout has to lower it.
    for (int i = 0; i < 10; ++i)
        list->RemoveAt(0);
    root->RecalcLayout();
    CRGui* last = list->GetChild(list->GetCount() - 1);
    EXPECT_EQ(last->m_y + last->m_cy, list->m_y + list->m_cy) << "the last row stays at the bottom";
    while (list->GetCount() > 3)
        list->RemoveAt(0);
    Layout();
    EXPECT_FALSE(list->m_barShown);
    EXPECT_EQ(list->m_offset, 0);
    EXPECT_EQ(list->GetChild(0)->m_y, list->m_y);
    ExpectPixel((bar.left + bar.right) / 2, bar.top + 2, root->m_colors[RGC_CLR_FIELD], "empty track");
    ExpectPixel((bar.left + bar.right) / 2, bar.bottom - 2, root->m_colors[RGC_CLR_FIELD], "no arrow");
}

} // namespace
} // namespace vt::widgets::test
