// ctl_button_test.cpp: the BUTTON class driven through messages and the headless input: clicks
// and their notices, owner drawing, auto radio groups, check boxes, dialog codes, the default
// look, group boxes; and a PNG of the standard controls together.
#include "WindowFixture.h"

#include "platform/win32/controls.h"
#include "platform/win32/sysparams.h"
#include "testing/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Each test gets a fresh top-level parent, and the buttons under test are its children, so their
// WM_COMMAND, WM_DRAWITEM and WM_CTLCOLOR messages reach a window whose log and handlers the test
// can see. The usual round is: make a button, clear the log, act, pump, then compare the notices,
// states and pixels. Clearing comes after the making and setting up, so that only the action's own
// messages count.
class ButtonTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = TopLevel(100, 100, 320, 240);
    }
    void TearDown() override
    {
        // Destroying the parent destroys its child windows too, so a test may leave its buttons to
        // this. It goes before the base's teardown, the reverse of the order in SetUp.
        DestroyWindow(parent);
        WindowTest::TearDown();
    }
    HWND Button(int id, DWORD style, int x, int y, int cx = 80, int cy = 24, const char* text = "Button")
    {
        // For a child window the menu parameter carries the control id; intptr_t widens the int to
        // the size of a handle first.
        return CreateWindowEx(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // The notices the parent got, as (control id, code), checking that each names its control.
    std::vector<std::pair<int, int>> Notices() const
    {
        // WM_COMMAND packs the control id in the low word of wParam and the notice code in the
        // high word, with the control's handle in lParam. The id is read back from that handle, so
        // call this before the button is destroyed.
        std::vector<std::pair<int, int>> out;
        for (const Logged& l : Messages(WM_COMMAND)) {
            EXPECT_EQ(l.hwnd, parent);
            HWND from = reinterpret_cast<HWND>(l.lParam);
            EXPECT_EQ(GetDlgCtrlID(from), LOWORD(l.wParam));
            out.emplace_back(LOWORD(l.wParam), HIWORD(l.wParam));
        }
        return out;
    }
    // A press and a release at client points of `hwnd`, far enough in time from the last one
    // not to make a double click.
    static void Click(HWND hwnd, int x = 5, int y = 5, int upX = -1, int upY = -1)
    {
        test::AdvanceClock(1000);
        test::MouseInput(hwnd, WM_LBUTTONDOWN, x, y);
        test::PumpMessages();
        // Each release coordinate falls back to the press point when negative: Click(b, 10, 10,
        // 200, 10) lets go at (200, 10), Click(b, 10, 10) where it pressed. A release left of or
        // above the client area therefore needs MouseInput itself.
        test::MouseInput(hwnd, WM_LBUTTONUP, upX < 0 ? x : upX, upY < 0 ? y : upY);
        test::PumpMessages();
    }
    HWND parent = nullptr;
};

// The notices expected from `id` for a number of clicks. Zero times gives an empty list, which is
// how the cases that must not click are written.
std::vector<std::pair<int, int>> Clicked(int id, int times = 1)
{
    return std::vector<std::pair<int, int>>(static_cast<size_t>(times), {id, BN_CLICKED});
}

// Every case ends with the same three checks: the exact notices, no pushed state left over and no
// capture left over. The last two matter for the cases without a click, where the button has to
// undo its press without telling the parent.
TEST_F(ButtonTest, ClickedByMouseSpaceAndBmClickButNotOutsideOrDisabled)
{
    struct Case {
        const char* name;
        bool disabled;
        std::function<void(HWND)> act;
        int clicks;
    } cases[] = {
        {"press and release inside", false, [](HWND b) { Click(b, 10, 10); }, 1},
        {"release outside", false, [](HWND b) { Click(b, 10, 10, 200, 10); }, 0},
        {"out and back in before the release", false,
         [](HWND b) {
             // At x = 200 the pointer is well outside the 80 wide button, yet the button must go
             // on following it. What counts is that the release lands inside, not that the pointer
             // stayed there.
             test::MouseInput(b, WM_LBUTTONDOWN, 10, 10);
             test::MouseInput(b, WM_MOUSEMOVE, 200, 10);
             test::MouseInput(b, WM_MOUSEMOVE, 12, 12);
             test::MouseInput(b, WM_LBUTTONUP, 12, 12);
             test::PumpMessages();
         },
         1},
        {"pressed elsewhere, released inside", false,
         [](HWND b) {
             // The button sits at x = 20 in the parent, so -20 is the parent's x = 0 and the press
             // goes to the parent. A release over the button without a press of its own is no
             // click.
             test::MouseInput(b, WM_LBUTTONDOWN, -20, 10);
             test::MouseInput(b, WM_LBUTTONUP, 10, 10);
             test::PumpMessages();
         },
         0},
        {"Space with the focus", false,
         [](HWND b) {
             SetFocus(b);
             // The click belongs to letting the key go: two key-down messages and one key-up must
             // give one notice, not two.
             test::KeyInput(VK_SPACE, true);
             test::KeyInput(VK_SPACE, true); // auto-repeat
             test::KeyInput(VK_SPACE, false);
             test::PumpMessages();
         },
         1},
        {"Space let go after the focus left", false,
         [](HWND b) {
             SetFocus(b);
             test::KeyInput(VK_SPACE, true);
             // The key press has to be handled while the button still has the focus. Otherwise the
             // button would never be pushed and the case would not show that losing the focus
             // cancels the push.
             test::PumpMessages();
             SetFocus(nullptr);
             test::KeyInput(VK_SPACE, false);
             test::PumpMessages();
         },
         0},
        {"BM_CLICK", false, [](HWND b) { SendMessage(b, BM_CLICK, 0, 0); }, 1},
        {"disabled, mouse", true, [](HWND b) { Click(b, 10, 10); }, 0},
        {"disabled, BM_CLICK", true, [](HWND b) { SendMessage(b, BM_CLICK, 0, 0); }, 0},
        {"disabled, Space sent to it", true,
         [](HWND b) {
             // Sent straight to the window, past the routing of keyboard input by focus, so it is
             // the button's own procedure that has to ignore the key while disabled.
             SendMessage(b, WM_KEYDOWN, VK_SPACE, 0);
             SendMessage(b, WM_KEYUP, VK_SPACE, 0);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Button(7, BS_PUSHBUTTON, 20, 20);
        if (c.disabled)
            EnableWindow(b, FALSE);
        Log().clear();
        c.act(b);
        EXPECT_EQ(Notices(), Clicked(7, c.clicks));
        EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "left pushed";
        // A capture left behind would also draw the next case's mouse input to the wrong window.
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, LooksPushedWhileTheMouseIsDownInsideIt)
{
    HWND b = Button(7, BS_PUSHBUTTON, 20, 20);
    test::PumpMessages();
    // The corner pixel belongs to the button's edge, so it tells raised from pushed. It is read
    // after the pump, once the button has painted itself.
    const COLORREF raised = GetWindowPixel(b, 0, 0);
    test::MouseInput(b, WM_LBUTTONDOWN, 10, 10);
    test::PumpMessages();
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(GetFocus(), b);
    // Compared whole, not masked: a push button reports the push and the focus and no check bits.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
    EXPECT_EQ(GetWindowPixel(b, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_NE(GetWindowPixel(b, 0, 0), raised);
    // x = 100 is past the button's width of 80. The pushed state and look go, the focus stays, and
    // the release out there must then send nothing.
    test::MouseInput(b, WM_MOUSEMOVE, 100, 10);
    test::PumpMessages();
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_FOCUS);
    EXPECT_EQ(GetWindowPixel(b, 0, 0), raised);
    test::MouseInput(b, WM_LBUTTONUP, 100, 10);
    test::PumpMessages();
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ButtonTest, OwnerDrawnButtonGetsDrawItemWithItsFields)
{
    std::vector<DRAWITEMSTRUCT> draws;
    Handlers()[WM_DRAWITEM] = [&](HWND, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        EXPECT_EQ(wParam, dis->CtlID);
        // The struct is copied because lParam points to it only for the length of the message. The
        // copied hDC is compared later but must not be drawn with after the handler returns.
        draws.push_back(*dis);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dis->hDC, &dis->rcItem, red);
        DeleteObject(red);
        return TRUE;
    };
    HWND b = Button(42, BS_OWNERDRAW, 20, 20, 80, 24);
    test::PumpMessages();
    ASSERT_EQ(draws.size(), 1u);
    // This reference points into `draws`, which the steps below clear, so use it only before them.
    const DRAWITEMSTRUCT& first = draws[0];
    EXPECT_EQ(first.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(first.CtlID, 42u);
    EXPECT_EQ(first.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(first.itemState, 0u);
    EXPECT_EQ(first.hwndItem, b);
    EXPECT_NE(first.hDC, nullptr);
    RECT whole{0, 0, 80, 24};
    EXPECT_TRUE(EqualRect(&first.rcItem, &whole));
    EXPECT_EQ(GetWindowPixel(b, 40, 12), RGB(255, 0, 0)) << "the DC draws into the button";

    // The steps share one button and each starts from the state the one before left, so their
    // order matters. The press leaves focus and selected, the pointer leaving drops selected,
    // coming back restores it, and the release drops it again and clicks.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::pair<UINT, UINT>> draws; // (action, state) in order
        std::vector<std::pair<int, int>> notices;
    } steps[] = {
        {"press: focus, then the pushed state",
         [&] { test::MouseInput(b, WM_LBUTTONDOWN, 10, 10); },
         {{ODA_FOCUS, ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS | ODS_SELECTED}},
         {}},
        {"pointer leaves while held", [&] { test::MouseInput(b, WM_MOUSEMOVE, 150, 10); }, {{ODA_SELECT, ODS_FOCUS}}, {}},
        {"pointer back", [&] { test::MouseInput(b, WM_MOUSEMOVE, 10, 10); }, {{ODA_SELECT, ODS_FOCUS | ODS_SELECTED}}, {}},
        {"release", [&] { test::MouseInput(b, WM_LBUTTONUP, 10, 10); }, {{ODA_SELECT, ODS_FOCUS}}, Clicked(42)},
        {"focus goes", [&] { SetFocus(nullptr); }, {{ODA_FOCUS, 0}}, {}},
        {"disabled and repainted",
         [&] {
             EnableWindow(b, FALSE);
             InvalidateRect(b, nullptr, TRUE);
         },
         {{ODA_DRAWENTIRE, ODS_DISABLED}},
         {}},
        {"the parent's default button",
         [&] {
             EnableWindow(b, TRUE);
             // WM_USER is the message number of DM_GETDEFID, with which a dialog is asked for its
             // default button; the low word of the reply names control 42. The handler stays in
             // place from here on, so a step added after this one would see ODS_DEFAULT too.
             Handlers()[WM_USER] = [](HWND, WPARAM, LPARAM) -> LRESULT { return MAKELONG(42, 0x534B); };
             InvalidateRect(b, nullptr, TRUE);
         },
         {{ODA_DRAWENTIRE, ODS_DEFAULT}},
         {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        draws.clear();
        Log().clear();
        s.act();
        test::PumpMessages();
        std::vector<std::pair<UINT, UINT>> got;
        for (const DRAWITEMSTRUCT& d : draws) {
            got.emplace_back(d.itemAction, d.itemState);
            EXPECT_EQ(d.hwndItem, b);
            EXPECT_EQ(d.CtlID, 42u);
        }
        // The order is part of the check: on a press the focus is drawn first, without the
        // selected state, then the selection with both.
        EXPECT_EQ(got, s.draws);
        EXPECT_EQ(Notices(), s.notices);
    }
}

TEST_F(ButtonTest, AutoRadioButtonsCheckThemselvesAndClearTheirGroupOnly)
{
    // In the parent's order: group 1 (ids out of order, a check box inside it), group 2, and a
    // group headed by a push button.
    struct Control {
        int id;
        DWORD style;
        bool checked; // at the start
    } controls[] = {
        {30, BS_AUTORADIOBUTTON | WS_GROUP, true},
        {5, BS_AUTOCHECKBOX, true},
        {10, BS_AUTORADIOBUTTON, false},
        {20, BS_RADIOBUTTON, false},
        {40, BS_AUTORADIOBUTTON | WS_GROUP, true},
        {41, BS_AUTORADIOBUTTON, false},
        {50, BS_PUSHBUTTON | WS_GROUP, false},
        {60, BS_AUTORADIOBUTTON, true},
    };
    // `checked` follows the order of creation, not of ids. Clicking 10 clears 30, the other auto
    // radio button of its group; check box 5 keeps its check though it stands between them, and 40
    // and 60 lie beyond the next WS_GROUP controls, which leaves {5, 10, 40, 60}.
    struct Case {
        const char* name;
        int click;
        std::vector<int> checked; // afterwards
    } cases[] = {
        {"the middle of group 1", 10, {5, 10, 40, 60}},
        {"the first of group 1 (its WS_GROUP control)", 30, {30, 5, 40, 60}},
        {"group 2's second", 41, {30, 5, 41, 60}},
        {"alone after a push button with WS_GROUP", 60, {30, 5, 40, 60}},
        {"a plain radio button checks nothing itself", 20, {30, 5, 40, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HWND> made;
        int y = 2;
        for (const Control& k : controls) {
            // The controls are 20 high and 24 apart, so none overlaps another and a click reaches
            // the one meant. The order of creation is also the order in which groups are told
            // apart.
            made.push_back(Button(k.id, k.style, 10, y, 120, 20));
            SendMessage(made.back(), BM_SETCHECK, k.checked ? BST_CHECKED : BST_UNCHECKED, 0);
            y += 24;
        }
        Log().clear();
        Click(GetDlgItem(parent, c.click));
        // Exactly one notice: the radio buttons cleared along the way must not tell the parent
        // anything.
        EXPECT_EQ(Notices(), Clicked(c.click));
        std::vector<int> checked;
        for (HWND w : made)
            if (SendMessage(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
                checked.push_back(GetDlgCtrlID(w));
        EXPECT_EQ(checked, c.checked);
        // The ids are used again in the next case, where GetDlgItem has to find the new controls
        // with their starting checks.
        for (HWND w : made)
            DestroyWindow(w);
    }
}

TEST_F(ButtonTest, CheckBoxesCycleByTheirType)
{
    struct Case {
        const char* name;
        DWORD type;
        // The check state read after each click: 0 unchecked, 1 checked, 2 indeterminate.
        std::vector<LRESULT> afterEachClick;
    } cases[] = {
        {"auto check box", BS_AUTOCHECKBOX, {1, 0, 1}},
        {"auto 3-state", BS_AUTO3STATE, {1, 2, 0, 1}},
        {"plain check box: the parent decides", BS_CHECKBOX, {0, 0}},
        {"plain 3-state", BS_3STATE, {0}},
        {"push-like auto check box", BS_AUTOCHECKBOX | BS_PUSHLIKE, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Button(3, c.type, 10, 10, 120, 20);
        Log().clear();
        std::vector<LRESULT> got;
        for (size_t i = 0; i < c.afterEachClick.size(); ++i) {
            // Mouse clicks and BM_CLICK take turns, so both ways must go through the same cycle.
            // For the auto 3-state box the mouse gives 1, BM_CLICK 2, the mouse 0 and BM_CLICK 1.
            if (i % 2)
                SendMessage(b, BM_CLICK, 0, 0);
            else
                Click(b);
            got.push_back(SendMessage(b, BM_GETCHECK, 0, 0));
        }
        EXPECT_EQ(got, c.afterEachClick);
        // The plain types notify on each click as well, although their check stays as it was; the
        // parent is expected to set it.
        EXPECT_EQ(Notices(), Clicked(3, static_cast<int>(c.afterEachClick.size())));
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, SetCheckKeepsTheStatesTheTypeHas)
{
    struct Case {
        const char* name;
        DWORD type;
        WPARAM set;
        LRESULT check;
        LRESULT state; // BM_GETSTATE
    } cases[] = {
        {"3-state takes indeterminate", BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {"2-state makes it checked", BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED, BST_CHECKED},
        {"radio", BS_AUTORADIOBUTTON, BST_CHECKED, BST_CHECKED, BST_CHECKED},
        {"push buttons have no check", BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED, 0},
        {"group boxes neither", BS_GROUPBOX, BST_CHECKED, BST_UNCHECKED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Button(3, c.type, 10, 10);
        SendMessage(b, BM_SETCHECK, c.set, 0);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.check);
        // The button never had the focus here, so the state holds the check alone.
        EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), c.state);
        // BM_SETSTATE adds the pushed bit and must leave the check as it is, also for the types
        // that have no check.
        SendMessage(b, BM_SETSTATE, TRUE, 0);
        EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), c.state | BST_PUSHED);
        DestroyWindow(b);
    }
}

// A dialog uses these codes to find push buttons that can take or lose the default look and to
// recognise radio buttons, so a wrong code would upset its keyboard handling rather than the
// button itself.
TEST_F(ButtonTest, DialogCodesFollowTheType)
{
    struct Case {
        const char* name;
        DWORD type;
        LRESULT code;
    } cases[] = {
        {"push", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {"default push", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {"owner-drawn", BS_OWNERDRAW, DLGC_BUTTON},
        {"check box", BS_AUTOCHECKBOX, DLGC_BUTTON},
        {"3-state", BS_3STATE, DLGC_BUTTON},
        {"radio", BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {"auto radio", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {"group box", BS_GROUPBOX, DLGC_STATIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WS_TABSTOP is added to every type to show that it does not change the code.
        HWND b = Button(3, c.type | WS_TABSTOP, 10, 10);
        EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code);
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, SetStyleSwitchesTheDefaultLookAndKeepsTheOtherBits)
{
    // WS_TABSTOP and WS_GROUP are there to be kept: BM_SETSTYLE may replace the button type only.
    HWND b = Button(1, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 10, 10);
    test::PumpMessages();
    const COLORREF black = RGB(0, 0, 0);
    EXPECT_NE(GetWindowPixel(b, 0, 0), black);
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    test::PumpMessages();
    EXPECT_EQ(GetWindowPixel(b, 0, 0), black);
    // Row 23 is the last of the 24 high button, so the black border is checked at the bottom as
    // well as in the top-left corner.
    EXPECT_EQ(GetWindowPixel(b, 40, 23), black);
    // The whole style is compared, so a lost bit fails as much as one left over.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(b, GWL_STYLE)),
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    SendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    test::PumpMessages();
    EXPECT_NE(GetWindowPixel(b, 0, 0), black);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

TEST_F(ButtonTest, DoubleClicksAndFocusNotices)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<int> codes; // for two quick clicks
    } cases[] = {
        {"push: two clicks", BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
        {"radio: a click and a double click", BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
        {"owner-drawn: a click and a double click", BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}},
        {"notify push: focus, click, double click, click", BS_PUSHBUTTON | BS_NOTIFY,
         {BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED, BN_CLICKED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Button(9, c.style, 10, 10);
        Log().clear();
        // The clock moves once before the pair and not between the clicks, so the second press is
        // near enough in time to make a double click, while the pair stays apart from the previous
        // case's.
        test::AdvanceClock(1000);
        for (int i = 0; i < 2; ++i) {
            test::MouseInput(b, WM_LBUTTONDOWN, 10, 10);
            test::MouseInput(b, WM_LBUTTONUP, 10, 10);
            test::PumpMessages();
        }
        std::vector<int> codes;
        for (const auto& n : Notices())
            codes.push_back(n.second);
        EXPECT_EQ(codes, c.codes);
        Log().clear();
        SetFocus(nullptr);
        // Losing the focus is told only by a button with BS_NOTIFY; the log was cleared just
        // before, so the earlier notices do not count.
        EXPECT_EQ(Notices().size(), (c.style & BS_NOTIFY) ? 1u : 0u);
        if (c.style & BS_NOTIFY) {
            EXPECT_EQ(Notices()[0].second, BN_KILLFOCUS);
        }
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, ColoursAreAskedPerTypeAndTheBrushFillsTheBackground)
{
    // The test owns the brush and hands the same one out at each WM_CTLCOLORSTATIC, so it may be
    // deleted only after the last button has painted.
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    Handlers()[WM_CTLCOLORSTATIC] = [&](HWND, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(green); };
    struct Case {
        const char* name;
        DWORD type;
        UINT asked;
        bool greenCorner; // the brush shows at the bottom-right corner
    } cases[] = {
        {"push", BS_PUSHBUTTON, WM_CTLCOLORBTN, false},
        {"owner-drawn", BS_OWNERDRAW, WM_CTLCOLORBTN, false},
        {"check box", BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC, true},
        {"radio", BS_AUTORADIOBUTTON, WM_CTLCOLORSTATIC, true},
        {"group box", BS_GROUPBOX, WM_CTLCOLORSTATIC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Button(4, c.type, 10, 10, 120, 30, "Colour");
        Log().clear();
        test::PumpMessages();
        const auto asked = Messages(c.asked);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(reinterpret_cast<HWND>(asked[0].lParam), b);
        // Each type must ask with its own message and not with the other one as well.
        EXPECT_EQ(Messages(c.asked == WM_CTLCOLORBTN ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN).size(), 0u);
        // (118, 28) is just inside the bottom-right corner of the 120 by 30 button, clear of the
        // text. The group box asks for the static colours too, yet must not show the brush there.
        EXPECT_EQ(GetWindowPixel(b, 118, 28) == RGB(0, 160, 0), c.greenCorner);
        DestroyWindow(b);
    }
    DeleteObject(green);
}

TEST_F(ButtonTest, GroupBoxLetsTheMouseThroughAndLeavesItsInsideAlone)
{
    // The group box is made first, so it lies above the radio button inside it.
    HWND group = Button(100, BS_GROUPBOX, 10, 10, 200, 100, "Units");
    HWND radio = Button(101, BS_AUTORADIOBUTTON | WS_GROUP, 20, 30, 100, 20, "Metric");
    test::PumpMessages();
    // A precondition for what follows: by position alone the group box is the topmost child at
    // (30, 40), a point that also lies in the radio button. A click that reaches the radio button
    // must therefore have passed through the box.
    ASSERT_EQ(ChildWindowFromPoint(parent, POINT{30, 40}), group);
    POINT screen{30, 40};
    ClientToScreen(parent, &screen);
    // WM_NCHITTEST takes screen coordinates, hence the conversion. HTTRANSPARENT makes the system
    // look for another window beneath the point.
    EXPECT_EQ(SendMessage(group, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTTRANSPARENT);

    Log().clear();
    Click(radio, 5, 5);
    EXPECT_EQ(Notices(), Clicked(101));
    EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), BST_CHECKED);
    Log().clear();
    // In the parent this is (160, 70), inside the box but right of the radio button, which ends at
    // x = 120.
    Click(group, 150, 60); // nothing beneath but the parent
    EXPECT_TRUE(Notices().empty());
    ASSERT_FALSE(Messages(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(Messages(WM_LBUTTONDOWN)[0].hwnd, parent);

    // A mark inside the box survives the box's repainting; the frame is drawn.
    HDC dc = GetDC(parent);
    // An unusual colour, so that finding it again means the pixel was left alone and not painted
    // over with something alike.
    SetPixelV(dc, 160, 80, RGB(1, 2, 3));
    ReleaseDC(parent, dc);
    InvalidateRect(group, nullptr, TRUE);
    test::PumpMessages();
    EXPECT_EQ(GetWindowPixel(parent, 160, 80), RGB(1, 2, 3));
    // x = 0 is on the left frame line and x = 5 inside it; they differ only if the frame was
    // drawn.
    EXPECT_NE(GetWindowPixel(group, 0, 60), GetWindowPixel(group, 5, 60));
}

TEST_F(ButtonTest, TextFontAndImages)
{
    HWND b = Button(1, BS_PUSHBUTTON | BS_BITMAP, 10, 10);
    SetWindowText(b, "Renamed");
    char text[32] = {};
    GetWindowText(b, text, sizeof text);
    EXPECT_STREQ(text, "Renamed");
    EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), 0);
    HGDIOBJ font = GetStockObject(ANSI_VAR_FONT);
    SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));

    HDC screen = GetDC(nullptr);
    // Made to match the screen's DC and not a new memory DC, whose initial bitmap is monochrome
    // and would give a monochrome bitmap.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    PatBlt(mem, 0, 0, 8, 8, BLACKNESS);
    // A bitmap can be selected into only one DC at a time, so it is taken out here before the
    // button has to draw it.
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    test::PumpMessages();
    // Centred in 80 by 24, the 8 by 8 bitmap covers x 36 to 43 and y 8 to 15, so (40, 12) lies in
    // it.
    EXPECT_EQ(GetWindowPixel(b, 40, 12), RGB(0, 0, 0)) << "the bitmap in the middle";
    // The button goes before the bitmap it still refers to; the bitmap is the test's to delete.
    DestroyWindow(b);
    DeleteObject(bmp);
}

// The standard controls side by side in one PNG, for a person to look at (kept in the folder
// that VT_KEEP_PNG names).
TEST_F(ButtonTest, PreviewOfTheStandardControls)
{
    // A class brush may be given as a system colour's index plus one; the one added keeps index 0
    // apart from no brush at all.
    RegisterLogClass("VtPreviewFace", CS_DBLCLKS, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
    HWND top = CreateWindowEx(0, "VtPreviewFace", "preview", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 0, 0, 330, 200,
                              nullptr, nullptr, nullptr, nullptr);
    RECT client;
    GetClientRect(top, &client);
    auto make = [&](const char* cls, const char* text, DWORD style, int id, int x, int y, int cx, int cy) {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, top,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    make("BUTTON", "Units", BS_GROUPBOX, 1, 8, 6, 150, 84);
    HWND metric = make("BUTTON", "Metric", BS_AUTORADIOBUTTON | WS_GROUP, 2, 18, 24, 120, 18);
    make("BUTTON", "Imperial", BS_AUTORADIOBUTTON, 3, 18, 44, 120, 18);
    make("BUTTON", "Disabled", BS_AUTORADIOBUTTON | WS_DISABLED, 4, 18, 64, 120, 18);
    HWND readOnly = make("BUTTON", "Read-only", BS_AUTOCHECKBOX | WS_GROUP, 5, 170, 14, 140, 18);
    HWND mixed = make("BUTTON", "Mixed (3-state)", BS_AUTO3STATE, 6, 170, 34, 140, 18);
    make("BUTTON", "Unchecked", BS_AUTOCHECKBOX, 7, 170, 54, 140, 18);
    HWND progress = make(PROGRESS_CLASS, "", 0, 8, 8, 100, 150, 16);
    HWND smooth = make(PROGRESS_CLASS, "", PBS_SMOOTH, 9, 170, 100, 140, 16);
    HWND bar = make("SCROLLBAR", "", SBS_HORZ, 10, 8, 124, 302, 17);
    HWND ok = make("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 1, 150, 152, 75, 23);
    make("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 2, 232, 152, 75, 23);
    make("BUTTON", "Apply", BS_PUSHBUTTON | WS_DISABLED, 12, 8, 152, 75, 23);
    // The rectangle is the whole client area: with the bottom-right style the size box takes its
    // usual size in that corner of it, so no position has to be worked out here.
    make("SCROLLBAR", "", SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN | SBS_SIZEGRIP, 59936, 0, 0, client.right,
         client.bottom);
    SendMessage(metric, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(readOnly, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(mixed, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessage(progress, PBM_SETPOS, 60, 0);
    SendMessage(smooth, PBM_SETPOS, 35, 0);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMax = 99;
    si.nPage = 20;
    si.nPos = 30;
    SendMessage(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    SetFocus(ok);
    test::PumpMessages();

    vt::testing::TempDir dir;
    const std::string png = dir.file("ctl_button_preview.png");
    ASSERT_TRUE(SaveWindowPng(top, png));
    // Only shows that a picture of some substance was written; how the controls look is left to
    // the person.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // The copy is made only if the variable names a folder that exists already; otherwise the test
    // passes without keeping anything. An earlier preview there is replaced.
    if (const char* keep = std::getenv("VT_KEEP_PNG"); keep && std::filesystem::is_directory(keep))
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "ctl_button_preview.png",
                                   std::filesystem::copy_options::overwrite_existing);
    DestroyWindow(top);
}

} // namespace
