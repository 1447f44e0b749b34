// input_test.cpp: mouse routing (capture, coordinates, double clicks, wheel), focus
// messages, key state and the caret.
#include "WindowFixture.h"

#include "platform/win32/sysparams.h"

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Feeds synthetic mouse, key, character and wheel input to windows and checks which window gets
// which message, with what coordinates and key state. The usual path is to make the windows, give
// input through the test calls, run PumpMessages, then read the logged messages back with
// Messages(). An entry in Handlers() replaces the answer to one message for the windows of a test.
// The log is shared by those windows and also records what set-up causes, so it is cleared just
// before a step whose messages are counted.
class InputTest : public WindowTest {};

TEST_F(InputTest, MouseGoesToTheWindowUnderThePointOrToTheCaptureInItsCoordinates)
{
    HWND top = TopLevel(100, 100, 300, 200);
    HWND left = Child(top, 1, 10, 10, 100, 100);
    // The border moves the client origin from (150, 10) to (151, 11) in the parent. The point
    // (145, 5) of `left` is (155, 15) in the parent, hence (4, 4) here; (5, 6) of `left` is (15,
    // 16), hence (-136, 5).
    HWND right = Child(top, 2, 150, 10, 100, 100, WS_CHILD | WS_VISIBLE | WS_BORDER);
    struct Case {
        const char* name;
        HWND capture;
        int x, y; // client point of `left`
        HWND target;
        int tx, ty;
    } cases[] = {
        {"inside, no capture", nullptr, 5, 6, left, 5, 6},
        {"over the other child", nullptr, 145, 5, right, 4, 4}, // its border takes a pixel
        {"over the parent", nullptr, 120, 150, top, 130, 160},
        {"captured by the other child", right, 5, 6, right, -136, 5},
        {"captured, outside every window", left, -200, -200, left, -200, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.capture)
            SetCapture(c.capture);
        // Cleared after SetCapture, so that only what the move causes is counted.
        Log().clear();
        test::MouseInput(left, WM_MOUSEMOVE, c.x, c.y);
        test::PumpMessages();
        auto moves = Messages(WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].hwnd, c.target);
        // The macro keeps the sign: read as an unsigned word, -136 would come out as 65400.
        EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), c.tx);
        EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), c.ty);
        // The next case may expect no capture, so none may be left over from this one.
        ReleaseCapture();
    }
    SetCapture(left);
    Log().clear();
    // The capture passes straight from one window to the other: the loser is told, and the new
    // owner gets no such message.
    SetCapture(right);
    ASSERT_EQ(Messages(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(Messages(WM_CAPTURECHANGED)[0].hwnd, left);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(top);
}

TEST_F(InputTest, ButtonsCarryKeyStateAndASecondQuickPressIsADoubleClick)
{
    HWND top = TopLevel(0, 0, 100, 100);
    test::KeyInput(VK_SHIFT, true);
    test::MouseInput(top, WM_LBUTTONDOWN, 10, 10);
    test::MouseInput(top, WM_LBUTTONUP, 10, 10);
    test::MouseInput(top, WM_LBUTTONDOWN, 11, 11); // within the double-click box and time
    test::MouseInput(top, WM_LBUTTONUP, 11, 11);
    // The gap is counted from the earlier presses, so the point may stay the same and still give
    // no second double click.
    test::AdvanceClock(600);
    test::MouseInput(top, WM_LBUTTONDOWN, 11, 11); // too late: a plain press
    test::MouseInput(top, WM_LBUTTONUP, 11, 11);
    test::KeyInput(VK_SHIFT, false);
    test::PumpMessages();
    ASSERT_EQ(Messages(WM_LBUTTONDOWN).size(), 2u);
    // The double click takes the place of the second press, so three presses give two
    // WM_LBUTTONDOWN and one of these.
    ASSERT_EQ(Messages(WM_LBUTTONDBLCLK).size(), 1u);
    // Shift is already up again when the messages are pumped: the flags must tell the keys held at
    // the moment of the input.
    EXPECT_EQ(Messages(WM_LBUTTONDOWN)[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
    // MK_LBUTTON is absent because the button is already up when its release is reported.
    EXPECT_EQ(Messages(WM_LBUTTONUP)[0].wParam, static_cast<WPARAM>(MK_SHIFT));
    // Only the high bit means "down"; the low bit is the toggle state and is masked out.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    test::KeyInput(VK_CONTROL, true);
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    test::KeyInput(VK_CONTROL, false);
    DestroyWindow(top);
}

TEST_F(InputTest, TransparentWindowsLetThePointerThroughAndFramesGetNonClientMessages)
{
    HWND top = TopLevel(100, 100, 300, 200);
    HWND cover = Child(top, 1, 0, 0, 200, 100); // made first: above the one beneath it
    // Lies wholly inside `cover`: its point (5, 5) is (15, 15) in the parent, while the same point
    // of `cover` is (5, 5) there and misses this window.
    HWND beneath = Child(top, 2, 10, 10, 50, 50);
    HWND grip = Child(top, 3, 250, 150, 20, 20);
    // HTTRANSPARENT sends the search on to the windows below; windows not named here keep the
    // default answer.
    Handlers()[WM_NCHITTEST] = [&](HWND w, WPARAM wp, LPARAM lp) -> LRESULT {
        if (w == cover)
            return HTTRANSPARENT;
        if (w == grip)
            return HTBOTTOMRIGHT;
        return DefWindowProc(w, WM_NCHITTEST, wp, lp);
    };
    struct Case {
        const char* name;
        HWND at;         // the point is (5, 5) in this window
        HWND target;
        UINT message;    // what the target gets for a press there
    } cases[] = {
        {"through the cover to the child beneath", beneath, beneath, WM_LBUTTONDOWN},
        {"through the cover to the parent", cover, top, WM_LBUTTONDOWN},
        {"a bottom-right hit", grip, grip, WM_NCLBUTTONDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps a press from pairing with the one of the case before: a double click would be
        // logged under another message and missed by the filter below.
        test::AdvanceClock(1000);
        Log().clear();
        test::MouseInput(c.at, WM_LBUTTONDOWN, 5, 5);
        test::PumpMessages();
        std::vector<Logged> presses;
        for (const Logged& l : Log())
            if (l.message == WM_LBUTTONDOWN || l.message == WM_NCLBUTTONDOWN)
                presses.push_back(l);
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].hwnd, c.target);
        EXPECT_EQ(presses[0].message, c.message);
        if (c.message == WM_NCLBUTTONDOWN) {
            // A non-client press carries the hit code in wParam and screen coordinates in lParam,
            // where a client press has key flags and client coordinates.
            POINT screen{5, 5};
            ClientToScreen(grip, &screen);
            EXPECT_EQ(presses[0].wParam, static_cast<WPARAM>(HTBOTTOMRIGHT));
            EXPECT_EQ(GET_X_LPARAM(presses[0].lParam), screen.x);
            EXPECT_EQ(GET_Y_LPARAM(presses[0].lParam), screen.y);
        }
        test::MouseInput(c.at, WM_LBUTTONUP, 5, 5);
        test::PumpMessages();
    }
    DestroyWindow(top);
}

TEST_F(InputTest, FocusChangesSendThePairWithTheOtherWindow)
{
    HWND top = TopLevel(0, 0, 100, 100);
    HWND a = Child(top, 1, 0, 0, 10, 10);
    HWND b = Child(top, 2, 20, 0, 10, 10);
    SetFocus(a);
    Log().clear();
    // SetFocus returns the window that had the focus before. The loser hears first, and each
    // message names the other window in wParam.
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, a);
    EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[0].wParam), b);
    EXPECT_EQ(Log()[1].hwnd, b);
    EXPECT_EQ(Log()[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[1].wParam), a);
    EXPECT_EQ(GetFocus(), b);
    Log().clear();
    EXPECT_EQ(SetFocus(b), b); // no change, no messages
    EXPECT_TRUE(Log().empty());

    // Keys and characters go to the focus window; the wheel too, with screen coordinates.
    test::KeyInput(VK_TAB, true);
    test::CharInput('x');
    // Given over `a`, although `b` has the focus: the pointer's place must not decide who gets the
    // wheel.
    test::WheelInput(a, -WHEEL_DELTA, 3, 4);
    test::PumpMessages();
    ASSERT_EQ(Messages(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Messages(WM_KEYDOWN)[0].hwnd, b);
    // Only the 'x' given above: the Tab press must add no character of its own.
    ASSERT_EQ(Messages(WM_CHAR).size(), 1u);
    EXPECT_EQ(Messages(WM_CHAR)[0].wParam, static_cast<WPARAM>('x'));
    auto wheel = Messages(WM_MOUSEWHEEL);
    ASSERT_GE(wheel.size(), 1u); // b's DefWindowProc passes it on to its parent
    EXPECT_EQ(wheel[0].hwnd, b);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    POINT screen{3, 4};
    ClientToScreen(a, &screen);
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), screen.y);
    test::KeyInput(VK_TAB, false);

    // Destroying the focus window takes the focus away.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(top);
}

TEST_F(InputTest, SetCursorGoesToTheWindowUnderThePointerAndCaretStateIsKept)
{
    HWND top = TopLevel(0, 0, 100, 100);
    Handlers()[WM_SETCURSOR] = [](HWND, WPARAM, LPARAM lp) -> LRESULT {
        EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(lp)), HTCLIENT);
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
    };
    // No pump follows: the cursor and its position must be up to date as soon as this call
    // returns.
    test::MouseInput(top, WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);

    ASSERT_TRUE(CreateCaret(top, nullptr, 1, 13));
    EXPECT_FALSE(GetCaretState().shown); // a new caret is hidden
    ShowCaret(top);
    SetCaretPos(4, 2);
    // Hiding and showing go in pairs, so the one ShowCaret below is enough to undo this.
    HideCaret(top);
    EXPECT_FALSE(GetCaretState().shown);
    ShowCaret(top);
    EXPECT_TRUE(GetCaretState().shown);
    EXPECT_EQ(GetCaretState().pos.x, 4);
    DestroyWindow(top);
    EXPECT_EQ(GetCaretState().owner, nullptr);
}

TEST(SystemParameters, WheelLinesWorkAreaAndDpi)
{
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    // Setting passes the value in the second argument, while reading writes through the pointer.
    // Zero is a valid setting, not a request for the default.
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 0, nullptr, 0);
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(lines, 0u);
    // The setting outlives this test, so the value found at the start is put back for the others.
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LT(work.bottom, GetSystemMetrics(SM_CYSCREEN));
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
}

} // namespace
