// backend_x11_test.cpp: a window shown on a real X display (run under Xvfb by hand:
// `xvfb-run -a build/platform/win32/vt_platform_win32_tests --gtest_filter='X11*'`); skipped
// where no display can be opened.
#include "WindowFixture.h"

#include "platform/win32/sysparams.h"
#include "testing/TempDir.h"

#include <chrono>
#include <thread>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

class X11DisplayTest : public WindowTest {};

TEST_F(X11DisplayTest, ShowsAWindowTakesAScreenshotAndCloses)
{
    if (!OpenX11Display())
        GTEST_SKIP() << "no X display";
    EXPECT_FALSE(DisplayIsHeadless());
    RegisterLogClass("VtRedWindow", 0, CreateSolidBrush(RGB(255, 0, 0)));
    HWND w = CreateWindowEx(0, "VtRedWindow", "Vellumtide", WS_POPUP | WS_VISIBLE, 20, 30, 120, 90, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 50; ++i) {
        test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    vt::testing::TempDir dir;
    std::string shot = dir.path() + "/screen.png";
    ASSERT_TRUE(SaveScreenPng(shot));
    HBITMAP bitmap = LoadPngBitmap(shot);
    ASSERT_NE(bitmap, nullptr);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    EXPECT_EQ(GetPixel(mem, 20 + 60, 30 + 45), RGB(255, 0, 0));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
    DestroyWindow(w);
    CloseDisplay();
    EXPECT_TRUE(DisplayIsHeadless());
}

} // namespace
