// window_move_test.cpp: moving a window with the mouse from a press on its caption or from
// WM_NCLBUTTONDOWN/HTCAPTION sent by the window itself, driven by the test input: how far it
// goes, what ends the move, and the messages the window gets.
#include "WindowFixture.h"

#include "platform/win32/dialog.h"

#include <algorithm>

namespace vt::win32::testing {
namespace {

class WindowMoveTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Any drag with a button held asks for a move, as a dialog dragged by its client
        // area does; only the left button may start one.
        Handlers()[WM_MOUSEMOVE] = [](HWND w, WPARAM keys, LPARAM lp) -> LRESULT {
            if (keys & (MK_LBUTTON | MK_RBUTTON)) {
                ReleaseCapture();
                SendMessage(w, WM_NCLBUTTONDOWN, HTCAPTION, 0);
                return 0;
            }
            return DefWindowProc(w, WM_MOUSEMOVE, keys, lp);
        };
        w = TopLevel(100, 100, 200, 150, WS_POPUP | WS_CAPTION | WS_VISIBLE);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(w);
        WindowTest::TearDown();
    }
    // Pointer input at a screen point, wherever the window is now; then the queue is pumped.
    void MouseAt(UINT message, POINT screen)
    {
        POINT client = screen;
        ScreenToClient(w, &client);
        test::MouseInput(w, message, client.x, client.y);
        test::PumpMessages();
    }
    void Key(UINT vk)
    {
        test::KeyInput(vk, true);
        test::KeyInput(vk, false);
        test::PumpMessages();
    }
    POINT Origin() const
    {
        RECT r{};
        GetWindowRect(w, &r);
        return POINT{r.left, r.top};
    }
    static POINT Plus(POINT p, POINT d) { return POINT{p.x + d.x, p.y + d.y}; }
    // The move messages of the log, in order.
    static std::vector<UINT> MoveMessages()
    {
        std::vector<UINT> out;
        for (const Logged& l : Log())
            if (l.message == WM_ENTERSIZEMOVE || l.message == WM_MOVING || l.message == WM_MOVE ||
                l.message == WM_CAPTURECHANGED || l.message == WM_EXITSIZEMOVE)
                out.push_back(l.message);
        return out;
    }

    HWND w = nullptr;
};

TEST_F(WindowMoveTest, TheWindowFollowsTheLeftButtonUntilTheMoveEnds)
{
    enum Grab { Client, Caption };
    enum End { Release, Escape, Enter, CaptureTaken };
    struct Case {
        const char* name;
        Grab grab;
        bool left;                // the left button (else the right one)
        std::vector<POINT> path;  // pointer offsets from the press, in order
        End end;
        POINT moved;              // where the window ends, from where it began
    } cases[] = {
        {"dragged by the client area", Client, true, {{30, 20}}, Release, {30, 20}},
        {"dragged by the caption in steps", Caption, true, {{5, 5}, {-12, 40}, {30, 20}}, Release, {30, 20}},
        {"the right button moves nothing", Client, false, {{30, 20}}, Release, {0, 0}},
        {"Escape puts it back", Caption, true, {{30, 20}}, Escape, {0, 0}},
        {"Enter keeps it where it is", Client, true, {{30, 20}}, Enter, {30, 20}},
        {"the capture taken by another window keeps it where it is", Client, true, {{30, 20}}, CaptureTaken, {30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::AdvanceClock(1000); // no double click with the last case's press
        SetWindowPos(w, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetActiveWindow(w);
        const POINT start = Origin();
        POINT press{10, c.grab == Client ? 10 : -10};
        ClientToScreen(w, &press);
        MouseAt(c.left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, press);
        for (POINT d : c.path)
            MouseAt(WM_MOUSEMOVE, Plus(press, d));
        const POINT last = Plus(press, c.path.back());
        HWND other = nullptr;
        switch (c.end) {
        case Release: break;
        case Escape: Key(VK_ESCAPE); break;
        case Enter: Key(VK_RETURN); break;
        case CaptureTaken:
            other = TopLevel(500, 500, 10, 10);
            SetCapture(other);
            ReleaseCapture();
            break;
        }
        MouseAt(c.left ? WM_LBUTTONUP : WM_RBUTTONUP, last);
        EXPECT_EQ(Origin().x - start.x, c.moved.x);
        EXPECT_EQ(Origin().y - start.y, c.moved.y);
        EXPECT_EQ(GetCapture(), nullptr);
        // Once the move is over the pointer goes its own way.
        MouseAt(WM_MOUSEMOVE, Plus(last, POINT{50, 50}));
        EXPECT_EQ(Origin().x - start.x, c.moved.x);
        if (other)
            DestroyWindow(other);
    }
}

TEST_F(WindowMoveTest, TheWindowIsToldOfTheMoveAndMayLimitIt)
{
    // The window keeps its left edge at 110 or beyond.
    Handlers()[WM_MOVING] = [](HWND, WPARAM, LPARAM lp) -> LRESULT {
        auto* r = reinterpret_cast<RECT*>(lp);
        const LONG width = r->right - r->left;
        r->left = std::max<LONG>(r->left, 110);
        r->right = r->left + width;
        return TRUE;
    };
    Handlers().erase(WM_MOUSEMOVE); // moved by its caption only
    POINT press{10, -10};
    ClientToScreen(w, &press);
    Log().clear();
    MouseAt(WM_LBUTTONDOWN, press);
    MouseAt(WM_MOUSEMOVE, Plus(press, POINT{-30, 20}));
    EXPECT_EQ(Origin().x, 110) << "WM_MOVING's rectangle is where the window goes";
    EXPECT_EQ(Origin().y, 120);
    EXPECT_EQ(GetCapture(), w);
    EXPECT_TRUE(Messages(WM_MOUSEMOVE).empty()) << "the move takes the pointer's messages";
    MouseAt(WM_LBUTTONUP, Plus(press, POINT{-30, 20}));
    EXPECT_EQ(MoveMessages(), (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVING, WM_MOVE, WM_CAPTURECHANGED, WM_EXITSIZEMOVE}));
    EXPECT_TRUE(Messages(WM_LBUTTONUP).empty());
    const std::vector<Logged> moves = Messages(WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    POINT client{0, 0};
    ClientToScreen(w, &client);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), client.x) << "WM_MOVE gives the client origin";
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), client.y);
}

TEST_F(WindowMoveTest, ThePressAsksTheWindowWhichMayRefuseTheMove)
{
    POINT press{10, -10};
    ClientToScreen(w, &press);
    struct Case {
        const char* name;
        bool refuses; // the window answers SC_MOVE itself
        LONG moved;
    } cases[] = {{"passed on to DefWindowProc", false, 30}, {"taken by the window", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::AdvanceClock(1000);
        SetWindowPos(w, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (c.refuses)
            Handlers()[WM_SYSCOMMAND] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; };
        Log().clear();
        MouseAt(WM_LBUTTONDOWN, press);
        const std::vector<Logged> asked = Messages(WM_SYSCOMMAND);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].wParam, static_cast<WPARAM>(SC_MOVE | HTCAPTION));
        EXPECT_EQ(GET_X_LPARAM(asked[0].lParam), press.x) << "the press's screen point";
        MouseAt(WM_MOUSEMOVE, Plus(press, POINT{30, 20}));
        MouseAt(WM_LBUTTONUP, Plus(press, POINT{30, 20}));
        EXPECT_EQ(Origin().x - 100, c.moved);
        EXPECT_EQ(GetCapture(), nullptr);
        Handlers().erase(WM_SYSCOMMAND);
    }
}

TEST_F(WindowMoveTest, AMoveAskedForWithoutTheLeftButtonDoesNothing)
{
    SendMessage(w, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    MouseAt(WM_MOUSEMOVE, POINT{400, 400});
    EXPECT_EQ(Origin().x, 100);
    EXPECT_EQ(Origin().y, 100);
    EXPECT_TRUE(Messages(WM_ENTERSIZEMOVE).empty());
}

TEST_F(WindowMoveTest, AWindowDestroyedWhileMovingEndsTheMove)
{
    POINT press{10, -10};
    ClientToScreen(w, &press);
    MouseAt(WM_LBUTTONDOWN, press);
    MouseAt(WM_MOUSEMOVE, Plus(press, POINT{30, 20}));
    ASSERT_EQ(GetCapture(), w);
    DestroyWindow(w);
    w = nullptr;
    // The rest of the drag goes to whatever lies beneath; nothing is left of the move.
    Handlers().erase(WM_MOUSEMOVE);
    HWND next = TopLevel(100, 100, 50, 50);
    test::MouseInput(next, WM_MOUSEMOVE, 5, 5);
    test::MouseInput(next, WM_LBUTTONUP, 5, 5);
    test::PumpMessages();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(Messages(WM_LBUTTONUP).empty()) << "input reaches windows again";
    DestroyWindow(next);
}

} // namespace
} // namespace vt::win32::testing
