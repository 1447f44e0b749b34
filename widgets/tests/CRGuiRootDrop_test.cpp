// CRGuiRootDrop_test.cpp: the drop-down list window: placement above or below by the work area,
// rows and scrolling, keys, clicks on selectable and grey items, the focus leaving, and the
// choices an empty or overrun list must not make.
#include "widgets/CRGuiRootDrop.h"

#include "widgets/CRGuiVScroll.h"
#include "widgets/tests/WidgetFixture.h"

#include "platform/win32/sysparams.h"

namespace vt::widgets::test {
namespace {

// A focus field that records the choices the list posts to its root.
class Owner : public TestField {
public:
    Owner() : TestField("owner") {}
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        // Records the choice and still passes it on, so usesCommand decides what follows. If the
        // owner takes the command the list stays open; if not, it reaches the root, whose default
        // closes the list. A cancel arrives as -1.
        if (code == RGC_DROPSELECT)
            choices.push_back(static_cast<int>(arg));
        return TestField::OnCommand(code, arg, data);
    }
    std::vector<int> choices;
};

// Fixture with an owner that has the focus, below a field that is no tab stop. The list hangs on
// the owner's rectangle, so the owner must be laid out before a list is shown.
class DropTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        owner = new Owner;
        root->Add(new TestField("above", 60, FALSE));
        root->Add(owner);
        Layout();
        ASSERT_TRUE(root->SetFocusWidget(owner, FALSE));
    }
    // Starts a new list and adds n items, of which the one at index grey cannot be selected. The
    // default -1 matches no index, so all items are selectable.
    void Fill(int n, int grey = -1)
    {
        root->BeginDropList();
        for (int i = 0; i < n; ++i)
            root->AddDropItem(("Item " + std::to_string(i)).c_str(), i != grey, 0, nullptr);
    }
    CRGuiRootDrop* List() { return root->GetDropList(); }
    Owner* owner = nullptr;
};

// The list goes below the owner if it fits there, otherwise above if it fits there, and below
// again if it fits on neither side.
TEST_F(DropTest, OpensBelowOrAboveByTheWorkArea)
{
    RECT work;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* name;
        // The host is 200 pixels high, so a top edge 100 above the end of the work area pushes its
        // lower half out of it.
        int hostY, items;
        bool above;
    } cases[] = {
        {"room below", 0, 5, false},
        {"near the bottom, room above", static_cast<int>(work.bottom) - 100, 5, true},
        {"room neither way", static_cast<int>(work.bottom) - 100, 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.MoveWindow(0, c.hostY, 300, 200);
        Fill(c.items);
        // A limit of 100 rows is more than any case has items, so the height follows from the item
        // count alone.
        root->ShowDropList(owner, 0, 100, FALSE);
        EXPECT_EQ(List()->m_above, c.above);
        RECT list, own;
        ::GetWindowRect(List()->m_hWnd, &list);
        owner->GetScreenRect(&own);
        EXPECT_EQ(list.left, own.left);
        EXPECT_EQ(list.right - list.left, own.right - own.left);
        if (c.above)
            EXPECT_EQ(list.bottom, own.top - root->m_metrics[RGM_FRAMEHEIGHT]);
        else
            EXPECT_EQ(list.top, own.bottom - root->m_metrics[RGM_FRAMEHEIGHT]);
        // A row is the text height plus one separating pixel, and one more pixel closes the frame.
        // With a text height of 13, five items make 5 * 14 + 1 = 71.
        EXPECT_EQ(list.bottom - list.top, c.items * (List()->m_metrics[RGM_TEXTHEIGHT] + 1) + 1);
        root->CloseDropList();
        // Closing hides the window and leaves its handle in place, so the same list serves the
        // next case.
        EXPECT_FALSE(::IsWindowVisible(List()->m_hWnd));
        EXPECT_EQ(root->GetDropOwner(), nullptr);
    }
}

// Six of ten rows are visible, so the first one can be 4 at most. To show item 8 the list scrolls
// just far enough to have it in the last row: 8 - 6 + 1 = 3.
TEST_F(DropTest, TenItemsInSixRowsShowTheCurrentOne)
{
    Fill(10);
    root->ShowDropList(owner, 8, 6, FALSE);
    EXPECT_TRUE(List()->m_barShown);
    EXPECT_EQ(List()->m_rows, 6);
    EXPECT_EQ(List()->m_first, 3);
    EXPECT_EQ(List()->m_scroll->m_pos, 3);
    PumpMessages();
    // The wheel over the owning root scrolls the open list by its lines, one page at most.
    EXPECT_TRUE(root->DispatchCommand(RGC_SCROLLLINES, -2));
    EXPECT_EQ(List()->m_first, 1);
    // From first row 1 even a single page of six would lead to 7, so the end of the list stops it
    // at 4.
    EXPECT_TRUE(root->DispatchCommand(RGC_SCROLLLINES, 10000));
    EXPECT_EQ(List()->m_first, 4);
    root->CloseDropList();
}

// Item 2 of the five is grey. The arrow keys can land on it, as Down from 1 does, but Return there
// posts nothing. The arrows stop at both ends without wrapping.
TEST_F(DropTest, KeysMoveWithinTheItems)
{
    struct Case {
        const char* name;
        int current;
        UINT vk;
        int after;
        std::vector<int> posted;
    } cases[] = {
        {"Up at 0", 0, VK_UP, 0, {}},
        {"Down at the end", 4, VK_DOWN, 4, {}},
        {"Down", 1, VK_DOWN, 2, {}},
        {"Return chooses", 3, VK_RETURN, 3, {3}},
        {"Return on a grey item", 2, VK_RETURN, 2, {}},
        {"Escape cancels", 1, VK_ESCAPE, 1, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->choices.clear();
        Fill(5, 2);
        root->ShowDropList(owner, c.current, 6, FALSE);
        // The key counts as handled even if it changes nothing, such as Up on the first item.
        EXPECT_TRUE(root->ForwardKeyToDrop(c.vk));
        EXPECT_EQ(List()->m_current, c.after);
        // Setting this after the key is early enough: the choice is posted, not sent, and arrives
        // with the PumpMessages below.
        owner->usesCommand = RGC_DROPSELECT; // keep the list open to read it
        PumpMessages();
        EXPECT_EQ(owner->choices, c.posted);
        owner->usesCommand = -1;
        root->CloseDropList();
    }
    EXPECT_FALSE(root->ForwardKeyToDrop(VK_DOWN)) << "no list open";
}

TEST_F(DropTest, ClicksChooseSelectableItemsOnly)
{
    Fill(5, 2);
    root->ShowDropList(owner, 0, 6, FALSE);
    PumpMessages();
    // Rows start one pixel down, so 1 + 2 * row + 3 is three pixels into the row of item 2.
    const int row = List()->m_metrics[RGM_TEXTHEIGHT] + 1;
    HWND list = List()->m_hWnd;
    owner->usesCommand = RGC_DROPSELECT;
    MouseInput(list, WM_LBUTTONDOWN, 20, 1 + 2 * row + 3);
    MouseInput(list, WM_LBUTTONUP, 20, 1 + 2 * row + 3);
    PumpMessages();
    EXPECT_EQ(List()->m_current, 2) << "a grey item highlights";
    EXPECT_TRUE(owner->choices.empty()) << "and posts nothing";
    // Lets time pass between the clicks, so that the second one is not taken as part of a double
    // click.
    AdvanceClock(1000);
    MouseInput(list, WM_LBUTTONDOWN, 20, 1 + 4 * row + 3);
    MouseInput(list, WM_LBUTTONUP, 20, 1 + 4 * row + 3);
    PumpMessages();
    EXPECT_EQ(owner->choices, std::vector<int>{4});
    // The owner no longer takes the command, so it goes on to the root, whose default for a choice
    // is to close the list.
    owner->usesCommand = -1;
    root->DispatchCommand(RGC_DROPSELECT, 4);
    EXPECT_EQ(root->GetDropOwner(), nullptr) << "the root default closes the list";
}

TEST_F(DropTest, FocusMovingElsewherePostsACancel)
{
    Fill(3);
    // TRUE gives the list window the keyboard focus itself, which the assertion below confirms.
    // Without it there would be no focus for the list to lose.
    root->ShowDropList(owner, 0, 6, TRUE);
    PumpMessages();
    ASSERT_EQ(::GetFocus(), List()->m_hWnd);
    ::SetFocus(root->m_hWnd);
    PumpMessages();
    // Exactly one cancel is posted. The owner does not take it, so the root's default then closes
    // the list.
    EXPECT_EQ(owner->choices, std::vector<int>{-1});
    EXPECT_EQ(root->GetDropOwner(), nullptr);
}

TEST_F(DropTest, EmptyOrOverrunListsChooseNothing)
{
    struct Case {
        const char* name;
        // A negative clickRow selects the Return key instead of a click.
        int items, current, clickRow;
    } cases[] = {{"empty, Return", 0, 0, -1}, {"current past the end, Return", 3, 7, -1},
                 {"click below the last row", 3, 0, 5}, {"click in an empty list", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->choices.clear();
        Fill(c.items);
        root->ShowDropList(owner, c.current, 6, FALSE);
        if (c.clickRow < 0) {
            // The key is taken although there is nothing to choose. The open list does not let it
            // through to the widgets.
            EXPECT_TRUE(root->ForwardKeyToDrop(VK_RETURN));
        } else {
            const int y = 1 + c.clickRow * (List()->m_metrics[RGM_TEXTHEIGHT] + 1) + 3;
            // The event goes straight to the list's handler, because row 5 of a three-item list
            // lies below the window's last row. The position has to be checked against the item
            // count before anything is posted.
            EXPECT_TRUE(List()->OnMouse(RGM_LUP, 0, 20, y));
        }
        PumpMessages();
        EXPECT_TRUE(owner->choices.empty());
        root->CloseDropList();
        AdvanceClock(1000);
    }
}

} // namespace
} // namespace vt::widgets::test
