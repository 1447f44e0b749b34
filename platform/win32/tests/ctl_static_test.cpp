// ctl_static_test.cpp: the STATIC window class: clicks only with SS_NOTIFY, text alignment and
// wrapping, the parent's colours and font, rectangles and frames, and bitmaps.
#include "WindowFixture.h"

#include "platform/win32/controls.h"
#include "platform/win32/sysparams.h"

#include <climits>
#include <functional>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Creates STATIC child windows in a top-level parent, sends them messages and simulated mouse
// input, and checks the answers, the notices the parent receives and the pixels drawn. MakeStatic
// builds a control at (20, 20) under `top` and clears the message log, so what Notices later reads
// comes from the test's own steps. Drawing is checked by single pixels or by Ink, which finds the
// bounds of whatever differs from the background. A test destroys one static before it makes the
// next, because they share the same place.
constexpr int kId = 77;

class StaticTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        top = TopLevel(0, 0, 400, 300);
    }
    void TearDown() override
    {
        // A test may have destroyed the parent already, so the handle is checked first. Destroying
        // the parent also destroys a child that a failed ASSERT left behind.
        if (IsWindow(top))
            DestroyWindow(top);
        WindowTest::TearDown();
    }
    // `cx` and `cy` are the outer size, so a border or edge style makes the client area smaller.
    // The pump lets creation and first paint finish before the log is cleared.
    HWND MakeStatic(const char* text, DWORD style, int cx = 200, int cy = 20, DWORD ex = 0)
    {
        // For a WS_CHILD window the menu parameter carries the control id, which comes back in
        // WM_COMMAND.
        HWND s = CreateWindowEx(ex, "STATIC", text, WS_CHILD | WS_VISIBLE | style, 20, 20, cx, cy, top,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kId)), nullptr, nullptr);
        EXPECT_NE(s, nullptr);
        test::PumpMessages();
        Log().clear();
        return s;
    }
    // WM_COMMAND carries the control's handle in lParam, its id in the low word of wParam and the
    // notice code in the high word. The codes keep the order in which they arrived.
    static std::vector<int> Notices(HWND s)
    {
        std::vector<int> out;
        for (const Logged& l : Messages(WM_COMMAND))
            if (reinterpret_cast<HWND>(l.lParam) == s && LOWORD(l.wParam) == kId)
                out.push_back(HIWORD(l.wParam));
        return out;
    }
    // The bounds of the client pixels that differ from `background` (empty when none).
    static RECT Ink(HWND s, COLORREF background)
    {
        // The box starts inside out, so the first differing pixel sets all four edges.
        RECT c, box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        GetClientRect(s, &c);
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x)
                if (GetWindowPixel(s, x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // Right and bottom are exclusive: a single pixel at (3, 5) gives {3, 5, 4, 6}.
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        if (box.left == INT_MAX)
            return RECT{};
        return box;
    }
    // Uses the green channel as the brightness, which is exact for grey pixels. The lower the
    // result, the darker the darkest pixel.
    static int Darkest(HWND s)
    {
        RECT c;
        GetClientRect(s, &c);
        int darkest = 255;
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x)
                darkest = std::min(darkest, static_cast<int>(GetGValue(GetWindowPixel(s, x, y))));
        return darkest;
    }

    HWND top = nullptr;
};

TEST_F(StaticTest, OnlyANotifyingStaticTakesClicksAndTellsItsParent)
{
    struct Case {
        const char* name;
        DWORD style;
        LRESULT hit;
        std::vector<int> notices;
    } cases[] = {
        {"SS_NOTIFY", SS_NOTIFY, HTCLIENT, {STN_CLICKED, STN_CLICKED, STN_DBLCLK}},
        {"without SS_NOTIFY", 0, HTTRANSPARENT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND s = MakeStatic("Click me", c.style);
        // WM_NCHITTEST takes screen coordinates, while MouseInput below is given a point inside
        // the control.
        POINT screen{30, 30};
        // HTTRANSPARENT hands the mouse to the window underneath, which is why the second case
        // expects no notices.
        EXPECT_EQ(SendMessage(s, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), c.hit);
        EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
        // Puts the next press beyond the double-click time, also from the last press of the
        // previous case.
        test::AdvanceClock(1000);
        test::MouseInput(s, WM_LBUTTONDOWN, 5, 5);
        test::MouseInput(s, WM_LBUTTONUP, 5, 5);
        test::AdvanceClock(1000);
        test::MouseInput(s, WM_LBUTTONDOWN, 5, 5);
        test::MouseInput(s, WM_LBUTTONUP, 5, 5);
        test::MouseInput(s, WM_LBUTTONDOWN, 5, 5); // quick: a double click
        test::MouseInput(s, WM_LBUTTONUP, 5, 5);
        test::PumpMessages();
        EXPECT_EQ(Notices(s), c.notices);
        Log().clear();
        EnableWindow(s, FALSE);
        EnableWindow(s, TRUE);
        // Disabling and enabling give one notice each, so a static with SS_NOTIFY reports 2 and
        // one without it 0.
        EXPECT_EQ(Notices(s).size(), (c.style & SS_NOTIFY) ? 2u : 0u) << "STN_DISABLE and STN_ENABLE";
        DestroyWindow(s);
    }
}

TEST_F(StaticTest, TextIsAlignedByItsStyleAndWrapsUnlessToldNot)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(const RECT& ink, int width)> check;
    } cases[] = {
        {"SS_LEFT", SS_LEFT, [](const RECT& ink, int) { EXPECT_LT(ink.left, 4); }},
        {"SS_RIGHT", SS_RIGHT, [](const RECT& ink, int w) { EXPECT_GT(ink.right, w - 4); }},
        {"SS_CENTER", SS_CENTER,
         [](const RECT& ink, int w) {
             EXPECT_GT(ink.left, 20);
             // For centred ink the left and right edges add up to the width: 85 and 115 give 200.
             // A tolerance of 4 on the sum allows 2 pixels off centre.
             EXPECT_NEAR(ink.left + ink.right, w, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND s = MakeStatic("Label", c.style);
        RECT ink = Ink(s, face);
        // Ink returns all zeros when nothing was drawn, and that would pass the SS_LEFT check, so
        // an empty result must stop the test here.
        ASSERT_FALSE(IsRectEmpty(&ink));
        c.check(ink, 200);
        DestroyWindow(s);
    }

    // The statics below sit at one place: each is measured alone.
    auto inkOf = [&](const char* text, DWORD style, int cx, int cy) {
        HWND s = MakeStatic(text, style, cx, cy);
        RECT ink = Ink(s, face);
        DestroyWindow(s);
        test::PumpMessages();
        return ink;
    };
    const char* longText = "several words that cannot fit on one line";
    RECT w = inkOf(longText, SS_LEFT, 120, 60), n = inkOf(longText, SS_LEFTNOWORDWRAP, 120, 60);
    RECT v = inkOf("One", SS_LEFT | SS_CENTERIMAGE, 120, 60);
    // If one line's ink is 10 pixels high, the wrapped text must exceed 2 * 10 - 4 = 16. The slack
    // covers letters of different heights.
    EXPECT_GT(w.bottom - w.top, 2 * (n.bottom - n.top) - 4) << "SS_LEFT wraps onto more lines";
    EXPECT_LT(n.bottom, 20) << "SS_LEFTNOWORDWRAP keeps one line";
    EXPECT_NEAR(v.top + v.bottom, 60, 6) << "SS_CENTERIMAGE centres one line vertically";
    EXPECT_LT(inkOf("A&&B", SS_LEFT, 200, 20).right, inkOf("A&&B", SS_LEFT | SS_NOPREFIX, 200, 20).right)
        << "'&&' shows one '&' unless SS_NOPREFIX";
}

TEST_F(StaticTest, TheParentsColourAnswerAndFontDrawTheText)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    HFONT big = CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    bool custom = false;
    // The handler reads `custom` through a reference, so the test switches between the default
    // answer and its own without installing another handler.
    Handlers()[WM_CTLCOLORSTATIC] = [&](HWND h, WPARAM w, LPARAM l) -> LRESULT {
        if (!custom)
            return DefWindowProc(h, WM_CTLCOLORSTATIC, w, l);
        HDC dc = reinterpret_cast<HDC>(w);
        SelectObject(dc, big);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(green);
    };
    HWND s = MakeStatic("Hg", SS_LEFT, 100, 40);
    InvalidateRect(s, nullptr, TRUE);
    test::PumpMessages();
    ASSERT_FALSE(Messages(WM_CTLCOLORSTATIC).empty());
    EXPECT_EQ(reinterpret_cast<HWND>(Messages(WM_CTLCOLORSTATIC).back().lParam), s);
    RECT before = Ink(s, GetSysColor(COLOR_BTNFACE));
    custom = true;
    InvalidateRect(s, nullptr, TRUE);
    test::PumpMessages();
    // This pixel is near the bottom right corner, away from the text, so it shows that the
    // returned brush fills the client area.
    EXPECT_EQ(GetWindowPixel(s, 95, 35), RGB(0, 160, 0));
    RECT after = Ink(s, RGB(0, 160, 0));
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top + 8) << "the font the answer selected";
    // Only pure red counts, so blended pixels at the edges of letters would not add to the total.
    int reds = 0;
    for (int y = after.top; y < after.bottom; ++y)
        for (int x = after.left; x < after.right; ++x)
            reds += GetWindowPixel(s, x, y) == RGB(255, 0, 0);
    EXPECT_GT(reds, 10);

    // Back to the default answer, or the parent's red would hide the grey that a disabled static
    // chooses. EnableWindow must cause the repaint itself, as nothing is invalidated here.
    custom = false;
    EnableWindow(s, FALSE);
    test::PumpMessages();
    EXPECT_GE(Darkest(s), GetGValue(GetSysColor(COLOR_GRAYTEXT))) << "a disabled static draws grey";
    // The static goes first: it draws with the font and brush, and its colour message runs a
    // handler that refers to this test's locals.
    DestroyWindow(s);
    DeleteObject(big);
    DeleteObject(green);
}

TEST_F(StaticTest, RectanglesFramesAndEtchedLines)
{
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), shadow = GetSysColor(COLOR_BTNSHADOW),
                   light = GetSysColor(COLOR_BTNHIGHLIGHT);
    struct Case {
        const char* name;
        DWORD style;
        // The pixel to read in a 40 by 20 control, whose last one is (39, 19). Frames and etched
        // lines are read on the edge where the expected colour lies.
        int x, y;
        COLORREF expected;
    } cases[] = {
        {"black rectangle", SS_BLACKRECT, 20, 10, dark},
        {"grey rectangle", SS_GRAYRECT, 20, 10, shadow},
        {"white rectangle", SS_WHITERECT, 20, 10, light},
        {"black frame", SS_BLACKFRAME, 0, 10, dark},
        {"grey frame", SS_GRAYFRAME, 20, 0, shadow},
        {"white frame", SS_WHITEFRAME, 39, 19, light},
        {"etched line, dark half", SS_ETCHEDHORZ, 20, 0, shadow},
        {"etched line, light half", SS_ETCHEDHORZ, 20, 1, light},
        {"etched vertical line", SS_ETCHEDVERT, 0, 10, shadow},
        {"etched frame", SS_ETCHEDFRAME, 39, 10, light},
        {"sunken text", SS_LEFT | SS_SUNKEN, 0, 10, shadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND s = MakeStatic("", c.style, 40, 20);
        EXPECT_EQ(GetWindowPixel(s, c.x, c.y), c.expected);
        DestroyWindow(s);
    }

    struct Frame {
        const char* name;
        DWORD style, ex;
        COLORREF corner;
    } frames[] = {
        {"WS_BORDER", WS_BORDER, 0, GetSysColor(COLOR_WINDOWFRAME)},
        {"WS_EX_STATICEDGE", 0, WS_EX_STATICEDGE, shadow},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        HWND s = MakeStatic("framed", f.style, 80, 20, f.ex);
        RECT client;
        GetClientRect(s, &client);
        // A one-pixel edge on both sides leaves 80 - 2 = 78.
        EXPECT_EQ(client.right, 78);
        // The edge lies outside the client area, so it is read through the parent, where the
        // static's outer corner is at (20, 20).
        EXPECT_EQ(GetWindowPixel(top, 20, 20), f.corner) << "drawn in the room around the client area";
        DestroyWindow(s);
    }
}

TEST_F(StaticTest, ABitmapStaticShowsTheImageItIsGivenWithoutOwningIt)
{
    HDC screen = GetDC(nullptr);
    HBITMAP red = CreateCompatibleBitmap(screen, 10, 6);
    HBITMAP blue = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    auto fill = [](HBITMAP b, COLORREF colour) {
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, b);
        HBRUSH brush = CreateSolidBrush(colour);
        // Large enough for both bitmaps; filling is clipped to the one selected.
        RECT r{0, 0, 10, 10};
        FillRect(mem, &r, brush);
        DeleteObject(brush);
        // A bitmap can be selected into one device context at a time, so it must be released here
        // before the control can draw it.
        SelectObject(mem, old);
        DeleteDC(mem);
    };
    fill(red, RGB(255, 0, 0));
    fill(blue, RGB(0, 0, 255));

    HWND s = MakeStatic("", SS_BITMAP, 50, 50);
    EXPECT_EQ(SendMessage(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(red)), 0);
    test::PumpMessages();
    RECT client;
    GetClientRect(s, &client);
    EXPECT_EQ(client.right, 10) << "the control takes the bitmap's size";
    EXPECT_EQ(client.bottom, 6);
    EXPECT_EQ(GetWindowPixel(s, 9, 5), RGB(255, 0, 0));
    EXPECT_EQ(SendMessage(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(red));
    // STM_SETIMAGE answers the image it replaces, which the caller still owns.
    EXPECT_EQ(SendMessage(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(blue)), reinterpret_cast<LRESULT>(red));
    DestroyWindow(s);

    HWND centred = MakeStatic("", SS_BITMAP | SS_CENTERIMAGE, 40, 30);
    SendMessage(centred, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(blue));
    test::PumpMessages();
    GetClientRect(centred, &client);
    EXPECT_EQ(client.right, 40);
    // Centred in 40 by 30, the 4 by 4 bitmap covers x 18 to 21 and y 13 to 16. So (20, 15) is blue
    // and (2, 2) is not.
    EXPECT_EQ(GetWindowPixel(centred, 20, 15), RGB(0, 0, 255));
    EXPECT_NE(GetWindowPixel(centred, 2, 2), RGB(0, 0, 255));
    DestroyWindow(centred);

    HWND text = MakeStatic("text", SS_LEFT);
    // Zero could also mean that there was no earlier image, so the STM_GETIMAGE below is what
    // proves the refusal.
    EXPECT_EQ(SendMessage(text, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(red)), 0);
    EXPECT_EQ(SendMessage(text, STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "only an SS_BITMAP static takes a bitmap";
    DestroyWindow(text);

    HWND icon = MakeStatic("", SS_ICON, 32, 32);
    HICON arrow = LoadCursor(nullptr, IDC_ARROW);
    EXPECT_EQ(SendMessage(icon, STM_SETICON, reinterpret_cast<WPARAM>(arrow), 0), 0);
    EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(arrow));
    // Setting a null image answers the arrow and leaves the control empty, so the repaint that
    // follows runs without an icon.
    EXPECT_EQ(SendMessage(icon, STM_SETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(arrow));
    InvalidateRect(icon, nullptr, TRUE);
    test::PumpMessages();
    DestroyWindow(icon);

    BITMAP bm{};
    EXPECT_NE(GetObject(red, sizeof bm, &bm), 0) << "the statics left their bitmaps alone";
    EXPECT_NE(GetObject(blue, sizeof bm, &bm), 0);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
}

} // namespace
