// ctl_listbox_test.cpp: the LISTBOX window class: items and item data through LB_ messages,
// searches, notices for the user's changes only, keys, scrolling, integral height, drawing.
#include "WindowFixture.h"

#include "platform/win32/controls.h"
#include "platform/win32/sysparams.h"

#include <string>
#include <vector>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Each test gets its own parent window, and Make puts list boxes in it. The helpers read the
// control through LB_ messages alone and drive it with queued mouse and key input, which takes
// effect once the queue is pumped. Notices reads back what the parent logged, so a test clears
// Log() first when it wants only the effect of its next step.
class ListBoxTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = TopLevel(100, 100, 400, 300);
    }
    void TearDown() override
    {
        // Destroying the parent destroys its remaining children too, so a test that stops early at
        // a failed ASSERT leaves no list box behind. The base fixture is torn down after that, the
        // reverse of SetUp.
        DestroyWindow(parent);
        WindowTest::TearDown();
    }
    // The height is that of the whole window, and the control trims it to whole rows unless the
    // style has LBS_NOINTEGRALHEIGHT. For a child window the HMENU argument carries the control
    // id.
    HWND Make(DWORD style, int height = 100, int id = 7)
    {
        return CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, height, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    static void Fill(HWND lb, const std::vector<std::string>& items)
    {
        for (const std::string& s : items)
            SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    static std::string Text(HWND lb, int i)
    {
        // The length leaves out the terminating null. A bad index becomes the text "<err>", so a
        // comparison fails with something readable instead of a size made from LB_ERR.
        LRESULT n = SendMessage(lb, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n == LB_ERR)
            return "<err>";
        // LB_GETTEXT also writes a terminator, so "pear" needs five characters; the resize below
        // cuts the string back to four. The question marks show up in the result if fewer
        // characters are written than announced.
        std::string s(static_cast<size_t>(n) + 1, '?');
        EXPECT_EQ(SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data())), n);
        s.resize(static_cast<size_t>(n));
        return s;
    }
    // The notice codes the parent got from `ctl`, in order.
    static std::vector<int> Notices(HWND ctl)
    {
        std::vector<int> out;
        // A control's WM_COMMAND has its window handle in lParam and the notice code in the high
        // word of wParam. Comparing the handle keeps out notices from other controls in the same
        // parent.
        for (const Logged& l : Messages(WM_COMMAND))
            if (reinterpret_cast<HWND>(l.lParam) == ctl)
                out.push_back(HIWORD(l.wParam));
        return out;
    }
    // The answer is LB_ERR when nothing is selected, which tests compare against directly.
    static int Cur(HWND lb) { return static_cast<int>(SendMessage(lb, LB_GETCURSEL, 0, 0)); }
    static int Top(HWND lb) { return static_cast<int>(SendMessage(lb, LB_GETTOPINDEX, 0, 0)); }
    // Row height depends on the font, so tests place clicks and sizes in multiples of this answer:
    // row i covers i * h up to (i + 1) * h below the top.
    static int RowHeight(HWND lb) { return static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0)); }
    // Key input goes to the window with the focus, so the caller must have given the list the
    // focus, by SetFocus or by a click.
    static void Key(UINT vk)
    {
        test::KeyInput(vk, true);
        test::KeyInput(vk, false);
        test::PumpMessages();
    }
    static void Click(HWND w, int x, int y)
    {
        test::AdvanceClock(1000); // never a double click with the press before
        test::MouseInput(w, WM_LBUTTONDOWN, x, y);
        test::PumpMessages(); // a press may set the capture, which routes the release
        test::MouseInput(w, WM_LBUTTONUP, x, y);
        test::PumpMessages();
    }
    HWND parent = nullptr;
};

TEST_F(ListBoxTest, SortedAndUnsortedItemsKeepTheirDataPerItem)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<std::string> order; // after adding pear, Apple, banana and inserting "zz" at 1
    } cases[] = {
        {"unsorted", 0, {"pear", "zz", "Apple", "banana"}},
        {"sorted without case; an insert goes where it is put", LBS_SORT, {"Apple", "zz", "banana", "pear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND lb = Make(c.style | LBS_HASSTRINGS);
        for (const char* s : {"pear", "Apple", "banana"}) {
            // The answer is the place where the item landed, which in the sorted list is not the
            // end: pear goes to 0, Apple to 0 and banana to 1. The data must be set through this
            // index to reach the right item.
            LRESULT i = SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            ASSERT_GE(i, 0);
            EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(s[0])), LB_OKAY);
        }
        EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);
        SendMessage(lb, LB_SETITEMDATA, 1, 'z');
        ASSERT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Text(lb, i), c.order[static_cast<size_t>(i)]);
            // Each item's data is the first letter of its own text, so text and data that drift
            // apart during the sorted adds or the insert are caught here.
            EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), c.order[static_cast<size_t>(i)][0]);
        }
        // Deleting an item moves the data of those after it with them.
        EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 3);
        // The delete answered the number of items left, 3, and zz moved from 1 to 0 in both lists.
        // Its data must have moved along with it.
        EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), 'z');
        EXPECT_EQ(Text(lb, 2), c.order[3]);
        // Bad indexes answer LB_ERR and change nothing.
        EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), LB_ERR);
        // With three items left, 3 is the first index out of range.
        EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, 3, 1), LB_ERR);
        EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 3, 0), LB_ERR);
        EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 3, 0), LB_ERR);
        EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
        // An index of -1 appends, even in the sorted list, where "aaa" would otherwise come first.
        // The answer 3 also shows that the refused insert at 9 added nothing.
        EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("aaa")), 3);
        EXPECT_EQ(SendMessage(lb, LB_RESETCONTENT, 0, 0), LB_OKAY);
        EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
        DestroyWindow(lb);
    }
}

TEST_F(ListBoxTest, FindsByPrefixWithoutCaseFromAStartThatWrapsAndExactly)
{
    HWND lb = Make(0);
    Fill(lb, {"Alpha", "beta", "Alphabet", "Gamma", "alp"});
    struct Case {
        const char* name;
        UINT message;
        // The search begins with the item after this one, wraps at the end and tries the start
        // item last. From 0, "AL" therefore skips Alpha and finds Alphabet at 2, while exact
        // "alpha" from 0 goes all the way round and comes back to 0. A start of -1 begins at the
        // top.
        int start;
        const char* text;
        LRESULT expected;
    } cases[] = {
        {"prefix from the top", LB_FINDSTRING, -1, "al", 0},
        {"prefix after item 0, other case", LB_FINDSTRING, 0, "AL", 2},
        {"prefix after item 2", LB_FINDSTRING, 2, "al", 4},
        {"prefix wraps round to the top", LB_FINDSTRING, 4, "al", 0},
        {"prefix finds the start item last", LB_FINDSTRING, 1, "BE", 1},
        {"no prefix match", LB_FINDSTRING, -1, "x", LB_ERR},
        {"start out of range searches all", LB_FINDSTRING, 77, "gam", 3},
        {"exact, other case", LB_FINDSTRINGEXACT, -1, "ALPHA", 0},
        {"exact wraps", LB_FINDSTRINGEXACT, 0, "alpha", 0},
        {"exact, not a prefix", LB_FINDSTRINGEXACT, -1, "alp", 4},
        {"exact, nothing", LB_FINDSTRINGEXACT, -1, "al", LB_ERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessage(lb, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)),
                  c.expected);
    }
    // LB_SELECTSTRING finds by prefix as LB_FINDSTRING does and selects the match, so "g" selects
    // Gamma. The failed search for "q" below must leave that selection alone.
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("g")), 3);
    EXPECT_EQ(Cur(lb), 3);
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("q")), LB_ERR);
    EXPECT_EQ(Cur(lb), 3);
    DestroyWindow(lb);
}

TEST_F(ListBoxTest, TheUserChangesAreNotifiedAndTheProgramsAreNot)
{
    HWND lb = Make(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    Fill(lb, {"one", "two", "three", "four"});
    const int h = RowHeight(lb);
    SetFocus(lb);
    test::PumpMessages();
    // Taking the focus sends a notice of its own, so the log is emptied after the pump and before
    // the calls that must stay silent.
    Log().clear();

    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("o")), 0);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR); // clears, and says LB_ERR
    EXPECT_EQ(Cur(lb), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 9, 0), LB_ERR);
    // The calls above selected 2, then 0, then nothing, and none of these changes may reach the
    // parent.
    EXPECT_TRUE(Notices(lb).empty());

    // The cases share one list, and each starts from the selection the one before it left, so
    // their order matters. Home leaves 0, for example, from where "t" finds two at 1 and "T" goes
    // on to three at 2.
    struct Case {
        const char* name;
        std::function<void()> act;
        int selection;
        std::vector<int> notices;
    } cases[] = {
        {"a click on an item", [&] { Click(lb, 5, h + 2); }, 1, {LBN_SELCHANGE}},
        {"a click on the selected item", [&] { Click(lb, 20, h + 3); }, 1, {}},
        {"a click below the items", [&] { Click(lb, 5, 4 * h + 5); }, 1, {}},
        {"Down", [&] { Key(VK_DOWN); }, 2, {LBN_SELCHANGE}},
        {"End", [&] { Key(VK_END); }, 3, {LBN_SELCHANGE}},
        {"Down at the end", [&] { Key(VK_DOWN); }, 3, {}},
        {"Home", [&] { Key(VK_HOME); }, 0, {LBN_SELCHANGE}},
        {"typing t selects the next item starting with t", [&] { test::CharInput('t'); test::PumpMessages(); }, 1, {LBN_SELCHANGE}},
        {"typing T again goes on to the next one", [&] { test::CharInput('T'); test::PumpMessages(); }, 2, {LBN_SELCHANGE}},
        {"typing a letter no item starts with", [&] { test::CharInput('z'); test::PumpMessages(); }, 2, {}},
        {"a double click", [&] {
             // The pause separates the first press from earlier clicks. The clock then stands
             // still, so the second press counts as a double click.
             test::AdvanceClock(1000);
             for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
                 // This point lies in row 3. The first press moves the selection from 2 to 3 and
                 // gives LBN_SELCHANGE; the second finds it already selected and gives only
                 // LBN_DBLCLK.
                 test::MouseInput(lb, m, 5, 3 * h + 2);
                 test::PumpMessages();
             }
         }, 3, {LBN_SELCHANGE, LBN_DBLCLK}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        c.act();
        EXPECT_EQ(Cur(lb), c.selection);
        EXPECT_EQ(Notices(lb), c.notices);
    }
    DestroyWindow(lb);

    // Without LBS_NOTIFY only the focus notices come.
    HWND quiet = Make(LBS_NOINTEGRALHEIGHT, 100, 8);
    Fill(quiet, {"one", "two"});
    Log().clear();
    // The click gives the list the focus and selects row 1, and the Up key then moves to row 0.
    // Both are changes by the user, yet only the focus notice may be logged. The row height h
    // still holds, since both lists are made without setting a font.
    Click(quiet, 5, h + 2);
    Key(VK_UP);
    EXPECT_EQ(Cur(quiet), 0);
    EXPECT_EQ(Notices(quiet), std::vector<int>{LBN_SETFOCUS});
    SetFocus(nullptr);
    EXPECT_EQ(Notices(quiet), (std::vector<int>{LBN_SETFOCUS, LBN_KILLFOCUS}));
    DestroyWindow(quiet);
}

TEST_F(ListBoxTest, KeysMoveBySteppingPagingAndToTheEnds)
{
    HWND lb = Make(LBS_NOINTEGRALHEIGHT | WS_VSCROLL);
    const int h = RowHeight(lb);
    // The row height can be asked only once the control exists, so the list is made first and
    // sized afterwards. It has no border, so its client area is exactly five rows high.
    MoveWindow(lb, 10, 10, 150, 5 * h, TRUE); // five rows show
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i)
        items.push_back("item " + std::to_string(100 + i));
    Fill(lb, items);
    SetFocus(lb);
    struct Case {
        const char* name;
        int from;
        UINT vk;
        int to;
        // The list scrolls only as far as needed to show the new item. Down from 4 to 5 moves the
        // top from 0 to 1, while Up from 5 to 4 leaves it at 1 because row 4 is still in view. End
        // shows 15 to 19.
        int top;
    } cases[] = {
        {"Down from nothing takes the first", -1, VK_DOWN, 0, 0},
        {"Down", 3, VK_DOWN, 4, 0},
        {"Down past the last row scrolls one", 4, VK_DOWN, 5, 1},
        {"Up", 5, VK_UP, 4, 1},
        {"Right acts as Down", 4, VK_RIGHT, 5, 1},
        {"Page Down moves a page less one", 0, VK_NEXT, 4, 0},
        {"Page Down again", 4, VK_NEXT, 8, 4},
        {"Page Up", 8, VK_PRIOR, 4, 4},
        {"End", 4, VK_END, 19, 15},
        {"Home", 19, VK_HOME, 0, 0},
        {"Up at the top stays", 0, VK_UP, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(lb, LB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
        // This puts the starting item on the last visible row where it can: 8 gives a top of 4,
        // while 3 and -1 give 0. It comes after LB_SETCURSEL so that any scrolling by the
        // selection does not decide the starting top.
        SendMessage(lb, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(c.from - 4, 0)), 0);
        Key(c.vk);
        EXPECT_EQ(Cur(lb), c.to);
        EXPECT_EQ(Top(lb), c.top);
        // In a single-selection list the caret goes where the selection goes.
        EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), c.to);
    }
    DestroyWindow(lb);
}

TEST_F(ListBoxTest, ScrollsByTopIndexWheelAndScrollBarAndMapsPointsToItems)
{
    HWND lb = Make(LBS_NOINTEGRALHEIGHT | WS_VSCROLL);
    const int h = RowHeight(lb);
    MoveWindow(lb, 10, 10, 150, 5 * h, TRUE);
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i)
        items.push_back("row " + std::to_string(i));
    Fill(lb, items);

    EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 7, 0), LB_OKAY);
    EXPECT_EQ(Top(lb), 7);
    SendMessage(lb, LB_SETTOPINDEX, 19, 0);
    // Twenty items less five visible rows make 15 the highest top index, so asking for 19 is
    // accepted but limited. Index 20 does not exist and is refused.
    EXPECT_EQ(Top(lb), 15) << "the last page stays full";
    EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 20, 0), LB_ERR);

    RECT r{};
    SendMessage(lb, LB_SETTOPINDEX, 3, 0);
    // With item 3 at the top, item 4 is the second row and covers h to 2 * h. The answer 1 means
    // that the rectangle was filled in.
    EXPECT_EQ(SendMessage(lb, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r)), 1);
    EXPECT_EQ(r.top, h);
    EXPECT_EQ(r.bottom, 2 * h);
    EXPECT_EQ(r.right, 150 - GetSystemMetrics(SM_CXVSCROLL)) << "the scroll bar takes the right";
    EXPECT_EQ(SendMessage(lb, LB_GETITEMRECT, 20, reinterpret_cast<LPARAM>(&r)), LB_ERR);
    // The point is in the third row, so the item is 3 + 2 = 5, and a high word of 0 means inside
    // the client area. Above the list the nearest item, 3, answers with a high word of 1.
    EXPECT_EQ(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 2 * h + 1)), MAKELONG(5, 0));
    EXPECT_EQ(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, -3)), MAKELONG(3, 1));

    // The wheel goes to the focus window: three rows a notch.
    SetFocus(lb);
    // A negative delta scrolls down, from 3 to 6. Two notches the other way are six rows and bring
    // the top back to 0.
    test::WheelInput(lb, -WHEEL_DELTA, 5, 5);
    test::PumpMessages();
    EXPECT_EQ(Top(lb), 6);
    test::WheelInput(lb, 2 * WHEEL_DELTA, 5, 5);
    test::PumpMessages();
    EXPECT_EQ(Top(lb), 0);

    // The scroll bar: the down arrow, the track below the thumb, WM_VSCROLL.
    RECT client;
    GetClientRect(lb, &client);
    // The bar lies inside the client area here, so client coordinates reach it; half its width
    // from the right edge is its middle.
    const int barX = client.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    Click(lb, barX, client.bottom - 3);
    EXPECT_EQ(Top(lb), 1);
    // This point is just above the down arrow, in the track. A click there moves by a full page of
    // five rows, from 1 to 6, unlike the Page Down key, which keeps one row in view.
    Click(lb, barX, client.bottom - GetSystemMetrics(SM_CXVSCROLL) - 2);
    EXPECT_EQ(Top(lb), 6);
    SendMessage(lb, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Top(lb), 15);
    SendMessage(lb, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(Top(lb), 14);
    EXPECT_EQ(Cur(lb), LB_ERR) << "scrolling selects nothing";
    DestroyWindow(lb);
}

TEST_F(ListBoxTest, HeightIsTrimmedToWholeRowsUnlessNoIntegralHeight)
{
    // This list serves only to learn the row height from which the cases work out their sizes.
    HWND probe = Make(0);
    const int h = RowHeight(probe);
    DestroyWindow(probe);
    struct Case {
        const char* name;
        DWORD style;
        int height;
        // The expected client height. With a border, one pixel goes at the top and one at the
        // bottom, so 5 * h + 5 leaves 5 * h + 3 inside, which is trimmed to 5 * h.
        int client;
    } cases[] = {
        {"integral height", 0, 5 * h + 3, 5 * h},
        {"integral height with a border", WS_BORDER, 5 * h + 3 + 2, 5 * h},
        {"no integral height", LBS_NOINTEGRALHEIGHT, 5 * h + 3, 5 * h + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND lb = Make(c.style, c.height);
        RECT cr;
        GetClientRect(lb, &cr);
        EXPECT_EQ(cr.bottom, c.client);
        DestroyWindow(lb);
    }
}

TEST_F(ListBoxTest, DrawsTheSelectionAndAsksTheParentForItsColours)
{
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // The brush answered here fills the list's background, and the text colour set in the device
    // context is used for rows that are not selected. The handler refers to the local brush, so it
    // is removed before the brush is deleted at the end.
    Handlers()[WM_CTLCOLORLISTBOX] = [&](HWND, WPARAM wParam, LPARAM) {
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        return reinterpret_cast<LRESULT>(yellow);
    };
    HWND lb = Make(LBS_NOINTEGRALHEIGHT | WS_BORDER);
    Fill(lb, {"first", "second"});
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    UpdateWindow(parent);
    test::PumpMessages();
    const int h = RowHeight(lb);
    // Column 140 is well to the right of the short texts, so the pixel shows background and not a
    // letter.
    EXPECT_EQ(GetWindowPixel(lb, 140, 2), RGB(255, 255, 0)) << "the parent's brush";
    EXPECT_EQ(GetWindowPixel(lb, 140, h + 2), GetSysColor(COLOR_HIGHLIGHT)) << "the selected row";
    // Two rows end at 2 * h, so this point is in the empty part below the items.
    EXPECT_EQ(GetWindowPixel(lb, 140, 3 * h), RGB(255, 255, 0));
    EXPECT_EQ(GetWindowPixel(parent, 10, 10), GetSysColor(COLOR_WINDOWFRAME)) << "the border, drawn in the parent";
    bool blueText = false; // the parent's text colour draws the plain rows
    // Where the strokes of a letter fall depends on the font, so the search covers the start of
    // the first row and stops at the first blue pixel.
    for (int x = 0; x < 60 && !blueText; ++x)
        for (int y = 0; y < h && !blueText; ++y)
            blueText = GetWindowPixel(lb, x, y) == RGB(0, 0, 255);
    EXPECT_TRUE(blueText);
    // These codes tell a dialog to leave arrow keys and typed characters to the list.
    EXPECT_EQ(SendMessage(lb, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    DestroyWindow(lb);
    Handlers().clear();
    DeleteObject(yellow);
}

TEST_F(ListBoxTest, AParentThatDestroysTheListInANoticeHandlerIsSafe)
{
    HWND lb = Make(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    Fill(lb, {"one", "two"});
    // The list is destroyed while it is still handling the second press, in the middle of its own
    // notice. Once that call returns, the control's window is gone and must not be used.
    Handlers()[WM_COMMAND] = [&](HWND, WPARAM wParam, LPARAM lParam) {
        if (HIWORD(wParam) == LBN_DBLCLK)
            DestroyWindow(reinterpret_cast<HWND>(lParam));
        return LRESULT{0};
    };
    test::AdvanceClock(1000);
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
        test::MouseInput(lb, m, 5, 3);
        test::PumpMessages();
    }
    EXPECT_FALSE(IsWindow(lb));
    // The last release has no list to go to, so the capture taken by the press must have ended
    // with the window.
    EXPECT_EQ(GetCapture(), nullptr);
    Handlers().clear();
}

} // namespace
