// backend_x11_test.cpp: a window shown on a real X display and moved there by a drag (run
// under Xvfb by hand:
// `xvfb-run -a build/platform/win32/vt_platform_win32_tests --gtest_filter='X11*'`); skipped
// where no display can be opened.
#include "testing/Guard.h"
#include "WindowFixture.h"

#include "platform/win32/sysparams.h"
#include "testing/TempDir.h"

#include <chrono>
#include <functional>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

class X11DisplayTest : public WindowTest {};

// The colour of the screen's pixel at (x, y), from a screenshot saved to `shot`.
COLORREF ScreenPixel(const std::string& shot, int x, int y)
{
    return SaveScreenPng(shot) ? PngPixel(shot, x, y) : CLR_INVALID;
}

// Dispatches messages until `done` holds; false when it still does not after the guard (a bound
// for a broken display, not a pause: the wait ends as soon as the state is there).
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = vt::testing::GuardDeadline();
    for (;;) {
        test::PumpMessages();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST_F(X11DisplayTest, ShowsAWindowTakesAScreenshotAndCloses)
{
    if (!OpenX11Display())
        GTEST_SKIP() << "no X display";
    EXPECT_FALSE(DisplayIsHeadless());
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RegisterLogClass("VtRedWindow", 0, red);
    HWND w = CreateWindowEx(0, "VtRedWindow", "Vellumtide", WS_POPUP | WS_VISIBLE, 20, 30, 120, 90, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // The window is on the screen once a screenshot shows its colour (it is mapped and painted
    // when the server has handled the requests and the paint message has been dispatched).
    vt::testing::TempDir dir;
    const std::string shot = dir.path() + "/screen.png";
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(shot, 20 + 60, 30 + 45) == RGB(255, 0, 0); }))
        << "the window's colour never reached the screen";
    DestroyWindow(w);
    UnregisterClass("VtRedWindow", nullptr);
    DeleteObject(red);
    CloseDisplay();
    EXPECT_TRUE(DisplayIsHeadless());
}

// A press on the caption and a drag made by the X server's test input (xdotool): the drag's
// motion arrives while the window moves, partly in quick succession (events read in one batch
// before the server has moved the window).
TEST_F(X11DisplayTest, ACaptionDragMovesTheWindowOnTheScreen)
{
    if (::access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "no xdotool";
    if (!OpenX11Display())
        GTEST_SKIP() << "no X display";
    HWND w = CreateWindowEx(0, "VtLogWindow", "Vellumtide", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // The drag starts once the window stands on the screen: it has been painted, and a
    // screenshot afterwards is a round trip, so the server has handled its mapping before
    // xdotool's first event.
    ASSERT_TRUE(PumpUntil([] { return !Messages(WM_PAINT).empty(); })) << "the window was never painted";
    vt::testing::TempDir dir;
    ASSERT_TRUE(SaveScreenPng(dir.path() + "/screen.png"));
    // (110, 110) lies on the caption: below the 1-pixel border, above the client area at 124.
    const char* argv[] = {"xdotool",   "mousemove", "110", "110",       "sleep", "0.2", "mousedown", "1",
                          "sleep",     "0.2",       "mousemove", "125", "120",   "sleep",     "0.2",
                          "mousemove", "130",       "123",       "mousemove", "135", "126",   "mousemove",
                          "140",       "130",       "sleep",     "0.2",       "mouseup", "1", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/usr/bin/xdotool", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
        test::PumpMessages();
    // xdotool's events are all at the server when it has ended; the drag is over once its end
    // (the button's release) has been dispatched.
    EXPECT_TRUE(PumpUntil([] { return !Messages(WM_EXITSIZEMOVE).empty(); })) << "the drag never ended";
    EXPECT_EQ(status, 0);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Messages(WM_EXITSIZEMOVE).size(), 1u);
    // On its way the window never went past where the pointer took it (WM_MOVE tells the
    // client area's origin).
    POINT client{0, 0};
    ClientToScreen(w, &client);
    for (const Logged& m : Messages(WM_MOVE)) {
        EXPECT_LE(GET_X_LPARAM(m.lParam), client.x);
        EXPECT_LE(GET_Y_LPARAM(m.lParam), client.y);
    }
    DestroyWindow(w);
    CloseDisplay();
}

} // namespace
