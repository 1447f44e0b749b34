// CRGuiList_test.cpp: list paging and scrolling, the editor following a scrolled focus, the
// header band, row activation; splitters; tab sets.
#include "widgets/CRGuiList.h"
#include "widgets/CRGuiLRow.h"
#include "widgets/CRGuiSpltH.h"
#include "widgets/CRGuiSpltV.h"
#include "widgets/CRGuiTabSet.h"

#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// A list row with one cell, numbered so that the log tells which row was activated.
class Row : public CRGuiLRow {
public:
    explicit Row(int n) : m_n(n)
    {
        m_tabStop = TRUE;
        Add(new TestField("cell" + std::to_string(n), 16, FALSE));
    }
    // The offered height is ignored: the row is 16 high whatever the list proposes. The list's
    // pitch of 17 adds one pixel to that.
    void CalcSize(int cx, int) override
    {
        GetChild(0)->CalcSize(cx, 16);
        m_cx = cx;
        m_cy = 16;
    }
    // Logs before answering, so a test sees the call even when the row declines to act.
    BOOL Activate() override
    {
        Log().push_back("activate " + std::to_string(m_n));
        return acts;
    }
    int m_n;
    // The answer Activate gives; a test sets it to FALSE to see what the list does when the row
    // does not take the activation.
    BOOL acts = TRUE;
};

// Fixes the header at 20 pixels so that page sizes can be worked out by hand, and claims the
// header's mouse events after logging their number.
class List : public CRGuiList {
public:
    int GetHeaderHeight() override { return 20; }
    BOOL OnHeaderMouse(int event, UINT, int, int) override
    {
        Log().push_back("header " + std::to_string(event));
        return TRUE;
    }
};

class CRGuiListTest : public WidgetTest {
protected:
    // A list 300 x h: margins 4 + 4, header 20, rows of pitch 17.
    void Build(int rows, int height)
    {
        list = new List;
        for (int i = 0; i < rows; ++i)
            list->Add(new Row(i));
        root->Add(list);
        root->RecalcLayout();
        // The explicit size comes after the root's own layout and replaces what that gave the
        // list, so the height asked for decides how many rows make a page.
        list->CalcSize(300, height);
        list->SetPos(0, 0);
        PumpMessages();
    }
    List* list = nullptr;
};

TEST_F(CRGuiListTest, PagingAndRemovingRows)
{
    // The height is 96; less the margins and the header that leaves 68, which is 4 rows of 17.
    Build(10, 4 + 4 + 20 + 4 * 17); // room for 4
    EXPECT_EQ(list->m_rowHeight, 17);
    EXPECT_EQ(list->m_page, 4);
    EXPECT_TRUE(list->m_hasBar);
    // A huge line count is cut to one page, so the first row goes from 0 to 4. The second call
    // would reach 8 but stops at 10 - 4 = 6, the last position that still fills the page.
    list->OnCommand(RGC_SCROLLLINES, 10000, 0);
    EXPECT_EQ(list->m_first, 4) << "one page at most";
    list->OnCommand(RGC_SCROLLLINES, 10000, 0);
    EXPECT_EQ(list->m_first, 6) << "the end";
    // Rows 6 to 9 are showing, so row 7 needs no scrolling and the answer is FALSE.
    EXPECT_FALSE(list->EnsureRowVisible(7));
    // Removing from the end leaves rows 0 and 1, fewer than a page of 4. The relayout must then
    // bring the first row back from 6 to 0 and drop the scroll bar.
    for (int i = 0; i < 8; ++i)
        list->RemoveAt(list->GetCount() - 1);
    list->Relayout();
    EXPECT_EQ(list->m_first, 0);
    EXPECT_FALSE(list->m_hasBar);
}

TEST_F(CRGuiListTest, TheEditorFollowsTheFocusedRow)
{
    Build(10, 4 + 4 + 20 + 4 * 17);
    Row* row = static_cast<Row*>(list->GetChild(1));
    ASSERT_TRUE(root->SetFocusWidget(row, TRUE));
    root->BeginEdit(row, FALSE);
    // Drops what focusing the row and starting the edit logged, so that the hide and the show
    // below are the whole log.
    Log().clear();
    // With row 3 first, row 1 is above the page and its editor must go; scrolling back by the same
    // count brings the editor back at the row's place, without a new BeginEdit.
    list->OnCommand(RGC_SCROLLLINES, 3, 0); // row 1 scrolls out
    EXPECT_FALSE(row->IsRectVisible());
    list->OnCommand(RGC_SCROLLLINES, -3, 0);
    EXPECT_TRUE(row->IsRectVisible());
    EXPECT_EQ(Log(), (std::vector<std::string>{"editor hide", "editor show 6,43,275,57"}));
}

TEST_F(CRGuiListTest, OnlyRowsOfThePageTakeTheMouse)
{
    Build(10, 4 + 4 + 20 + 4 * 17);
    list->OnCommand(RGC_SCROLLLINES, 2, 0); // row 1 now lies under the header band
    Log().clear();
    // The header band runs from y 4 to 24, so y 10 is inside it.
    Mouse(WM_LBUTTONDOWN, 50, 10);
    Mouse(WM_LBUTTONUP, 50, 10);
    ASSERT_FALSE(Log().empty());
    // Just the first entry is compared, since the release may log a header event of its own.
    EXPECT_EQ(Log().front(), "header 1");
    EXPECT_NE(root->GetFocusWidget(), list->GetChild(1));
}

TEST_F(CRGuiListTest, RowActivation)
{
    // At 200 high there is room for all three rows, so nothing scrolls and row 0 stays at the top.
    Build(3, 200);
    Row* row = static_cast<Row*>(list->GetChild(0));
    row->m_clickable = TRUE;
    Log().clear();
    // Moves the clock past the double-click time, so the press counts as a single click. The
    // second click below leaves the clock alone on purpose.
    AdvanceClock(1000);
    Click(50, 30); // row 0 lies at y 29 .. 45
    EXPECT_EQ(root->GetFocusWidget(), row);
    // The last entry is compared because taking the focus may log something before the activation.
    EXPECT_EQ(Log().back(), "activate 0");
    row->acts = FALSE;
    Log().clear();
    Click(50, 30); // soon after the first: a double click
    // The exact comparison also shows that the two quick clicks ask the row a single time.
    EXPECT_EQ(Log(), (std::vector<std::string>{"activate 0"})) << "the cell under the pointer gets it";
    Log().clear();
    ::SetFocus(root->m_hWnd);
    // The character goes to the window with the keyboard focus, so the root takes that first; the
    // row, still the focus widget, is then activated by the space bar.
    CharInput(' ');
    PumpMessages();
    EXPECT_EQ(Log(), (std::vector<std::string>{"activate 0"}));
}

// Accepts the size it is offered, so a pane's m_cx and m_cy read back exactly what the splitter
// gave it.
class Pane : public TestField {
public:
    Pane() : TestField("pane") {}
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
};

TEST_F(CRGuiListTest, SplitterDrags)
{
    struct Case {
        const char* name;
        BOOL vertical;
        // Where the pointer ends along the drag axis; the other coordinate stays on the bar. 0 and
        // 199 or 299 are the ends of a 300 x 200 root and show the limits of 0.1 and 0.9.
        int to;
        double fraction;
    } cases[] = {
        {"SpltH to the top", FALSE, 0, 0.1},
        {"SpltH to the bottom", FALSE, 199, 0.9},
        {"SpltH to the middle", FALSE, 102, 0.5},
        {"SpltV to the left", TRUE, 0, 0.1},
        {"SpltV to the right", TRUE, 299, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRGuiCont* splitter = c.vertical ? static_cast<CRGuiCont*>(new CRGuiSpltV(0.5))
                                         : static_cast<CRGuiCont*>(new CRGuiSpltH(0.5));
        splitter->Add(new Pane);
        splitter->Add(new Pane);
        root->Add(splitter);
        Layout();
        RECT bar;
        if (c.vertical)
            static_cast<CRGuiSpltV*>(splitter)->GetBarRect(&bar);
        else
            static_cast<CRGuiSpltH*>(splitter)->GetBarRect(&bar);
        // Keeps this press from pairing with the previous case's into a double click.
        AdvanceClock(1000);
        const int bx = (bar.left + bar.right) / 2, by = (bar.top + bar.bottom) / 2;
        // The pointer is moved onto the bar before the press, as it would be in use.
        Mouse(WM_MOUSEMOVE, bx, by);
        Mouse(WM_LBUTTONDOWN, bx, by);
        Mouse(WM_MOUSEMOVE, c.vertical ? c.to : bx, c.vertical ? by : c.to);
        Mouse(WM_LBUTTONUP, c.vertical ? c.to : bx, c.vertical ? by : c.to);
        const double f = c.vertical ? static_cast<CRGuiSpltV*>(splitter)->m_fraction
                                    : static_cast<CRGuiSpltH*>(splitter)->m_fraction;
        // The tolerance takes in the bar's thickness and whole-pixel rounding: 102 of 200 is 0.51
        // before the bar is allowed for.
        EXPECT_NEAR(f, c.fraction, 0.02);
        // Empties the root so that the next case's splitter is its one child and gets the whole
        // area.
        root->RemoveAll();
    }
}

TEST_F(CRGuiListTest, FixedPaneUntilTheFirstDragAndZeroSize)
{
    CRGuiSpltV* splitter = new CRGuiSpltV(0.5);
    splitter->Add(new Pane);
    splitter->Add(new Pane);
    root->Add(splitter);
    splitter->SetFixedSize(200);
    splitter->CalcSize(300, 100);
    EXPECT_EQ(splitter->GetChild(0)->m_cx, 200);
    splitter->CalcSize(500, 100);
    EXPECT_EQ(splitter->GetChild(0)->m_cx, 200) << "fixed while the window grows";
    splitter->OnCommand(RGC_HDRAG, 252, 0); // (252 - 2) / 500
    // -1 means that no size is fixed; from here the fraction decides, so a width of 1000 gives the
    // first pane 500.
    EXPECT_EQ(splitter->m_fixed, -1);
    EXPECT_DOUBLE_EQ(splitter->m_fraction, 0.5);
    splitter->CalcSize(1000, 100);
    EXPECT_EQ(splitter->GetChild(0)->m_cx, 500) << "proportional after the drag";
    splitter->CalcSize(0, 0);
    // The command is still answered as handled, though a width of 0 leaves nothing to divide the
    // position by.
    EXPECT_TRUE(splitter->OnCommand(RGC_HDRAG, 40, 0));
    EXPECT_DOUBLE_EQ(splitter->m_fraction, 0.5) << "a splitter of no size ignores drags";
}

// Stacked, the fixed pane is the lower one: it keeps its height while the splitter grows.
TEST_F(CRGuiListTest, StackedSplitterFixesTheLowerPane)
{
    CRGuiSpltH* splitter = new CRGuiSpltH(0.5);
    splitter->Add(new Pane);
    splitter->Add(new Pane);
    root->Add(splitter);
    splitter->SetFixedSize(60);
    // Read from the metrics, so the expected heights hold for whatever gap is in use.
    const int gap = splitter->Metric(RGM_GAP);
    for (int height : {200, 400}) {
        SCOPED_TRACE(height);
        splitter->CalcSize(300, height);
        EXPECT_EQ(splitter->GetChild(1)->m_cy, 60);
        EXPECT_EQ(splitter->GetChild(0)->m_cy, height - 60 - gap);
        EXPECT_EQ(splitter->GetChild(1)->m_cx, 300);
    }
    splitter->OnCommand(RGC_HDRAG, 100, 0);
    EXPECT_EQ(splitter->m_fixed, 60) << "a sideways drag is not this splitter's";
    // The height is 400 from the last pass of the loop. Half the gap is taken off the position,
    // leaving 100, and 100 / 400 is the 0.25 expected.
    splitter->OnCommand(RGC_VDRAG, 100 + gap / 2, 0);
    EXPECT_EQ(splitter->m_fixed, -1);
    EXPECT_DOUBLE_EQ(splitter->m_fraction, 0.25);
}

// Logs the tab's id when a command arrives and answers TRUE to other codes without logging, so
// they cannot disturb the comparisons.
class TabHost : public TestCont {
public:
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR) override
    {
        if (code == RGC_COMMAND)
            Log().push_back("tab command " + std::to_string(arg));
        return TRUE;
    }
};

TEST_F(CRGuiListTest, TabClicks)
{
    TabHost* cont = new TabHost;
    CRGuiTabSet* tabs = new CRGuiTabSet;
    tabs->AddTab(11, "Latest");
    tabs->AddTab(12, "History");
    tabs->m_inset = 4;
    tabs->m_band = 2;
    tabs->m_selected = 0;
    cont->Add(tabs);
    root->Add(cont);
    root->RecalcLayout();
    tabs->CalcSize(0, 24);
    cont->SetPos(0, 0);
    PumpMessages();
    RECT first, second;
    tabs->GetTabRect(0, &first);
    tabs->GetTabRect(1, &second);
    // The tabs adjoin: the right edge of one is the left edge of the next, with no dead pixels
    // between.
    EXPECT_EQ(first.right, second.left);
    struct Case {
        const char* name;
        int downX, upX;
        std::vector<std::string> log;
        int selected;
    } cases[] = {
        {"the selected tab", first.left + 20, first.left + 20, {}, 0},
        {"released outside", second.left + 20, 290, {}, 0},
        {"another tab", second.left + 20, second.left + 20, {"tab command 12"}, 1},
    };
    // The cases share one tab set and their order matters: the first two must leave tab 0
    // selected, and the third selects tab 1, which the pixel checks after the loop rely on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        AdvanceClock(1000);
        Mouse(WM_LBUTTONDOWN, c.downX, 12);
        // The move shows the tab set that the pointer has left before the release comes, as in the
        // case that ends at x 290.
        Mouse(WM_MOUSEMOVE, c.upX, 12);
        Mouse(WM_LBUTTONUP, c.upX, 12);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(tabs->m_selected, c.selected);
    }
    ::InvalidateRect(root->m_hWnd, nullptr, FALSE);
    PumpMessages();
    ExpectPixel((second.left + second.right) / 2, 23, 0xC0C0C0, "selected tab fill");
    ExpectPixel((first.left + first.right) / 2, 22, 0xFFFFFF, "band under the unselected tab");
    SavePng("tabs");
}

} // namespace
} // namespace vt::widgets::test
