// geometry_test.cpp: coordinates through nested windows, z-order and topmost, placement,
// and the paint cycle.
#include "WindowFixture.h"

#include "platform/win32/sysparams.h"

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Checks the window layer's geometry by creating real windows and asking for their positions,
// stacking, placement and pixels. The tests build small window trees whose expected coordinates
// can be added up by hand, then compare several calls that must agree on them. The paint test also
// reads the fixture's message log, so messages have to be pumped before the log is examined, and
// the log cleared before each new step. Tests destroy their own top-level windows.
class GeometryTest : public WindowTest {};

TEST_F(GeometryTest, ClientToScreenRoundTripsThroughNestedChildren)
{
    struct Case {
        const char* name;
        DWORD style;
        DWORD ex;
        int inset; // left/top frame of the middle window
    } cases[] = {
        {"plain", WS_CHILD | WS_VISIBLE, 0, 0},
        {"border", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 1},
        {"client edge", WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE, 2},
        {"thick frame", WS_CHILD | WS_VISIBLE | WS_THICKFRAME, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = TopLevel(100, 50, 400, 300);
        HWND middle = Child(top, 1, 20, 30, 200, 150, c.style, c.ex);
        HWND inner = Child(middle, 2, 7, 9, 50, 50);
        POINT p{3, 4};
        // The frame of the middle window shifts its children, so the inset counts once on the way
        // up. With the client edge, x is 100 + 20 + 2 + 7 + 3 = 132 and y is 50 + 30 + 2 + 9 + 4 =
        // 95.
        ASSERT_TRUE(ClientToScreen(inner, &p));
        EXPECT_EQ(p.x, 100 + 20 + c.inset + 7 + 3);
        EXPECT_EQ(p.y, 50 + 30 + c.inset + 9 + 4);
        ASSERT_TRUE(ScreenToClient(inner, &p));
        EXPECT_EQ(p.x, 3);
        EXPECT_EQ(p.y, 4);
        POINT q{3, 4};
        // Mapping to the top window's client area leaves out its screen position: 32 rather than
        // 132 for the client edge.
        MapWindowPoints(inner, top, &q, 1);
        EXPECT_EQ(q.x, 20 + c.inset + 7 + 3);
        RECT r;
        GetWindowRect(inner, &r);
        EXPECT_EQ(r.left, 100 + 20 + c.inset + 7);
        GetClientRect(middle, &r);
        // A frame takes its width from both sides, so the thick frame leaves 200 - 8 = 192.
        EXPECT_EQ(r.right, 200 - 2 * c.inset);
        EXPECT_EQ(WindowFromPoint(POINT{100 + 20 + c.inset + 7 + 3, 50 + 30 + c.inset + 9 + 4}), inner);
        DestroyWindow(top);
    }
}

TEST_F(GeometryTest, TopmostShowAndNoActivate)
{
    HWND a = TopLevel(0, 0, 50, 50);
    HWND b = TopLevel(0, 0, 50, 50); // the newest top-level window is on top
    EXPECT_EQ(WindowFromPoint(POINT{1, 1}), b);
    EXPECT_EQ(GetActiveWindow(), b);
    // The position and size flags make the four zeros irrelevant; only the z-order changes, and
    // activation stays with b.
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(WindowFromPoint(POINT{1, 1}), a);
    EXPECT_NE(GetWindowLongPtr(a, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetActiveWindow(), b);
    HWND c = TopLevel(0, 0, 50, 50); // not topmost: stays below a
    EXPECT_EQ(WindowFromPoint(POINT{1, 1}), a);
    HWND hidden = TopLevel(0, 0, 50, 50, WS_POPUP);
    EXPECT_FALSE(IsWindowVisible(hidden));
    // The last window to become topmost goes above a, which is topmost too. It now covers 5 to 24
    // in both directions, so (6, 6) hits it.
    SetWindowPos(hidden, HWND_TOPMOST, 5, 5, 20, 20, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(hidden));
    EXPECT_EQ(GetActiveWindow(), c); // the last window shown with activation
    EXPECT_EQ(WindowFromPoint(POINT{6, 6}), hidden);
    EXPECT_FALSE(ShowWindow(c, SW_HIDE) == FALSE); // answers that it was visible
    EXPECT_FALSE(IsWindowVisible(c));
    for (HWND w : {a, b, c, hidden})
        DestroyWindow(w);
}

TEST_F(GeometryTest, PlacementKeepsTheNormalRectangleWhileMaximised)
{
    HWND w = TopLevel(30, 40, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(w, SW_MAXIMIZE);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(w, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.left, 30);
    EXPECT_EQ(wp.rcNormalPosition.right, 330);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(Messages(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));

    wp.showCmd = SW_SHOWNORMAL;
    // The rectangle holds edges, not a size: the window becomes 100 wide and 200 high, and
    // SW_SHOWNORMAL also ends the maximised state.
    wp.rcNormalPosition = RECT{10, 20, 110, 220};
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);
    EXPECT_FALSE(IsZoomed(w));
    GetWindowPlacement(w, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    DestroyWindow(w);
}

TEST_F(GeometryTest, InvalidRegionsBecomeOnePaintThatErasesWithTheClassBrush)
{
    RegisterLogClass("VtBrushWindow", 0, GetSysColorBrush(COLOR_BTNFACE));
    HWND w = CreateWindowEx(0, "VtBrushWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    HWND child = Child(w, 1, 30, 20, 10, 10);
    test::PumpMessages();
    EXPECT_EQ(GetWindowPixel(w, 0, 0), GetSysColor(COLOR_BTNFACE));
    // Drops the messages of creation and first painting, which would spoil the counts below.
    Log().clear();
    RECT a{0, 0, 5, 5}, b{10, 10, 20, 20};
    InvalidateRect(w, &a, TRUE);
    InvalidateRect(w, &b, TRUE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    // The update rectangle bounds both areas, (0, 0) to (20, 20), and so ends short of the child
    // at (30, 20).
    EXPECT_EQ(update.right, 20);
    test::PumpMessages();
    auto paints = Messages(WM_PAINT);
    ASSERT_EQ(paints.size(), 1u); // both areas in one paint; the child was not touched
    EXPECT_EQ(paints[0].hwnd, w);
    EXPECT_EQ(Messages(WM_ERASEBKGND).size(), 1u);
    // Painting must validate the window, or it would be painted again on the next pump.
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));

    Log().clear();
    RECT c{25, 15, 40, 30};
    InvalidateRect(w, &c, FALSE); // overlaps the child: the child repaints too
    test::PumpMessages();
    paints = Messages(WM_PAINT);
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].hwnd, w);
    EXPECT_EQ(paints[1].hwnd, child);

    Log().clear();
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
    test::PumpMessages();
    EXPECT_TRUE(Messages(WM_PAINT).empty()); // hidden windows are not painted
    DestroyWindow(w);
}

} // namespace
