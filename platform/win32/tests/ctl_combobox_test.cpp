// ctl_combobox_test.cpp: the COMBOBOX window class: items and searches through CB_ messages,
// the field following the selection, the dropped list opened and closed by clicks and keys
// with the CBN_ notices in their order, the drop-down's own text, and a picture of the lists.
#include "WindowFixture.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/resource_script.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/ui.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Gives each test a visible 400 by 300 parent window and helpers that drive a combo box the way a
// program or a user would: by CB_ messages, or by simulated input followed by pumping the queue.
// What the control tells its parent is read back from the fixture's message log, so a test clears
// Log() just before the step whose notices it checks.
class ComboBoxTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = TopLevel(100, 100, 400, 300);
    }
    void TearDown() override
    {
        // A test may have destroyed the parent itself, as the picture test does, so the handle is
        // checked first.
        if (IsWindow(parent))
            DestroyWindow(parent);
        WindowTest::TearDown();
    }
    // `height` covers the field and the dropped list together, as is usual for combo boxes. The
    // window on screen keeps the field's height, and what is left of the 150 limits the list.
    HWND Make(DWORD style, int id = 7, int height = 150)
    {
        // For a child window the menu argument carries the control id. The id is widened to
        // pointer size before the cast.
        return CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 10, 10, 150, height,
                              parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    static void Fill(HWND cb, const std::vector<std::string>& items)
    {
        for (const std::string& s : items)
            SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    // Asks for the length first, then reads into a buffer one byte longer for the terminator. An
    // index that is no item gives "<err>", which a comparison with a real item text then reports.
    static std::string ItemText(HWND cb, int i)
    {
        LRESULT n = SendMessage(cb, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n == CB_ERR)
            return "<err>";
        // The '?' filler would show up in the result if the control copied fewer characters than
        // it announced.
        std::string s(static_cast<size_t>(n) + 1, '?');
        EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data())), n);
        s.resize(static_cast<size_t>(n));
        return s;
    }
    // Reads the text and also checks that the announced length agrees with it. The buffer holds
    // 255 characters and the terminator, so a longer text would fail that check.
    static std::string WindowText(HWND w)
    {
        char buf[256] = {};
        GetWindowText(w, buf, sizeof buf);
        EXPECT_EQ(GetWindowTextLength(w), static_cast<int>(std::strlen(buf)));
        return buf;
    }
    // Returns the notification codes the parent got from this one control, in order of arrival.
    // WM_COMMAND carries the code in the high word of wParam and the control's handle in lParam,
    // which keeps out the notices of other controls.
    static std::vector<int> Notices(HWND ctl)
    {
        std::vector<int> out;
        for (const Logged& l : Messages(WM_COMMAND))
            if (reinterpret_cast<HWND>(l.lParam) == ctl)
                out.push_back(HIWORD(l.wParam));
        return out;
    }
    static int Cur(HWND cb) { return static_cast<int>(SendMessage(cb, CB_GETCURSEL, 0, 0)); }
    static bool Dropped(HWND cb) { return SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // Index -1 asks for the height of the field, while index 0 in RowHeight asks for that of a
    // list row.
    static int FieldHeight(HWND cb) { return static_cast<int>(SendMessage(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)); }
    static int RowHeight(HWND cb) { return static_cast<int>(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0)); }
    // The dropped list: the window under the middle of its first row.
    static HWND DroppedList(HWND cb)
    {
        // One pixel is the list's top border. With a field of 21 and rows of 13, for example, y is
        // 21 + 1 + 6 = 28. The point fits a list opened below the field, not one opened above it.
        POINT p{20, FieldHeight(cb) + 1 + RowHeight(cb) / 2};
        ClientToScreen(cb, &p);
        HWND w = WindowFromPoint(p);
        char name[32] = {};
        GetClassName(w, name, sizeof name);
        // With the list closed the point lies over some other window, so the class name decides.
        // Callers assert on nullptr to learn that no list is there.
        return std::string(name) == kComboListClass ? w : nullptr;
    }
    // A client point of the combo box over row `i` of its dropped list (shown below it).
    static POINT OverRow(HWND cb, int i) { return POINT{20, FieldHeight(cb) + 1 + i * RowHeight(cb) + RowHeight(cb) / 2}; }
    // Sends press and release to whichever window has the focus, so a test sets the focus before
    // it calls this.
    static void Key(UINT vk)
    {
        test::KeyInput(vk, true);
        test::KeyInput(vk, false);
        test::PumpMessages();
    }
    // Clicks at a point given in client coordinates of `w`, which may lie outside it. While a list
    // is open its capture takes the click, so tests pass the combo box even when they aim at a row
    // of the list.
    static void Click(HWND w, POINT p)
    {
        // A second of test time between clicks keeps two in a row from counting as a double click.
        test::AdvanceClock(1000);
        test::MouseInput(w, WM_LBUTTONDOWN, p.x, p.y);
        test::PumpMessages(); // a press may set the capture, which routes the release
        test::MouseInput(w, WM_LBUTTONUP, p.x, p.y);
        test::PumpMessages();
    }
    HWND parent = nullptr;
};

// Indexes in the tests rely on this order: delta 0, Alpha 1, charlie 2, bravo 3, echo 4. The items
// are unsorted, one has a capital, and their first letters all differ, so a letter identifies an
// item.
const std::vector<std::string> kItems = {"delta", "Alpha", "charlie", "bravo", "echo"};

// Each item gets ten times its first letter as data, so text and data can be checked against each
// other after sorting, inserting and deleting have moved the items.
TEST_F(ComboBoxTest, SortedAndUnsortedItemsKeepTheirDataPerItem)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<std::string> order; // after the five adds and "zulu" inserted at 2
    } cases[] = {
        {"unsorted drop-down list", CBS_DROPDOWNLIST, {"delta", "Alpha", "zulu", "charlie", "bravo", "echo"}},
        {"sorted drop-down list", CBS_DROPDOWNLIST | CBS_SORT, {"Alpha", "bravo", "zulu", "charlie", "delta", "echo"}},
        {"sorted drop-down", CBS_DROPDOWN | CBS_SORT, {"Alpha", "bravo", "zulu", "charlie", "delta", "echo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND cb = Make(c.style | CBS_HASSTRINGS);
        for (const std::string& s : kItems) {
            // The answer is the index where the item landed, which in a sorted list is not the
            // order of adding. Later adds push it on: "delta" gets 1000 at index 0 and must still
            // have it at index 4 in the end.
            LRESULT i = SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
            ASSERT_GE(i, 0);
            EXPECT_EQ(SendMessage(cb, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(s[0]) * 10), CB_OKAY);
        }
        // CB_INSERTSTRING puts the item where it is told even with CBS_SORT, which is why "zulu"
        // stands between "bravo" and "charlie" in the sorted cases.
        EXPECT_EQ(SendMessage(cb, CB_INSERTSTRING, 2, reinterpret_cast<LPARAM>("zulu")), 2);
        SendMessage(cb, CB_SETITEMDATA, 2, 'z' * 10);
        ASSERT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(ItemText(cb, i), c.order[static_cast<size_t>(i)]);
            EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), c.order[static_cast<size_t>(i)][0] * 10);
        }
        // The answer is the number of items left. "zulu" moves from 2 to 1 with its data, and 5
        // becomes the first index past the end, which the following calls must refuse.
        EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, 0, 0), 5);
        EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), 'z' * 10);
        EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 5, 0), CB_ERR);
        EXPECT_EQ(SendMessage(cb, CB_SETITEMDATA, 5, 0), CB_ERR);
        EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 5, 0), CB_ERR);
        EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, 5, 0), CB_ERR);
        // Inserting at the count itself would append. 9 is beyond the five items, so it is an
        // error.
        EXPECT_EQ(SendMessage(cb, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
        EXPECT_EQ(SendMessage(cb, CB_RESETCONTENT, 0, 0), CB_OKAY);
        EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
        DestroyWindow(cb);
    }
}

// A search begins at the item after the given start and wraps round to end with the start itself.
// A start of -1 therefore begins at item 0.
TEST_F(ComboBoxTest, FindsByPrefixWithoutCaseFromAStartThatWrapsAndExactly)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    // Three items begin with "alp" in different case, so the start decides which one is found.
    // From 0 the search meets "Alphabet" at 2, and from 4 it wraps to "Alpha" at 0.
    Fill(cb, {"Alpha", "beta", "Alphabet", "Gamma", "alp"});
    struct Case {
        const char* name;
        UINT message;
        int start;
        const char* text;
        LRESULT expected;
    } cases[] = {
        {"prefix from the top", CB_FINDSTRING, -1, "AL", 0},
        {"prefix after item 0", CB_FINDSTRING, 0, "al", 2},
        {"prefix wraps round", CB_FINDSTRING, 4, "aL", 0},
        {"no prefix match", CB_FINDSTRING, -1, "z", CB_ERR},
        {"exact, other case", CB_FINDSTRINGEXACT, -1, "GAMMA", 3},
        {"exact after its own index wraps to it", CB_FINDSTRINGEXACT, 3, "gamma", 3},
        {"exact, not a prefix", CB_FINDSTRINGEXACT, -1, "alph", CB_ERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessage(cb, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)),
                  c.expected);
    }
    // The search starts at item 1 and takes the first prefix match, "Alphabet" at 2, although
    // "alp" at 4 matches the text exactly.
    EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("alp")), 2);
    EXPECT_EQ(WindowText(cb), "Alphabet");
    EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("q")), CB_ERR);
    EXPECT_EQ(Cur(cb), 2) << "a failed search keeps the selection";
    DestroyWindow(cb);
}

// Changes made by message must not send CBN_ notices, in contrast to the same changes made by
// mouse or keyboard. The test also sets the two styles apart: a drop-down list shows an item or
// nothing, a drop-down holds free text.
TEST_F(ComboBoxTest, ProgramChangesNotifyNothingAndTheFieldShowsTheSelection)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    Fill(cb, kItems);
    Log().clear();
    // The cases run in order on one combo box and build on each other. The text that is no item,
    // for instance, leaves selection 2 because the case before it chose "charlie".
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        const char* text;
        LRESULT answer;
        int selection;
        const char* field;
    } cases[] = {
        {"select an item", CB_SETCURSEL, 1, nullptr, 1, 1, "Alpha"},
        {"select none", CB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, CB_ERR, CB_ERR, ""},
        {"select by text", WM_SETTEXT, 0, "CHARLIE", TRUE, 2, "charlie"},
        {"a text that is no item", WM_SETTEXT, 0, "foxtrot", CB_ERR, 2, "charlie"},
        {"an index past the end clears", CB_SETCURSEL, 5, nullptr, CB_ERR, CB_ERR, ""},
        {"select by prefix", CB_SELECTSTRING, static_cast<WPARAM>(-1), "ec", 4, 4, "echo"},
        {"deleting the selected item", CB_DELETESTRING, 4, nullptr, 4, CB_ERR, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CB_SETCURSEL with -1 answers CB_ERR although it does what was asked, so the answer alone
        // does not tell clearing from failing. The selection and the field are checked as well.
        EXPECT_EQ(SendMessage(cb, c.message, c.wParam, reinterpret_cast<LPARAM>(c.text)), c.answer);
        EXPECT_EQ(Cur(cb), c.selection);
        EXPECT_EQ(WindowText(cb), c.field);
    }
    EXPECT_EQ(SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)), CB_ERR) << "a drop-down list has no edit";
    EXPECT_EQ(SendMessage(cb, CB_GETEDITSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_LIMITTEXT, 5, 0), CB_ERR);
    // The log was last cleared before the table, so this covers all the cases and the three
    // refused edit messages.
    EXPECT_TRUE(Notices(cb).empty());
    DestroyWindow(cb);

    // A drop-down's text is its edit's: any text, and the selection's text when one is set.
    HWND dd = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL, 8);
    Fill(dd, kItems);
    Log().clear();
    SendMessage(dd, CB_SETCURSEL, 3, 0);
    EXPECT_EQ(WindowText(dd), "bravo");
    SetWindowText(dd, "something else");
    EXPECT_EQ(WindowText(dd), "something else");
    // Setting the text from the program leaves the selection at 3, while typing into the field
    // resets it to CB_ERR, as a later test shows.
    EXPECT_EQ(Cur(dd), 3);
    // Emptying the list clears the edit too, even though its text was no longer that of an item.
    SendMessage(dd, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(WindowText(dd), "");
    EXPECT_TRUE(Notices(dd).empty());
    DestroyWindow(dd);
}

TEST_F(ComboBoxTest, AClickDropsTheListAndAClickOnAnItemChoosesItInWindowsOrder)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    Fill(cb, kItems);
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    // Counted with the list closed: opening adds one window, and closing destroys it again.
    const size_t windows = WindowCount();
    // -2 is neither an index nor CB_ERR, so it would show that CBN_SELENDOK never came.
    int selAtEndOk = -2;
    std::string textAtEndOk;
    // Reads selection and text while the notice is being handled, because a check after the click
    // could not tell whether they were set before or after it. The lambda refers to locals, so it
    // is removed before the test ends.
    Handlers()[WM_COMMAND] = [&](HWND, WPARAM wParam, LPARAM lParam) {
        if (HIWORD(wParam) == CBN_SELENDOK) {
            selAtEndOk = Cur(reinterpret_cast<HWND>(lParam));
            textAtEndOk = WindowText(reinterpret_cast<HWND>(lParam));
        }
        return LRESULT{0};
    };
    Log().clear();
    Click(cb, POINT{20, 5});
    EXPECT_TRUE(Dropped(cb));
    EXPECT_EQ(GetFocus(), cb);
    // The first click also brings the focus, and that is told before the list opens. Later
    // openings in this test lack CBN_SETFOCUS because the combo box already has it.
    EXPECT_EQ(Notices(cb), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
    HWND list = DroppedList(cb);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(WindowCount(), windows + 1);
    // The capture sends all mouse input to the list, wherever the pointer is. That is how the list
    // notices clicks outside itself.
    EXPECT_EQ(GetCapture(), list);
    RECT lr, cr;
    GetWindowRect(list, &lr);
    GetWindowRect(cb, &cr);
    EXPECT_EQ(lr.top, cr.bottom) << "under the field";
    EXPECT_EQ(lr.left, cr.left);
    // The 2 is one pixel of border at the top and one at the bottom.
    EXPECT_EQ(lr.bottom - lr.top, 5 * RowHeight(cb) + 2) << "five items fit";

    Log().clear();
    POINT over = OverRow(cb, 3);
    test::MouseInput(cb, WM_MOUSEMOVE, over.x, over.y);
    Click(cb, over);
    // The list is closed before the change is told, so a handler of CBN_SELCHANGE finds it gone.
    EXPECT_EQ(Notices(cb), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(selAtEndOk, 3) << "the choice is the selection when CBN_SELENDOK comes";
    EXPECT_EQ(textAtEndOk, "bravo");
    EXPECT_EQ(Cur(cb), 3);
    EXPECT_FALSE(Dropped(cb));
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), cb);

    // Choosing the item that is already selected ends without CBN_SELCHANGE.
    Click(cb, POINT{20, 5});
    // Cleared after the opening click, so CBN_DROPDOWN is not among the notices below.
    Log().clear();
    Click(cb, OverRow(cb, 3));
    EXPECT_EQ(Notices(cb), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP}));

    // A press on the field, dragged onto an item and released there, chooses it.
    Log().clear();
    // One gesture opens and chooses: the press drops the list, the move highlights row 1 and the
    // release takes it. The selection was 3, so CBN_SELCHANGE comes at the end.
    test::AdvanceClock(1000);
    test::MouseInput(cb, WM_LBUTTONDOWN, 20, 5);
    test::PumpMessages(); // the list takes the capture: what follows goes to it
    over = OverRow(cb, 1);
    test::MouseInput(cb, WM_MOUSEMOVE, over.x, over.y);
    test::PumpMessages();
    test::MouseInput(cb, WM_LBUTTONUP, over.x, over.y);
    test::PumpMessages();
    EXPECT_EQ(Notices(cb), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(Cur(cb), 1);
    Handlers().clear();
    DestroyWindow(cb);
}

// Each way of cancelling must leave selection 1 and its text alone, though row 3 was highlighted
// at the time. Choosing the highlighted row by mistake would show as 3.
TEST_F(ComboBoxTest, EscapeAClickElsewhereOrTheFocusLeavingCancelAndKeepTheSelection)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    // Takes the focus in the last case. It lies to the right of the combo box and its list.
    HWND other = Child(parent, 9, 200, 200, 50, 20);
    Fill(cb, kItems);
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    SetFocus(cb);
    struct Case {
        const char* name;
        std::function<void()> close;
        std::vector<int> notices;
    } cases[] = {
        {"Escape", [] { Key(VK_ESCAPE); }, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
        {"a click outside the list", [&] { Click(cb, POINT{300, 250}); }, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
        {"the focus leaving", [&] { SetFocus(other); }, {CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(cb);
        Key(VK_F4);
        ASSERT_TRUE(Dropped(cb));
        POINT over = OverRow(cb, 3); // highlights another item
        test::MouseInput(cb, WM_MOUSEMOVE, over.x, over.y);
        test::PumpMessages();
        // Leaves just the notices of the closing itself. When the focus goes, the cancel and the
        // close-up come before CBN_KILLFOCUS.
        Log().clear();
        c.close();
        test::PumpMessages();
        EXPECT_FALSE(Dropped(cb));
        EXPECT_EQ(Notices(cb), c.notices);
        EXPECT_EQ(Cur(cb), 1);
        EXPECT_EQ(WindowText(cb), "Alpha");
    }
    DestroyWindow(cb);
    DestroyWindow(other);
}

// Tells apart keys on a closed list, where each move is a finished choice (CBN_SELENDOK,
// CBN_SELCHANGE), and keys in an open one, where a move sends CBN_SELCHANGE and the end of the
// choice comes with the closing.
TEST_F(ComboBoxTest, KeysMoveTheSelectionDropAndChoose)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    Fill(cb, kItems); // delta, Alpha, charlie, bravo, echo
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    SetFocus(cb);
    // Key() pumps the queue while Alt is still held, so the key is handled as an Alt combination.
    // Alt is released afterwards.
    auto alt = [](UINT vk) {
        test::KeyInput(VK_MENU, true);
        Key(vk);
        test::KeyInput(VK_MENU, false);
        test::PumpMessages();
    };
    auto type = [](char ch) {
        test::CharInput(static_cast<UINT>(ch));
        test::PumpMessages();
    };
    // Each case starts from the selection and the open or closed list the one before it left: 0,
    // then 1, 0, 0, 4 and 2 before the list drops. Enter sends no CBN_SELCHANGE, since the moves
    // to 3 and 1 in the open list have already told the change.
    struct Case {
        const char* name;
        std::function<void()> act;
        int selection;
        bool dropped;
        std::vector<int> notices;
    } cases[] = {
        {"Down without dropping", [] { Key(VK_DOWN); }, 1, false, {CBN_SELENDOK, CBN_SELCHANGE}},
        {"Up", [] { Key(VK_UP); }, 0, false, {CBN_SELENDOK, CBN_SELCHANGE}},
        {"Up at the top", [] { Key(VK_UP); }, 0, false, {}},
        {"End", [] { Key(VK_END); }, 4, false, {CBN_SELENDOK, CBN_SELCHANGE}},
        {"typing a letter selects by prefix", [&] { type('C'); }, 2, false, {CBN_SELENDOK, CBN_SELCHANGE}},
        {"Alt+Down drops", [&] { alt(VK_DOWN); }, 2, true, {CBN_DROPDOWN}},
        {"Down in the dropped list", [] { Key(VK_DOWN); }, 3, true, {CBN_SELCHANGE}},
        {"typing in the dropped list", [&] { type('a'); }, 1, true, {CBN_SELCHANGE}},
        {"Enter chooses and closes", [] { Key(VK_RETURN); }, 1, false, {CBN_SELENDOK, CBN_CLOSEUP}},
        {"F4 drops", [] { Key(VK_F4); }, 1, true, {CBN_DROPDOWN}},
        {"F4 closes keeping the item", [] { Key(VK_F4); }, 1, false, {CBN_SELENDOK, CBN_CLOSEUP}},
        {"Alt+Up drops too", [&] { alt(VK_UP); }, 1, true, {CBN_DROPDOWN}},
        {"Escape closes", [] { Key(VK_ESCAPE); }, 1, false, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        c.act();
        EXPECT_EQ(Cur(cb), c.selection);
        EXPECT_EQ(Dropped(cb), c.dropped);
        EXPECT_EQ(Notices(cb), c.notices);
        std::string item;
        if (c.selection >= 0)
            item = ItemText(cb, c.selection);
        EXPECT_EQ(WindowText(cb), item) << "the field shows the selection";
    }
    DestroyWindow(cb);
}

// The dialog manager asks a control by WM_GETDLGCODE whether it wants a key before using the key
// itself. The combo box claims Enter while its list is open, and otherwise leaves it to the
// dialog.
TEST_F(ComboBoxTest, ADroppedListWantsEnterAndEscapeFromTheDialog)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    Fill(cb, kItems);
    MSG enter;
    enter.hwnd = cb;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    const LRESULT base = DLGC_WANTARROWS | DLGC_WANTCHARS;
    EXPECT_EQ(SendMessage(cb, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), base);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(Dropped(cb));
    EXPECT_EQ(SendMessage(cb, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), base | DLGC_WANTMESSAGE);
    // Without a message in lParam there is no key to claim, so the answer stays the plain one even
    // with the list open.
    EXPECT_EQ(SendMessage(cb, WM_GETDLGCODE, 0, 0), base);
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(Dropped(cb));
    DestroyWindow(cb);
}

TEST_F(ComboBoxTest, TheWindowKeepsTheFieldHeightAndTheRestIsTheLists)
{
    HWND cb = Make(CBS_DROPDOWNLIST, 7, 150);
    // Sixteen items are more than the height can show, so rows are cut off and the list can
    // scroll.
    Fill(cb, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"});
    RECT w;
    GetWindowRect(cb, &w);
    EXPECT_EQ(w.bottom - w.top, FieldHeight(cb));
    RECT dropped;
    // The dropped rectangle spans field and list together, and it is available while the list is
    // closed.
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)));
    EXPECT_EQ(dropped.top, w.top);
    EXPECT_EQ(dropped.bottom, w.top + 150);
    EXPECT_EQ(SendMessage(cb, CB_SETDROPPEDWIDTH, 220, 0), 220);
    EXPECT_EQ(SendMessage(cb, CB_SETDROPPEDWIDTH, 20, 0), 150) << "never narrower than the combo box";
    SendMessage(cb, CB_SETDROPPEDWIDTH, 220, 0);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = DroppedList(cb);
    ASSERT_NE(list, nullptr);
    RECT lr;
    GetWindowRect(list, &lr);
    // With a field of 21 and rows of 13, for example, (150 - 21 - 2) / 13 gives 9 whole rows, and
    // the list is 9 * 13 + 2 = 119 high.
    const int rows = (150 - FieldHeight(cb) - 2) / RowHeight(cb);
    EXPECT_EQ(lr.bottom - lr.top, rows * RowHeight(cb) + 2) << "whole rows of what the height leaves";
    EXPECT_EQ(lr.right - lr.left, 220);
    // Scrolling the list by the wheel (to the focus) and by CB_SETTOPINDEX.
    SetFocus(cb);
    test::WheelInput(cb, -WHEEL_DELTA, 5, 5);
    test::PumpMessages();
    // One notch towards the user scrolls three rows.
    EXPECT_EQ(SendMessage(cb, CB_GETTOPINDEX, 0, 0), 3);
    EXPECT_EQ(SendMessage(cb, CB_SETTOPINDEX, 15, 0), CB_OKAY);
    // A top index of 15 would leave empty space below the last item, so it is held at the last
    // full page: with 9 rows showing, 16 - 9 = 7.
    EXPECT_EQ(SendMessage(cb, CB_GETTOPINDEX, 0, 0), 16 - rows);
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(cb);

    // Near the bottom of the screen the list opens above the field.
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Leaves 60 pixels down to the edge of the work area, too few for a list under the field.
    MoveWindow(parent, 100, work.bottom - 60, 400, 50, TRUE);
    HWND low = Make(CBS_DROPDOWNLIST, 8, 150);
    Fill(low, {"a", "b", "c"});
    SendMessage(low, CB_SHOWDROPDOWN, TRUE, 0);
    RECT lw;
    GetWindowRect(low, &lw);
    // DroppedList() looks below the field, so this list is sought just above it. The class is not
    // checked here; the parent, if found instead, would fail the comparison of the bottom edge.
    POINT above{lw.left + 5, lw.top - 5};
    HWND lowList = WindowFromPoint(above);
    ASSERT_NE(lowList, nullptr);
    RECT llr;
    GetWindowRect(lowList, &llr);
    EXPECT_EQ(llr.bottom, lw.top);
    DestroyWindow(low);
}

// Follows typed text, the highlight it causes on opening and the choice that replaces it. The text
// being "ch" and not "delta" with letters added depends on the whole text being selected when the
// focus arrives.
TEST_F(ComboBoxTest, ADropDownsTextIsTypedAndAChoiceReplacesIt)
{
    HWND cb = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    Fill(cb, kItems); // delta, Alpha, charlie, bravo, echo
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    SetFocus(cb);
    test::PumpMessages();
    Log().clear();
    test::CharInput('c');
    test::CharInput('h');
    test::PumpMessages();
    EXPECT_EQ(WindowText(cb), "ch");
    EXPECT_EQ(Cur(cb), CB_ERR) << "typed text with the list closed selects nothing";
    std::vector<int> typed = Notices(cb);
    // Counts just CBN_EDITCHANGE, one for each letter, because other notices may stand between
    // them.
    EXPECT_EQ(std::count(typed.begin(), typed.end(), CBN_EDITCHANGE), 2);
    EXPECT_EQ(typed.back(), CBN_EDITCHANGE);

    Log().clear();
    Key(VK_F4);
    EXPECT_TRUE(Dropped(cb));
    // Opening the list with "ch" typed highlights "charlie" without selecting it. Enter makes it
    // the selection, and as that was CB_ERR before, CBN_SELCHANGE follows.
    Key(VK_RETURN); // the item the text begins is highlighted
    EXPECT_EQ(Notices(cb), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(Cur(cb), 2);
    EXPECT_EQ(WindowText(cb), "charlie");

    Log().clear();
    // The combo box is 150 wide, so x = 145 falls on the button at its right end.
    Click(cb, POINT{145, 5}); // the button
    ASSERT_TRUE(Dropped(cb));
    Click(cb, OverRow(cb, 4));
    EXPECT_EQ(WindowText(cb), "echo");
    EXPECT_EQ(Notices(cb), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    DestroyWindow(cb);
}

TEST_F(ComboBoxTest, ADropDownPassesTheEditMessagesToItsEditField)
{
    HWND cb = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    Fill(cb, kItems);
    SetWindowText(cb, "abcdef");
    EXPECT_EQ(SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)), TRUE);
    DWORD from = 0, to = 0;
    // The selection comes back twice: through the two pointers and packed into the answer. The
    // later call passes null for both and uses the answer alone.
    EXPECT_EQ(SendMessage(cb, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to)),
              MAKELONG(1, 3));
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 3u);
    SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)); // -1: to the end
    // "abcdef" has six characters, so an end of -1 becomes 6.
    EXPECT_EQ(SendMessage(cb, CB_GETEDITSEL, 0, 0), MAKELONG(0, 6));

    // The limit binds typing; each change gives CBN_EDITUPDATE then CBN_EDITCHANGE.
    EXPECT_EQ(SendMessage(cb, CB_LIMITTEXT, 3, 0), TRUE);
    SetWindowText(cb, "");
    SetFocus(cb);
    test::PumpMessages();
    Log().clear();
    // Four letters meet a limit of three. The last "o" is refused and gives no notice, which
    // leaves three pairs.
    for (char ch : std::string("echo"))
        test::CharInput(static_cast<UINT>(ch));
    test::PumpMessages();
    EXPECT_EQ(WindowText(cb), "ech");
    EXPECT_EQ(Notices(cb), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE,
                                         CBN_EDITUPDATE, CBN_EDITCHANGE}));

    // With the list dropped, the focus field (the edit) wants Enter and Escape from the dialog.
    HWND edit = GetFocus();
    ASSERT_NE(edit, cb);
    EXPECT_TRUE(IsChild(cb, edit));
    MSG escape;
    escape.hwnd = edit;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape)) & DLGC_WANTMESSAGE, 0);
    Key(VK_F4);
    ASSERT_TRUE(Dropped(cb));
    EXPECT_NE(SendMessage(edit, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape)) & DLGC_WANTMESSAGE, 0);
    Log().clear();
    Key(VK_ESCAPE);
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(WindowText(cb), "ech") << "Escape typed nothing";
    EXPECT_EQ(Notices(cb), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));

    // The focus moving between the combo box and its edit is no focus change of the whole.
    Log().clear();
    // The combo box gives the focus straight back to its edit. The parent hears of a loss when the
    // focus leaves both, as the next step shows.
    SetFocus(cb);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(Notices(cb).empty());
    SetFocus(nullptr);
    EXPECT_EQ(Notices(cb), std::vector<int>{CBN_KILLFOCUS});
    DestroyWindow(cb);
}

// In a dialog: the template's height is the field's and the list's; a dropped list takes
// Escape from the dialog manager, which cancels the dialog only once the list is closed.
std::vector<int> g_dialogCommands;

// Records the whole wParam, so a control's notice, with its code in the high word, is not mistaken
// for a plain IDCANCEL. It does not close the dialog on that command, so the window lives until
// the test destroys it. A plain function can't capture, hence the global list.
INT_PTR CALLBACK RecordingDialog(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND)
        g_dialogCommands.push_back(static_cast<int>(wParam));
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(ComboBoxTest, InADialogADroppedListTakesEscapeBeforeTheDialog)
{
    const char* script = R"(1 DIALOGEX 0, 0, 160, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE
FONT 8, "MS Sans Serif"
BEGIN
    COMBOBOX 11,7,7,100,60,CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP
    LISTBOX 12,7,25,100,50,LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP
    PUSHBUTTON "Cancel",IDCANCEL,110,80,45,14
END
)";
    ResourceScript rs;
    std::string error;
    ASSERT_TRUE(ParseResourceScript(script, nullptr, rs, error)) << error;
    HWND dlg = CreateDialogIndirectParam(nullptr, &rs.dialogs.at(1), nullptr, RecordingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    HWND cb = GetDlgItem(dlg, 11);
    ASSERT_NE(cb, nullptr);
    // The template asks for CBS_SORT, so "Imperial" becomes item 0 and "Metric" item 1.
    Fill(cb, {"Metric", "Imperial"});
    SendMessage(cb, CB_SETCURSEL, 0, 0);

    // The template's x 7, y 7, width 100 and height 60 written as left, top, right and bottom in
    // dialog units. MapDialogRect turns them into pixels by the dialog's font.
    RECT field, dropped, unit{7, 7, 107, 67};
    GetWindowRect(cb, &field);
    MapDialogRect(dlg, &unit);
    SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(field.bottom - field.top, FieldHeight(cb));
    EXPECT_EQ(dropped.bottom - dropped.top, unit.bottom - unit.top) << "the template's height, list and field";
    EXPECT_NE(SendMessage(cb, WM_GETFONT, 0, 0), 0) << "the dialog gave its font";

    // Offers each message to the dialog manager first, as the loop of a modeless dialog does.
    // Without that step Escape would never become IDCANCEL.
    auto pump = [&] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &m))
                DispatchMessage(&m);
    };
    // Used in place of Key(), which would pump the queue without the dialog manager's step above.
    auto key = [&](UINT vk) {
        test::KeyInput(vk, true);
        test::KeyInput(vk, false);
        pump();
    };
    SetFocus(cb);
    g_dialogCommands.clear();
    key(VK_F4);
    ASSERT_TRUE(Dropped(cb));
    key(VK_DOWN);
    // The first Escape closes the list and the dialog hears nothing. The second finds the list
    // closed and reaches the dialog as IDCANCEL.
    key(VK_ESCAPE);
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 1) << "a move with the keys in the open list stays";
    EXPECT_EQ(std::count(g_dialogCommands.begin(), g_dialogCommands.end(), IDCANCEL), 0);
    key(VK_ESCAPE);
    EXPECT_EQ(std::count(g_dialogCommands.begin(), g_dialogCommands.end(), IDCANCEL), 1);
    DestroyWindow(dlg);
}

TEST_F(ComboBoxTest, PictureOfAListBoxADropDownListAndADroppedCombo)
{
    DestroyWindow(parent);
    // Fills the parent with the button face colour so the controls stand on a dialog-like
    // background. Returning 1 says the background is erased. The handler is set before the new
    // parent is created, so it serves that window's first painting too.
    Handlers()[WM_ERASEBKGND] = [](HWND w, WPARAM wParam, LPARAM) {
        RECT r;
        GetClientRect(w, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        return LRESULT{1};
    };
    parent = TopLevel(100, 100, 380, 200);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto make = [&](const char* cls, DWORD style, DWORD ex, int x, int y, int cx, int cy, int id) {
        HWND w = CreateWindowEx(ex, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        return w;
    };
    HWND lb = make("LISTBOX", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, WS_EX_CLIENTEDGE, 10, 10, 110, 90, 1);
    for (const char* s : {"Walls", "Doors", "Windows", "Roofs", "Stairs", "Columns", "Beams", "Slabs", "Ceilings"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // The list box sorts its items, so index 2 is "Columns", after "Beams" and "Ceilings".
    SendMessage(lb, LB_SETCURSEL, 2, 0);
    HWND kind = make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 0, 135, 10, 110, 120, 2);
    Fill(kind, {"Metric", "Imperial"});
    SendMessage(kind, CB_SETCURSEL, 0, 0);
    HWND pick = make("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, 260, 10, 110, 110, 3);
    Fill(pick, {"North", "South", "East", "West", "Up", "Down", "Left", "Right"});
    SendMessage(pick, CB_SETCURSEL, 1, 0);
    SetFocus(lb);
    SendMessage(pick, CB_SHOWDROPDOWN, TRUE, 0);
    // Sorted, row 3 is "North" while "East" at 1 is the selection, so the highlight in the picture
    // can be told to follow the pointer.
    POINT over = OverRow(pick, 3);
    test::MouseInput(pick, WM_MOUSEMOVE, over.x, over.y);
    test::PumpMessages();
    HWND list = DroppedList(pick);
    ASSERT_NE(list, nullptr);

    // The dropped list is a window of its own: put its pixels over the parent's.
    vt::testing::TempDir dir;
    const std::string base = dir.path() + "/parent.png", drop = dir.path() + "/list.png";
    ASSERT_TRUE(SaveWindowPng(parent, base));
    ASSERT_TRUE(SaveWindowPng(list, drop));
    RECT pr, lr;
    GetWindowRect(parent, &pr);
    GetWindowRect(list, &lr);
    HBITMAP under = LoadPngBitmap(base), top = LoadPngBitmap(drop);
    ASSERT_TRUE(under && top);
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    SelectObject(a, under);
    SelectObject(b, top);
    // Both pictures start at their window's own corner, so the difference between the two window
    // rectangles is where the list belongs in the parent's picture.
    BitBlt(a, lr.left - pr.left, lr.top - pr.top, lr.right - lr.left, lr.bottom - lr.top, b, 0, 0, SRCCOPY);
    // Looks 2 pixels into row 3: past the 1 pixel border and three rows. With rows of 13 that is 1
    // + 39 + 2 = 42 below the list's top.
    EXPECT_EQ(GetPixel(a, lr.left - pr.left + 40, lr.top - pr.top + 1 + 3 * RowHeight(pick) + 2),
              GetSysColor(COLOR_HIGHLIGHT))
        << "the item under the pointer is highlighted";
    // The contexts go first, because a bitmap still selected into one can't be deleted.
    DeleteDC(a);
    DeleteDC(b);
    const std::string png = dir.path() + "/lists-and-combos.png";
    EXPECT_TRUE(SaveBitmapPng(under, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // When the variable names a directory, the picture is copied there to be looked at after the
    // run. An earlier copy is overwritten, so repeated runs don't fail.
    if (const char* keep = std::getenv("VT_KEEP_PNG")) {
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "lists-and-combos.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    DeleteObject(under);
    DeleteObject(top);
    SendMessage(pick, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(parent);
    Handlers().clear();
}

} // namespace
