// shellnotify_test.cpp: notification icons: their records, slots that close up when an icon is
// hidden or removed, clicks posted to the owner; and on a real X display (run by hand:
// `xvfb-run -a build-test/platform/win32/vt_platform_win32_tests --gtest_filter='*X11*'`,
// skipped where no display opens) the icon as a window showing its image, and a notice as a
// top-most pop-up by the icon that closes itself.
#include "testing/Guard.h"
#include "WindowFixture.h"

#include "platform/win32/guid.h"
#include "platform/win32/icon.h"
#include "platform/win32/resources.h"
#include "platform/win32/shellnotify.h"
#include "platform/win32/sysparams.h"
#include "testing/TempDir.h"

#include <chrono>
#include <functional>
#include <cstring>
#include <thread>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

constexpr UINT kCallback = WM_APP + 7;

class ShellNotifyTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_owner = TopLevel(0, 0, 10, 10, WS_POPUP);
        ClearNotices();
    }
    void TearDown() override
    {
        for (const NotifyIconState& s : NotifyIcons()) {
            NOTIFYICONDATA d;
            d.hWnd = s.owner;
            d.uID = s.id;
            Shell_NotifyIcon(NIM_DELETE, &d);
        }
        DestroyWindow(m_owner);
        ClearNotices();
        if (!DisplayIsHeadless())
            CloseDisplay(); // a failed display test ends on the headless display too
        WindowTest::TearDown();
    }
    BOOL Add(UINT id, const char* tip = "", HICON icon = nullptr)
    {
        NOTIFYICONDATA d;
        d.hWnd = m_owner;
        d.uID = id;
        d.uFlags = NIF_MESSAGE | NIF_TIP | NIF_ICON;
        d.uCallbackMessage = kCallback;
        d.hIcon = icon;
        std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
        return Shell_NotifyIcon(NIM_ADD, &d);
    }
    RECT Rect(UINT id, HRESULT* result = nullptr)
    {
        NOTIFYICONIDENTIFIER ident;
        ident.hWnd = m_owner;
        ident.uID = id;
        RECT r{-1, -1, -1, -1};
        HRESULT hr = Shell_NotifyIconGetRect(&ident, &r);
        if (result)
            *result = hr;
        return r;
    }
    // The slot `n` places from the right end of the bottom row.
    static RECT Slot(int n)
    {
        const int right = GetSystemMetrics(SM_CXSCREEN) - 24 * n, bottom = GetSystemMetrics(SM_CYSCREEN);
        return RECT{right - 24, bottom - 24, right, bottom};
    }

    HWND m_owner = nullptr;
};

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ShellNotifyTest, IconsTakeSlotsFromTheRightThatCloseUpWhenOneIsHiddenOrRemoved)
{
    ASSERT_TRUE(Add(1));
    ASSERT_TRUE(Add(2));
    ASSERT_TRUE(Add(3));
    struct Step {
        const char* id;
        std::function<void()> change;
        HRESULT first, second, third; // S_OK where the icon has a rectangle
        int slotOfThird;
    };
    NOTIFYICONDATA del;
    del.hWnd = m_owner;
    del.uID = 1;
    const Step steps[] = {
        {"added in order", [] {}, S_OK, S_OK, S_OK, 2},
        {"the middle one hidden", [&] { SetNotifyIconHidden(m_owner, 2, true); }, S_OK, E_FAIL, S_OK, 1},
        {"shown again", [&] { SetNotifyIconHidden(m_owner, 2, false); }, S_OK, S_OK, S_OK, 2},
        {"the first one removed", [&] { Shell_NotifyIcon(NIM_DELETE, &del); }, E_FAIL, S_OK, S_OK, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        s.change();
        HRESULT hr[3];
        for (UINT id = 1; id <= 3; ++id)
            Rect(id, &hr[id - 1]);
        EXPECT_EQ(hr[0], s.first);
        EXPECT_EQ(hr[1], s.second);
        EXPECT_EQ(hr[2], s.third);
        EXPECT_TRUE(Rect(3) == Slot(s.slotOfThird));
    }
}

TEST_F(ShellNotifyTest, RecordsKeepTheirTipCutAndRefuseDuplicatesAndStrangers)
{
    const std::string longTip(200, 't');
    ASSERT_TRUE(Add(5, longTip.c_str()));
    EXPECT_FALSE(Add(5)) << "the same icon twice";
    NOTIFYICONDATA d;
    d.hWnd = m_owner;
    d.uID = 6;
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &d));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &d));
    ASSERT_EQ(NotifyIcons().size(), 1u);
    EXPECT_EQ(NotifyIcons()[0].tip, std::string(127, 't'));
    EXPECT_EQ(NotifyIcons()[0].window, nullptr) << "no window without a display";
    // A click reaches the owner as its callback message, posted.
    EXPECT_TRUE(ClickNotifyIcon(m_owner, 5, WM_RBUTTONDOWN));
    EXPECT_FALSE(ClickNotifyIcon(m_owner, 6, WM_RBUTTONDOWN));
    Log().clear();
    test::PumpMessages();
    const auto calls = Messages(kCallback);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].wParam, 5u);
    EXPECT_EQ(calls[0].lParam, static_cast<LPARAM>(WM_RBUTTONDOWN));
}

// The colour of a screenshot's pixel.
COLORREF ScreenPixel(const std::string& shot, int x, int y)
{
    return PngPixel(shot, x, y);
}

// Calls `step` until it answers true; false when it still does not after the guard (a bound for
// a broken display, not a pause: the wait ends as soon as the state is there).
bool WaitUntil(const std::function<bool()>& step)
{
    const auto end = vt::testing::GuardDeadline();
    for (;;) {
        if (step())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Dispatches messages until `done` holds (see WaitUntil).
bool PumpUntil(const std::function<bool()>& done)
{
    return WaitUntil([&] {
        test::PumpMessages();
        return done();
    });
}

// Dispatches messages until a screenshot shows `colour` at (x, y).
bool ScreenShows(const std::string& shot, int x, int y, COLORREF colour)
{
    return PumpUntil([&] { return SaveScreenPng(shot) && ScreenPixel(shot, x, y) == colour; });
}

TEST_F(ShellNotifyTest, OnX11TheIconShowsItsImageAndANoticeStandsByItAndCloses)
{
    // A 16 x 16 icon of one colour, from a PNG made by drawing a bitmap.
    vt::testing::TempDir dir;
    HBITMAP green = CreateBitmap(16, 16, 1, 32, nullptr);
    {
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(mem, green);
        HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
        RECT all{0, 0, 16, 16};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    ASSERT_TRUE(SaveBitmapPng(green, dir.file("green.png")));
    DeleteObject(green);
    HINSTANCE module = LoadResourceModuleFromText("7 ICON \"green.png\"\n", "icons.rc", dir.path());
    ASSERT_NE(module, nullptr);
    HICON icon = LoadIcon(module, MAKEINTRESOURCE(7));
    ASSERT_NE(icon, nullptr);
    if (!OpenX11Display()) {
        FreeResourceModule(module);
        GTEST_SKIP() << "no X display";
    }
    ASSERT_TRUE(Add(1, "first"));
    ASSERT_TRUE(Add(2, "second", icon));
    const std::string shot = dir.file("screen.png");
    // The second icon's slot: its face colour around the image, the image in the middle.
    RECT r = Rect(2);
    ASSERT_TRUE(r == Slot(1));
    EXPECT_TRUE(ScreenShows(shot, r.left + 12, r.top + 12, RGB(0, 200, 0)));
    EXPECT_EQ(ScreenPixel(shot, r.left + 1, r.top + 1), GetSysColor(COLOR_BTNFACE));
    // Hiding the first icon moves the second into its slot.
    SetNotifyIconHidden(m_owner, 1, true);
    r = Rect(2);
    ASSERT_TRUE(r == Slot(0));
    EXPECT_TRUE(ScreenShows(shot, r.left + 12, r.top + 12, RGB(0, 200, 0)));

    // A notice at (left + 4, top + 6) of the icon, as the tray program places it.
    const size_t before = WindowCount();
    Notice n;
    n.title = "Qorvane";
    n.text = "Ready";
    n.anchor = POINT{r.left + 4, r.top + 6};
    n.lifetimeMs = 600;
    LaunchNotice(n);
    ASSERT_EQ(WindowCount(), before + 1);
    HWND notice = WindowFromPoint(POINT{n.anchor.x, n.anchor.y - 10});
    ASSERT_NE(notice, nullptr);
    RECT nr;
    GetWindowRect(notice, &nr);
    EXPECT_GE(nr.left, 0);
    EXPECT_LE(nr.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetWindowLongPtr(notice, GWL_EXSTYLE) & WS_EX_TOPMOST, static_cast<LONG_PTR>(WS_EX_TOPMOST));
    // The notice is seen on the screen while it lives: everything but timers is dispatched
    // until the screenshot shows it, so that its life time cannot end first on a slow machine.
    const int midX = (nr.left + nr.right) / 2, bottomY = nr.bottom - 3;
    EXPECT_TRUE(WaitUntil([&] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
               PeekMessage(&m, nullptr, WM_TIMER + 1, 0xFFFFFFFFu, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return SaveScreenPng(shot) && ScreenPixel(shot, midX, bottomY) == RGB(255, 255, 225);
    })) << "the notice was never seen on the screen";
    EXPECT_TRUE(IsWindow(notice));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(notice); })) << "the notice closes itself after its life time";
    SetNotifyIconHidden(m_owner, 1, false);
    NOTIFYICONDATA d;
    d.hWnd = m_owner;
    for (UINT id : {1u, 2u}) {
        d.uID = id;
        EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &d));
    }
    EXPECT_EQ(WindowCount(), before - 2) << "the icons' windows go with them";
    CloseDisplay();
    FreeResourceModule(module);
}

} // namespace
